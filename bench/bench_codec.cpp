// The text form of every field of every record of the large table, as the table
// window makes it (VariantToText of GetFieldByIndex, into one reused string),
// against BM_RecordWalk of bench_walk.cpp in the same run.
#include <benchmark/benchmark.h>

#include "bench/BenchTable.h"
#include "engine/DBF_File.h"

namespace {

void BM_TextFormWalk(benchmark::State& state) {
  const long peakBefore = PeakResidentKiB();
  int64_t records = 0;
  for (auto _ : state) {
    TDBF_Data table;
    if (!OpenBenchTable(table, state)) return;
    const TTextWalkCounts counts = TextFormWalk(table);
    benchmark::DoNotOptimize(counts.Characters);
    records += counts.Records;
  }
  state.SetItemsProcessed(records);
  // Growth of the peak memory over the walks: stays flat whatever the record count.
  state.counters["peak_growth_KiB"] = double(PeakResidentKiB() - peakBefore);
}
BENCHMARK(BM_TextFormWalk)->Unit(benchmark::kMillisecond);

}  // namespace
