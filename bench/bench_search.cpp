// A record search that matches nothing walks the whole large table comparing one
// field's stored text; measured against the plain record walk (bench_walk.cpp).
#include <benchmark/benchmark.h>

#include "bench/BenchTable.h"
#include "engine/DBF_File.h"

namespace {

void BM_FindValueNoMatch(benchmark::State& state) {
  int64_t records = 0;
  for (auto _ : state) {
    TDBF_Data table;
    if (!OpenBenchTable(table, state)) return;
    const bool found = table.FindValue("NAME", "no such name", 1, Context | IgnoreCase);
    benchmark::DoNotOptimize(found);
    records += BenchTableRecords;
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_FindValueNoMatch)->Unit(benchmark::kMillisecond);

}  // namespace
