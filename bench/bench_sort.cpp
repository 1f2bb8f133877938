// Sorting the large table by its C(40) NAME field (load, sort, write back). Its
// baseline is BM_CopyAndFsync (bench_pack.cpp): copying the data file and flushing
// the copy, the floor of any rewrite of the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/BenchTable.h"
#include "tests/support/TempDir.h"
#include "ui/dialogs/BufSort.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Load, Sort and WriteBack on a fresh copy each time; the counters split the time
// between the three steps (milliseconds per iteration).
void BM_BufSortByName(benchmark::State& state) {
  const std::string source = BenchTableBasePath() + ".dbf";
  const TTempDir scratch("dbf-bench-sort");
  const std::string basePath = scratch.Path("sorted");
  CBufSort sort;
  double loadMs = 0, sortMs = 0, writeMs = 0;
  int64_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(source, basePath + ".dbf", std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    sort.Load(basePath, "NAME", "", "", "");
    loadMs += MillisecondsSince(start);
    if (sort.Count != BenchTableRecords) {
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
    sort.Clear();  // frees the entries outside the timing
    state.ResumeTiming();
  }
  const double rounds = double(state.iterations());
  state.counters["load_ms"] = loadMs / rounds;
  state.counters["sort_ms"] = sortMs / rounds;
  state.counters["write_ms"] = writeMs / rounds;
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_BufSortByName)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
