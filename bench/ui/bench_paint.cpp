// What the user waits for on the screen: the start of the main window with a table to
// its first painted grid, against the same start with a table of two records, and the
// painting of one screen of rows (about 40, all columns) of the million-record table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include "bench/BenchTable.h"
#include "bench/ui/BenchWindow.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"

namespace {

// Notes the first paint of a table window's data grid anywhere in the program.
class TGridPaintWatch : public QObject {
public:
  TGridPaintWatch() { qApp->installEventFilter(this); }
  ~TGridPaintWatch() override { qApp->removeEventFilter(this); }
  bool Painted = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* grid = qobject_cast<TStringGrid*>(watched->parent());
      if (grid && grid->objectName() == QLatin1String("SG") && watched == grid->viewport())
        Painted = true;
    }
    return false;
  }
};

void StartToFirstPaint(benchmark::State& state, const std::string& basePath) {
  for (auto _ : state) {
    TGridPaintWatch watch;
    auto main = std::make_unique<TForm1>(QStringList{QString::fromStdString(basePath + ".dbf")});
    main->resize(1200, 800);
    main->show();
    // The paint ends inside the processEvents call that delivers it.
    while (!watch.Painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
    state.PauseTiming();
    main->close();
    main.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_StartToFirstPaint(benchmark::State& state) { StartToFirstPaint(state, BenchTableBasePath()); }

void BM_StartToFirstPaintSmall(benchmark::State& state) {
  StartToFirstPaint(state, BenchTableBasePath({2, false}));
}

// The grid's visible area rendered into an image, in the middle of the table.
void BM_PaintScreen(benchmark::State& state) {
  const auto window = LoadedWindow(BenchTableBasePath(), state, 1450, 1110);
  if (!window) return;
  TStringGrid* grid = window->SG;
  grid->SetCurrentCell(2, static_cast<int>(BenchTableRecords / 2));
  QApplication::processEvents();
  QWidget* area = grid->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    area->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["rows"] = grid->rowAt(area->height() - 1) - grid->rowAt(0) + 1;
  state.counters["columns"] = grid->columnAt(area->width() - 1) - grid->columnAt(0) + 1;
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
  return true;
}();

}  // namespace
