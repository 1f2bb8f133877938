// The record pack on the large table against its floor: copying the data file and
// handing the copy to the storage (fsync), which any safe rewrite has to do.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/FileCopy.h"
#include "bench/ScaledTable.h"
#include "engine/DBF_File.h"

namespace {

// A folder of this process for the copies, removed at exit. (A handler given to
// atexit while the folder's name was being made ran after the name was destroyed
// and left the folder behind.)
class TCopyFolder {
public:
  TCopyFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dbf-bench-pack-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TCopyFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

const std::string& CopyFolder() {
  static const TCopyFolder folder;
  return folder.Path();
}

void BM_CopyAndFsync(benchmark::State& state) {
  const std::string source = ScaledTableBasePath(uint32_t(state.range(0))) + ".dbf";
  const std::string target = CopyFolder() + "/copy.dbf";
  for (auto _ : state)
    if (!CopyFile(source, target, true)) state.SkipWithError("copy failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(source)));
}
BENCHMARK(BM_CopyAndFsync)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackRecords(benchmark::State& state) {
  const std::string source = ScaledTableBasePath(uint32_t(state.range(0))) + ".dbf";
  const std::string base = CopyFolder() + "/pack";
  uint32_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Flushed outside the timing, so that its writing does not weigh on the pack's.
    const bool copied = CopyFile(source, base + ".dbf", true);
    state.ResumeTiming();
    if (!copied) {
      state.SkipWithError("copy failed");
      break;
    }
    removed = PackRecords(base);
  }
  state.counters["removed"] = removed;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(source)));
}
BENCHMARK(BM_PackRecords)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
