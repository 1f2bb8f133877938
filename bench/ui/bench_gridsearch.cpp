// The search dialog's walk over every cell of the million-record table with no match,
// against BM_TextFormWalk of the same run (bench_loadtable.cpp); on request also on
// the ten-million-record table.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/BenchTable.h"
#include "bench/ui/BenchWindow.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "operations/GridSearch.h"
#include "ui/dialogs/SearchDialog.h"

namespace {

void SearchWithoutMatch(benchmark::State& state, const TBenchTableKind& kind) {
  const auto window = LoadedWindow(BenchTableBasePath(kind), state);
  if (!window) return;
  TStringGrid* grid = window->DataGrid();
  TGridSearch search;
  search.Pattern = PrepareSearchText(ToCp1251(QStringLiteral("Нет такого текста")), search.Options);
  search.Ticked.assign(static_cast<std::size_t>(grid->ColCount() - 2), true);
  for (auto _ : state) {
    const auto found = FindNextGridCell(search, *grid, 1, 1);
    if (found) state.SkipWithError("the text was found");
  }
  state.SetItemsProcessed(state.iterations() * kind.Records);
}

void BM_GridSearchNoMatch(benchmark::State& state) { SearchWithoutMatch(state, {}); }

void BM_GridSearchNoMatch10M(benchmark::State& state) {
  SearchWithoutMatch(state, {10 * BenchTableRecords, false});
}

const bool Registered = [] {
  benchmark::RegisterBenchmark("BM_GridSearchNoMatch", BM_GridSearchNoMatch)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2)
      ->Repetitions(5);
  // The ten-million-record table (1.2 GB, written on first use) only on request.
  if (std::getenv("DBF_BENCH_10M"))
    benchmark::RegisterBenchmark("BM_GridSearchNoMatch10M", BM_GridSearchNoMatch10M)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
  return true;
}();

}  // namespace
