// Walking a large table record by record against reading its data file in 64 KiB
// blocks, the floor that any walk is measured against.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

#include "bench/BenchTable.h"
#include "engine/DBF_File.h"

namespace {

void BM_SequentialRead64K(benchmark::State& state) {
  const std::string dataPath = BenchTableBasePath() + ".dbf";
  int64_t bytes = 0;
  for (auto _ : state) {
    const int64_t got = ReadFileSequentially(dataPath);
    if (got < 0) {
      state.SkipWithError("cannot open the table");
      return;
    }
    bytes += got;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SequentialRead64K)->Unit(benchmark::kMillisecond);

void BM_RecordWalk(benchmark::State& state) {
  int64_t records = 0;
  for (auto _ : state) {
    TDBF_Data table;
    if (!OpenBenchTable(table, state)) return;
    const TWalkCounts counts = WalkRecords(table);
    benchmark::DoNotOptimize(counts.Deleted);
    records += counts.Records;
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_RecordWalk)->Unit(benchmark::kMillisecond);

// The same walk through the record cache. heap_per_table_byte: the heap that the
// open table holds at the end of the walk, per byte of the data file (at most about
// 1 plus one block: blocks are kept compactly).
void BM_CachedRecordWalk(benchmark::State& state) {
  const int64_t tableBytes = TFileHandle::SizeByName(BenchTableBasePath() + ".dbf");
  int64_t records = 0;
  double heapPerTableByte = 0;
  for (auto _ : state) {
    const size_t heapBefore = mallinfo2().uordblks;
    TDBF_Data table;
    table.CacheBlock = static_cast<uint16_t>(state.range(0));
    if (!OpenBenchTable(table, state)) return;
    const TWalkCounts counts = WalkRecords(table);
    benchmark::DoNotOptimize(counts.Deleted);
    records += counts.Records;
    heapPerTableByte = static_cast<double>(mallinfo2().uordblks - heapBefore) / tableBytes;
  }
  state.SetItemsProcessed(records);
  state.counters["heap_per_table_byte"] = heapPerTableByte;
}
BENCHMARK(BM_CachedRecordWalk)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
