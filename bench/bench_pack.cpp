// The record pack on the large table against its floor: copying the data file and
// handing the copy to the storage (fsync), which any safe rewrite has to do.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "engine/DBF_File.h"
#include "tests/support/TempDir.h"

namespace {

// A folder of this process for the copies, removed at exit.
const TTempDir& CopyFolder() {
  static const TTempDir folder("dbf-bench-pack");
  return folder;
}

// Copies from to to through a 1 MiB buffer; with sync, fsyncs the copy.
bool CopyFile(const std::string& from, const std::string& to, bool sync) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  std::vector<char> buffer(1 << 20);
  ssize_t got = 0;
  while (ok && (got = ::read(in, buffer.data(), buffer.size())) > 0)
    ok = ::write(out, buffer.data(), size_t(got)) == got;
  ok = ok && got == 0 && (!sync || ::fsync(out) == 0);
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}

void BM_CopyAndFsync(benchmark::State& state) {
  const std::string source = BenchTableBasePath() + ".dbf";
  const std::string target = CopyFolder().Path("copy.dbf");
  for (auto _ : state)
    if (!CopyFile(source, target, true)) state.SkipWithError("copy failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(source)));
}
BENCHMARK(BM_CopyAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackRecords(benchmark::State& state) {
  const std::string source = BenchTableBasePath() + ".dbf";
  const std::string base = CopyFolder().Path("pack");
  uint32_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool copied = CopyFile(source, base + ".dbf", false);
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
BENCHMARK(BM_PackRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
