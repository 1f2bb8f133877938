// What the user waits for on the screen: the start of the program with a table to its
// first painted grid, against the same start with a table of two records, and the
// painting of one screen of rows (about 40, all columns) of the million-record table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <cstdlib>

#include "bench/BenchTable.h"
#include "bench/ui/BenchWindow.h"
#include "ui/StringGrid.h"

namespace {

// A new process per start: Qt's own start, the main window, the load and the paint.
void StartWith(benchmark::State& state, const std::string& basePath) {
  for (auto _ : state)
    if (!RunSelfWith(StartVariable, basePath)) state.SkipWithError("the start failed");
}

void BM_StartToFirstPaint(benchmark::State& state) { StartWith(state, BenchTableBasePath()); }

void BM_StartToFirstPaintSmall(benchmark::State& state) {
  StartWith(state, BenchTableBasePath({2, false}));
}

// The grid's visible area rendered into an image, a screen further down the table at
// each step (rows not painted before), from the middle of the table on.
void PaintScreens(benchmark::State& state, const TBenchTableKind& kind) {
  const auto window = LoadedWindow(BenchTableBasePath(kind), state, 1450, 1110);
  if (!window) return;
  TStringGrid* grid = window->SG;
  QWidget* area = grid->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  int top = static_cast<int>(kind.Records / 2);
  const int screenRows = area->height() / grid->RowHeight(1) + 1;
  for (auto _ : state) {
    state.PauseTiming();
    grid->verticalScrollBar()->setValue(top);
    top += screenRows;
    state.ResumeTiming();
    area->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["rows"] = grid->rowAt(area->height() - 1) - grid->rowAt(0) + 1;
  int columns = 0;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    columns += grid->columnViewportPosition(c) < area->width() ? 1 : 0;
  state.counters["columns"] = columns;
}

void BM_PaintScreen(benchmark::State& state) { PaintScreens(state, {}); }

void BM_PaintScreen10M(benchmark::State& state) { PaintScreens(state, {10 * BenchTableRecords, false}); }

const bool Registered = [] {
  benchmark::RegisterBenchmark("BM_StartToFirstPaint", BM_StartToFirstPaint)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3)
      ->Repetitions(5);
  benchmark::RegisterBenchmark("BM_StartToFirstPaintSmall", BM_StartToFirstPaintSmall)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3)
      ->Repetitions(5);
  benchmark::RegisterBenchmark("BM_PaintScreen", BM_PaintScreen)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20)
      ->Repetitions(5);
  // The ten-million-record table (1.2 GB, written on first use) only on request.
  if (std::getenv("DBF_BENCH_10M"))
    benchmark::RegisterBenchmark("BM_PaintScreen10M", BM_PaintScreen10M)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->Repetitions(3);
  return true;
}();

}  // namespace
