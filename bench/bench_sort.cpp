// Sorting the large table by its C(40) NAME field (load, sort, write back) against
// copying its data file and flushing the copy, the floor of any in-place rewrite.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "ui/dialogs/BufSort.h"

namespace {

// A temporary folder for this benchmark's copies, removed with them.
class TScratchDir {
public:
  TScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dbf-bench-sort-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  ~TScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
  std::filesystem::path dir_;
};

// Copies a file in 1 MiB blocks and flushes the copy to the disk; the bytes copied.
int64_t CopyAndFsync(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + from);
  std::vector<char> block(1 << 20);
  int64_t bytes = 0;
  ssize_t got;
  while ((got = ::read(in, block.data(), block.size())) > 0) {
    if (::write(out, block.data(), size_t(got)) != got) throw std::runtime_error("short write");
    bytes += got;
  }
  if (::fsync(out) != 0) throw std::runtime_error("fsync failed");
  ::close(in);
  ::close(out);
  return bytes;
}

void BM_CopyAndFsyncForSort(benchmark::State& state) {
  const std::string source = BenchTableBasePath() + ".dbf";
  TScratchDir scratch;
  int64_t bytes = 0;
  for (auto _ : state) bytes += CopyAndFsync(source, scratch.Path("copy.dbf"));
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CopyAndFsyncForSort)->Unit(benchmark::kMillisecond);

void BM_BufSortByName(benchmark::State& state) {
  const std::string source = BenchTableBasePath() + ".dbf";
  TScratchDir scratch;
  const std::string basePath = scratch.Path("sorted");
  CBufSort sort;
  int64_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CopyAndFsync(source, basePath + ".dbf");
    state.ResumeTiming();
    sort.Load(basePath, "NAME", "", "", "");
    if (sort.Count != BenchTableRecords) {
      state.SkipWithError("the table did not load whole");
      return;
    }
    sort.Sort(false, nullptr);
    sort.WriteBack(basePath);
    records += sort.Count;
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_BufSortByName)->Unit(benchmark::kMillisecond);

}  // namespace
