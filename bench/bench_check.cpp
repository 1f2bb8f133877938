// The check of a table against a read of both its files in 64 KiB blocks, the floor
// of any check, on the 1,000,000-record table with memos. Ratio: BM_CheckTable over
// BM_ReadBothFiles of the same run (at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/BenchTable.h"
#include "operations/TableCheck.h"

namespace {

TBenchTableKind MemoTable() {
  TBenchTableKind kind;
  kind.Memo = true;
  return kind;
}

void BM_ReadBothFiles(benchmark::State& state) {
  const std::string& base = BenchTableBasePath(MemoTable());
  int64_t bytes = 0;
  for (auto _ : state) {
    const int64_t data = ReadFileSequentially(base + ".dbf");
    const int64_t memo = ReadFileSequentially(base + ".dbt");
    if (data < 0 || memo < 0) return state.SkipWithError("cannot open the table");
    bytes += data + memo;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadBothFiles)->Unit(benchmark::kMillisecond);

void BM_CheckTable(benchmark::State& state) {
  const std::string& base = BenchTableBasePath(MemoTable());
  size_t problems = 0;
  for (auto _ : state) {
    const TCheckReport report = CheckTable(base);
    if (!report.Readable) return state.SkipWithError("cannot open the table");
    problems = report.Problems.size();
  }
  state.counters["problems"] = double(problems);
  state.SetItemsProcessed(int64_t(state.iterations()) * BenchTableRecords);
}
BENCHMARK(BM_CheckTable)->Unit(benchmark::kMillisecond);

}  // namespace
