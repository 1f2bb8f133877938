// The record pack on the large table against its floor: copying the data file and
// handing the copy to the storage (fsync), which any safe rewrite has to do.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/FileCopy.h"
#include "bench/ScaledTable.h"
#include "engine/DBF_File.h"
#include "tests/support/TempDir.h"

namespace {

// A folder of this process for the copies, removed at exit.
const TTempDir& CopyFolder() {
  static const TTempDir folder("dbf-bench-pack");
  return folder;
}

void BM_CopyAndFsync(benchmark::State& state) {
  const std::string source = ScaledTableBasePath(uint32_t(state.range(0))) + ".dbf";
  const std::string target = CopyFolder().Path("copy.dbf");
  for (auto _ : state)
    if (!CopyFile(source, target, true)) state.SkipWithError("copy failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(source)));
}
BENCHMARK(BM_CopyAndFsync)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackRecords(benchmark::State& state) {
  const std::string source = ScaledTableBasePath(uint32_t(state.range(0))) + ".dbf";
  const std::string base = CopyFolder().Path("pack");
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
