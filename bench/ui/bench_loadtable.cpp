// Loading the million-record table into a table window (offscreen) against the
// engine's text walk of the same table: every field of every record turned into its
// text form, the work a load cannot avoid. Prints the ratio of the two and the
// process's peak memory against the data file's size.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/BenchTable.h"
#include "engine/DBF_File.h"
#include "ui/StringGrid.h"
#include "ui/Unit2.h"

namespace {

const char* const BaselineName = "BM_EngineTextWalk";
const char* const LoadName = "BM_LoadTable";

void BM_EngineTextWalk(benchmark::State& state) {
  for (auto _ : state) {
    TDBF_Data table;
    if (!OpenBenchTable(table, state)) return;
    const uint8_t fieldCount = table.FieldCount();
    Variant value;
    std::size_t bytes = 0;
    for (table.First(true); !table.Eof(); table.Next(true)) {
      for (uint8_t j = 0; j < fieldCount; ++j) {
        table.GetFieldByIndex(j, value);
        bytes += VariantToText(value).size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * BenchTableRecords);
}

void BM_LoadTable(benchmark::State& state) {
  TForm2 window(nullptr);
  window.setWindowTitle(QString::fromStdString(BenchTableBasePath()));
  for (auto _ : state) {
    window.LoadTable(0);
    if (window.SG->RowCount() != static_cast<int>(BenchTableRecords) + 1) {
      state.SkipWithError("the window did not load the table");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * BenchTableRecords);
}

// Remembers the fastest repetition of each benchmark for the summary: on a shared
// machine the minimum is the figure least disturbed by other work.
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const double time = run.GetAdjustedRealTime();
      auto [it, added] = Times.emplace(run.run_name.function_name, time);
      if (!added) it->second = std::min(it->second, time);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times;
};

}  // namespace

BENCHMARK(BM_EngineTextWalk)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(4);
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(4);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto baseline = reporter.Times.find(BaselineName);
  const auto load = reporter.Times.find(LoadName);
  if (baseline != reporter.Times.end() && load != reporter.Times.end() && baseline->second > 0)
    std::printf("LoadTable / engine text walk, fastest repetitions: %.2fx (target <= 1.5x)\n",
                load->second / baseline->second);
  const double fileMiB =
      static_cast<double>(std::filesystem::file_size(BenchTableBasePath() + ".dbf")) / (1 << 20);
  const double peakMiB = static_cast<double>(PeakResidentKiB()) / 1024;
  std::printf("peak resident memory %.0f MiB, data file %.0f MiB: %.2fx (target <= 3x)\n", peakMiB,
              fileMiB, peakMiB / fileMiB);
  return 0;
}
