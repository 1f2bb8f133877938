// What the user waits for on the screen: the start of the program with a table to its
// first painted grid, against the same start with a table of two records, and the
// painting of one screen of rows (about 40, all columns) of the million-record table,
// against the text engine's own drawing of the same texts, laid out beforehand, each
// clipped to its cell: the floor of any grid that draws them with these pixels; and
// one screen of a filtered and of a sorted view, whose rows map to records scattered
// over the table, against the same screen of the whole table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <vector>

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

// The grid's visible area rendered into an image, a screen further down the view at
// each step (rows not painted before), from the middle of the view on; the view is
// the whole table unless chooseView makes another.
void PaintScreens(benchmark::State& state, const TBenchTableKind& kind,
                  const std::function<bool(TTableWindow&)>& chooseView = {}) {
  const auto window = LoadedWindow(BenchTableBasePath(kind), state, 1450, 1110);
  if (!window) return;
  if (chooseView && !chooseView(*window)) {
    state.SkipWithError("the view was not made");
    return;
  }
  TStringGrid* grid = window->DataGrid();
  QWidget* area = grid->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  int top = (grid->RowCount() - 1) / 2;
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

// One cell's text laid out, and where the grid shows it.
struct TLaidOutCell {
  QRect Cell;
  QList<QGlyphRun> Runs;
};

// The texts of the cells of one screen from row top on, laid out on one line in the
// grid's font, to be drawn at its cell's text margins.
std::vector<TLaidOutCell> LaidOutScreen(TStringGrid* grid, int top) {
  grid->verticalScrollBar()->setValue(top);
  std::vector<TLaidOutCell> cells;
  QWidget* area = grid->viewport();
  for (int row = grid->rowAt(0); row >= 0 && row <= grid->rowAt(area->height() - 1); ++row)
    for (int col = 0; col < grid->model()->columnCount(); ++col) {
      const QRect cell = grid->visualRect(grid->model()->index(row, col));
      if (!cell.intersects(area->rect())) continue;
      QTextLayout layout(grid->Cell(col + 1, row + 1), grid->font());
      layout.beginLayout();
      layout.createLine().setLineWidth(1e6);
      layout.endLayout();
      cells.push_back({cell, layout.glyphRuns()});
    }
  return cells;
}

void BM_PaintScreen(benchmark::State& state) { PaintScreens(state, {}); }

void BM_PaintScreen10M(benchmark::State& state) { PaintScreens(state, {10 * BenchTableRecords, false}); }

// The records of even ID, half of the table.
void BM_PaintScreenFiltered(benchmark::State& state) {
  PaintScreens(state, {}, [](TTableWindow& window) {
    return !window.SetFilter(QStringLiteral("RIGHT(STR(ID), 1) $ \"02468\"")) &&
           window.DataGrid()->RowCount() - 1 == int(BenchTableRecords / 2);
  });
}

// The whole table by NAME, the sorted view's text order.
void BM_PaintScreenSorted(benchmark::State& state) {
  PaintScreens(state, {}, [](TTableWindow& window) {
    window.SortByColumn(3, false);  // NAME
    return window.DataGrid()->RowCount() - 1 == int(BenchTableRecords) &&
           window.Session().RecordOfRow(1) != 1;
  });
}

// A widget that paints laid-out cell texts alone: text painted on a widget takes the
// font's own glyph format (subpixel where the system asks for it), as the grid's does.
class TTextsOnly : public QWidget {
public:
  std::vector<TLaidOutCell> Cells;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (const TLaidOutCell& cell : Cells) {
      painter.setClipRect(cell.Cell);
      for (const QGlyphRun& run : cell.Runs) painter.drawGlyphRun(cell.Cell.topLeft() + QPoint(5, 5), run);
    }
  }
};

void BM_PaintScreenTextsOnly(benchmark::State& state) {
  const TBenchTableKind kind;
  const auto window = LoadedWindow(BenchTableBasePath(kind), state, 1450, 1110);
  if (!window) return;
  TStringGrid* grid = window->DataGrid();
  TTextsOnly texts;
  texts.setPalette(grid->viewport()->palette());
  texts.setAutoFillBackground(true);
  texts.resize(grid->viewport()->size());
  QImage image(texts.size(), QImage::Format_ARGB32_Premultiplied);
  int top = static_cast<int>(kind.Records / 2);
  const int screenRows = grid->viewport()->height() / grid->RowHeight(1) + 1;
  for (auto _ : state) {
    state.PauseTiming();
    texts.Cells = LaidOutScreen(grid, top);
    top += screenRows;
    state.ResumeTiming();
    texts.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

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
  benchmark::RegisterBenchmark("BM_PaintScreenFiltered", BM_PaintScreenFiltered)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20)
      ->Repetitions(5);
  benchmark::RegisterBenchmark("BM_PaintScreenSorted", BM_PaintScreenSorted)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20)
      ->Repetitions(5);
  benchmark::RegisterBenchmark("BM_PaintScreenTextsOnly", BM_PaintScreenTextsOnly)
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
