// The window's view on the million-record table: a filter that matches no record and
// one that matches half of them, against the search dialog's walk with no match
// (BM_GridSearchNoMatch of the same run); a sorted view by a text key and by a number
// key, against the in-file sort's load and sort without its write-back.
#include <benchmark/benchmark.h>

#include "bench/BenchTable.h"
#include "bench/ui/BenchWindow.h"
#include "model/ViewOrder.h"
#include "operations/BufSort.h"
#include "ui/TextCodec.h"

namespace {

void FilterView(benchmark::State& state, const QString& expression) {
  const auto window = LoadedWindow(BenchTableBasePath(), state);
  if (!window) return;
  const TViewChoice choice{ToCp1251(expression), {}};
  size_t shown = 0;
  for (auto _ : state) {
    std::vector<uint32_t> records;
    if (!ChosenRecords(window->Session(), choice, records)) state.SkipWithError("the table did not open");
    shown = records.size();
  }
  state.counters["shown"] = double(shown);
  state.SetItemsProcessed(state.iterations() * BenchTableRecords);
}

void BM_FilterNoMatch(benchmark::State& state) { FilterView(state, QStringLiteral("\"Нет такого текста\" $ NAME")); }
void BM_FilterHalfMatch(benchmark::State& state) { FilterView(state, QStringLiteral("ID <= 500000")); }

void SortView(benchmark::State& state, const char* field) {
  const auto window = LoadedWindow(BenchTableBasePath(), state);
  if (!window) return;
  int index = -1;
  for (int i = 0; i < window->Session().FieldCount(); ++i)
    if (window->Session().Field(i).Name == field) index = i;
  const TViewChoice choice{"", {{index, false}}};
  for (auto _ : state) {
    std::vector<uint32_t> records;
    if (!ChosenRecords(window->Session(), choice, records)) state.SkipWithError("the table did not open");
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(state.iterations() * BenchTableRecords);
}

void BM_SortViewByText(benchmark::State& state) { SortView(state, "NAME"); }
void BM_SortViewByNumber(benchmark::State& state) { SortView(state, "SUM"); }

// The in-file sort's Load and Sort, without WriteBack.
void InFileSortWithoutWriteBack(benchmark::State& state, const char* field) {
  CBufSort sort;
  sort.CodePage = TableCodePage866;
  for (auto _ : state) {
    sort.Load(BenchTableBasePath(), field, "", "", "");
    sort.Sort(false, nullptr);
    if (sort.Count != BenchTableRecords) state.SkipWithError("the table did not load whole");
    state.PauseTiming();
    sort.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * BenchTableRecords);
}

void BM_InFileSortByTextNoWriteBack(benchmark::State& state) { InFileSortWithoutWriteBack(state, "NAME"); }
void BM_InFileSortByNumberNoWriteBack(benchmark::State& state) { InFileSortWithoutWriteBack(state, "SUM"); }

const bool Registered = [] {
  for (const auto& [name, function] :
       {std::pair{"BM_FilterNoMatch", &BM_FilterNoMatch}, {"BM_FilterHalfMatch", &BM_FilterHalfMatch},
        {"BM_SortViewByText", &BM_SortViewByText}, {"BM_InFileSortByTextNoWriteBack", &BM_InFileSortByTextNoWriteBack},
        {"BM_SortViewByNumber", &BM_SortViewByNumber},
        {"BM_InFileSortByNumberNoWriteBack", &BM_InFileSortByNumberNoWriteBack}})
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
  return true;
}();

}  // namespace
