// Loading and reloading the benchmark tables into a table window (offscreen), against
// one sequential read of their files in the same run, and the engine's text walk of
// the million records (the work of every load before cell texts were made on demand).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/BenchTable.h"
#include "bench/ui/BenchWindow.h"
#include "engine/DBF_File.h"
#include "ui/StringGrid.h"

namespace {

const TBenchTableKind MemoTable{BenchTableRecords, true};
const TBenchTableKind VisualFoxProTable{BenchTableRecords, true, true};
const TBenchTableKind TenMillion{10 * BenchTableRecords, false};

void ReadFiles(benchmark::State& state, const std::string& basePath, bool memo) {
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes += ReadFileSequentially(basePath + ".dbf");
    if (memo) bytes += ReadFileSequentially(basePath + ".dbt");
  }
  state.SetBytesProcessed(bytes);
}

// A new window per load, as opening a table makes one; its making and freeing are
// not timed.
void LoadFresh(benchmark::State& state, const std::string& basePath, uint32_t records) {
  std::unique_ptr<TTableWindow> window;
  for (auto _ : state) {
    state.PauseTiming();
    window.reset();
    window = std::make_unique<TTableWindow>(QString::fromStdString(basePath), nullptr);
    state.ResumeTiming();
    window->LoadTable(0);
    if (window->DataGrid()->RowCount() != static_cast<int>(records) + 1) {
      state.SkipWithError("the window did not load the table");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_SequentialRead64K(benchmark::State& state) { ReadFiles(state, BenchTableBasePath(), false); }

void BM_SequentialRead64KWithMemo(benchmark::State& state) {
  ReadFiles(state, BenchTableBasePath(MemoTable), true);
}

void BM_TextFormWalk(benchmark::State& state) {
  for (auto _ : state) {
    TDBF_Data table;
    if (!OpenBenchTable(table, state)) return;
    benchmark::DoNotOptimize(TextFormWalk(table).Characters);
  }
  state.SetItemsProcessed(state.iterations() * BenchTableRecords);
}

void BM_LoadTable(benchmark::State& state) {
  LoadFresh(state, BenchTableBasePath(), BenchTableRecords);
}

// LoadTable(1) of a window that shows the table already, as every command does.
void BM_ReloadTable(benchmark::State& state) {
  const auto window = LoadedWindow(BenchTableBasePath(), state);
  if (!window) return;
  for (auto _ : state) window->LoadTable(1);
  state.SetItemsProcessed(state.iterations() * BenchTableRecords);
}

void BM_LoadMemoTable(benchmark::State& state) {
  LoadFresh(state, BenchTableBasePath(MemoTable), BenchTableRecords);
}

// The same records as the memo table, as a Visual FoxPro table with an .fpt.
void BM_LoadVisualFoxProTable(benchmark::State& state) {
  LoadFresh(state, BenchTableBasePath(VisualFoxProTable), BenchTableRecords);
}

void BM_SequentialRead64K10M(benchmark::State& state) {
  ReadFiles(state, BenchTableBasePath(TenMillion), false);
}

void BM_LoadTable10M(benchmark::State& state) {
  LoadFresh(state, BenchTableBasePath(TenMillion), TenMillion.Records);
}

void Register(const char* name, void (*function)(benchmark::State&), int iterations) {
  benchmark::RegisterBenchmark(name, function)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(iterations)
      ->Repetitions(5);
}

// The ten-million-record table (1.2 GB, written on first use) only on request.
const bool Registered = [] {
  Register("BM_SequentialRead64K", BM_SequentialRead64K, 4);
  Register("BM_TextFormWalk", BM_TextFormWalk, 2);
  Register("BM_LoadTable", BM_LoadTable, 4);
  Register("BM_ReloadTable", BM_ReloadTable, 4);
  Register("BM_SequentialRead64KWithMemo", BM_SequentialRead64KWithMemo, 4);
  Register("BM_LoadMemoTable", BM_LoadMemoTable, 2);
  Register("BM_LoadVisualFoxProTable", BM_LoadVisualFoxProTable, 2);
  if (std::getenv("DBF_BENCH_10M")) {
    Register("BM_SequentialRead64K10M", BM_SequentialRead64K10M, 1);
    Register("BM_LoadTable10M", BM_LoadTable10M, 1);
  }
  return true;
}();

}  // namespace
