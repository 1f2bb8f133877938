// The user interface benchmarks: runs them, then prints each figure as the median of
// its repetitions against its baseline of the same run, and the memory of a program
// that shows a benchmark table against the same program without one.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/ui/BenchWindow.h"
#include "ui/AppFont.h"
#include "ui/MainWindow.h"

namespace {

// The variable that makes the program measure the memory of showing one table.
const char* const MemoryVariable = "DBF_BENCH_MEMORY_OF";

// Keeps the real time of every repetition of each benchmark for the summary.
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        Times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of a benchmark's repetitions (ms); 0 when it did not run.
  double Median(const std::string& name) const {
    const auto it = Times.find(name);
    if (it == Times.end() || it->second.empty()) return 0;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }
  std::map<std::string, std::vector<double>> Times;
};

void PrintRatio(const TRecordingReporter& reporter, const char* name, const char* baseline,
                double limit) {
  const double time = reporter.Median(name), base = reporter.Median(baseline);
  if (time <= 0 || base <= 0) return;
  std::printf("%-28s %9.2f ms / %-28s %9.2f ms = %6.2fx (limit %.2fx)\n", name, time, baseline,
              base, time / base, limit);
}

int64_t FilesBytes(const std::string& basePath) {
  std::error_code none;
  int64_t bytes = static_cast<int64_t>(std::filesystem::file_size(basePath + ".dbf", none));
  const auto memo = std::filesystem::file_size(basePath + ".dbt", none);
  if (!none) bytes += static_cast<int64_t>(memo);
  return bytes;
}

// In a process of its own: the main window shown empty, then with the table opened.
int MeasureMemory(const std::string& basePath) {
  TMainWindow main({});
  main.resize(1200, 800);
  main.show();
  QApplication::processEvents();
  const long long empty = ResidentBytes();
  main.OpenTableWindow(QString::fromStdString(basePath));
  QApplication::processEvents();
  const long long shown = ResidentBytes();
  const double files = static_cast<double>(FilesBytes(basePath));
  std::printf("memory: empty program %.0f MiB, with %s %.0f MiB, files %.0f MiB: "
              "(with - empty) / files = %.2fx (limit 1.25x)\n",
              empty / 1048576.0, std::filesystem::path(basePath).filename().c_str(),
              shown / 1048576.0, files / 1048576.0, (shown - empty) / files);
  return 0;
}

void ReportMemory(const std::string& basePath) {
  std::fflush(stdout);
  if (!RunSelfWith(MemoryVariable, basePath)) std::printf("memory of %s not measured\n", basePath.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallProgramFont();
  if (const char* basePath = std::getenv(MemoryVariable)) return MeasureMemory(basePath);
  if (const char* basePath = std::getenv(StartVariable)) StartToFirstPaint(basePath);

  benchmark::Initialize(&argc, argv);
  TRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nMedians of the repetitions, each against its baseline of this run:\n");
  PrintRatio(reporter, "BM_LoadTable", "BM_SequentialRead64K", 4);
  PrintRatio(reporter, "BM_ReloadTable", "BM_SequentialRead64K", 4);
  PrintRatio(reporter, "BM_LoadMemoTable", "BM_SequentialRead64KWithMemo", 4);
  PrintRatio(reporter, "BM_StartToFirstPaint", "BM_StartToFirstPaintSmall", 2);
  PrintRatio(reporter, "BM_GridSearchNoMatch", "BM_TextFormWalk", 1);
  PrintRatio(reporter, "BM_LoadTable10M", "BM_LoadTable", 11);
  PrintRatio(reporter, "BM_SequentialRead64K10M", "BM_SequentialRead64K", 11);
  PrintRatio(reporter, "BM_GridSearchNoMatch10M", "BM_GridSearchNoMatch", 11);
  // A view's screen costs what the table's does: the same cells painted, through the
  // view's map of rows to records (the limit leaves room for the machine's noise).
  PrintRatio(reporter, "BM_PaintScreenFiltered", "BM_PaintScreen", 1.1);
  PrintRatio(reporter, "BM_PaintScreenSorted", "BM_PaintScreen", 1.1);
  for (const char* name : {"BM_PaintScreen", "BM_PaintScreen10M"})
    if (const double paint = reporter.Median(name); paint > 0)
      std::printf("%-28s %9.3f ms (limit 2 ms)\n", name, paint);
  std::printf("peak resident memory of the benchmarks: %.0f MiB\n", PeakResidentKiB() / 1024.0);
  ReportMemory(BenchTableBasePath());
  ReportMemory(BenchTableBasePath({BenchTableRecords, true}));
  return 0;
}
