// Sorting the large table by its C(40) NAME field (load, sort, write back). Its
// baseline is BM_CopyAndFsync (bench_pack.cpp) at the same scale: copying the data
// file and flushing the copy, the floor of any rewrite of the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchTable.h"
#include "bench/FileCopy.h"
#include "bench/PeakMemory.h"
#include "bench/ScaledTable.h"
#include "foundation/LargeBuffer.h"
#include "tests/support/TempDir.h"
#include "operations/BufSort.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Load, Sort and WriteBack on a fresh copy each time; the counters split the time
// between the three steps (milliseconds per iteration). peak_per_file_byte: the
// largest growth of the resident memory during an iteration, per byte of the data
// file; peak_MiB: the process's resident peak then.
void BM_BufSortByName(benchmark::State& state) {
  const uint32_t factor = uint32_t(state.range(0));
  const std::string source = ScaledTableBasePath(factor) + ".dbf";
  const double fileBytes = double(std::filesystem::file_size(source));
  const TTempDir scratch("dbf-bench-sort");
  const std::string basePath = scratch.Path("sorted");
  CBufSort sort;
  double loadMs = 0, sortMs = 0, writeMs = 0;
  double peakGrowthKiB = 0, peakKiB = 0;
  int64_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Flushed outside the timing, so that its writing does not weigh on the sort's.
    if (!CopyFile(source, basePath + ".dbf", true)) {
      state.SkipWithError("copy failed");
      return;
    }
    const long residentBefore = CurrentResidentKiB();
    ResetPeakResident();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    sort.Load(basePath, "NAME", "", "", "");
    loadMs += MillisecondsSince(start);
    if (sort.Count != BenchTableRecords * factor) {
      state.SkipWithError("the table did not load whole");
      return;
    }
    start = std::chrono::steady_clock::now();
    sort.Sort(false, nullptr);
    sortMs += MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    sort.WriteBack(basePath);
    writeMs += MillisecondsSince(start);
    records += sort.Count;
    state.PauseTiming();
    const long peak = PeakResidentSinceResetKiB();
    peakKiB = std::max(peakKiB, double(peak));
    peakGrowthKiB = std::max(peakGrowthKiB, double(peak - residentBefore));
    sort.Clear();  // frees the entries outside the timing
    state.ResumeTiming();
  }
  const double rounds = double(state.iterations());
  state.counters["load_ms"] = loadMs / rounds;
  state.counters["sort_ms"] = sortMs / rounds;
  state.counters["write_ms"] = writeMs / rounds;
  state.counters["peak_per_file_byte"] = peakGrowthKiB * 1024 / fileBytes;
  state.counters["peak_MiB"] = peakKiB / 1024;
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_BufSortByName)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory floor of any sort that holds the table: a fresh block of the data
// file's size written once (the system's zeroing of its pages included) and freed.
// On a virtual machine the first touch of fresh memory costs more per byte for a
// larger block, which weighs on the load at the larger scale.
void BM_FirstTouchOfTableSize(benchmark::State& state) {
  const std::string source = ScaledTableBasePath(uint32_t(state.range(0))) + ".dbf";
  const size_t fileBytes = size_t(std::filesystem::file_size(source));
  for (auto _ : state) {
    TLargeBuffer block(fileBytes);
    std::memset(block.Data(), ' ', block.Size());
    benchmark::DoNotOptimize(block.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes));
}
BENCHMARK(BM_FirstTouchOfTableSize)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
