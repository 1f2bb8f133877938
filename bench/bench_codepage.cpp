// The code page conversion (866 to 1251) on the large table against the record pack
// of the same table (BM_PackRecords, bench_pack.cpp), and on its memo variant against
// the memo pack of that table (BM_PackMemoOfMemoTable here): each rewrites every
// record (and every memo text) through the same file switch.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/BenchTable.h"
#include "bench/FileCopy.h"
#include "operations/CodePageChange.h"
#include "tests/support/TempDir.h"

namespace {

const TTempDir& CopyFolder() {
  static const TTempDir folder("dbf-bench-codepage");
  return folder;
}

const std::string& MemoTable() {
  TBenchTableKind kind;
  kind.Memo = true;
  return BenchTableBasePath(kind);
}

// Runs work on a fresh copy of the table at source (and its memo file), copied and
// flushed outside the timing.
template <typename TWork>
void RunOnCopy(benchmark::State& state, const std::string& source, bool memo, TWork work) {
  const std::string base = CopyFolder().Path("t");
  for (auto _ : state) {
    state.PauseTiming();
    const bool copied = CopyFile(source + ".dbf", base + ".dbf", true) &&
                        (!memo || CopyFile(source + ".dbt", base + ".dbt", true));
    state.ResumeTiming();
    if (!copied) {
      state.SkipWithError("copy failed");
      break;
    }
    work(base);
  }
  int64_t bytes = int64_t(std::filesystem::file_size(source + ".dbf"));
  if (memo) bytes += int64_t(std::filesystem::file_size(source + ".dbt"));
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_CodePageConvert(benchmark::State& state) {
  RunOnCopy(state, BenchTableBasePath(), false,
            [](const std::string& base) { ConvertTableCodePage(base, TableCodePage1251); });
}
BENCHMARK(BM_CodePageConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackMemoOfMemoTable(benchmark::State& state) {
  RunOnCopy(state, MemoTable(), true, [](const std::string& base) { PackMemo(base); });
}
BENCHMARK(BM_PackMemoOfMemoTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CodePageConvertMemo(benchmark::State& state) {
  RunOnCopy(state, MemoTable(), true, [](const std::string& base) { ConvertTableCodePage(base, TableCodePage1251); });
}
BENCHMARK(BM_CodePageConvertMemo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
