// Table windows of the benchmark tables, offscreen, and the figures the benchmarks of
// bench/ui share.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ui/TableWindow.h"

// A table window on the base path, shown at the size given and loaded with retry kind
// 0; null (the benchmark marked skipped) when the table does not load.
std::unique_ptr<TTableWindow> LoadedWindow(const std::string& basePath, benchmark::State& state,
                                           int width = 900, int height = 600);

// Resident memory of the process now, in bytes.
long long ResidentBytes();

// Runs this program again with the environment variable set to value and waits for
// it; false when it could not be run or did not end with 0.
bool RunSelfWith(const char* variable, const std::string& value);

// The variable that makes the program start as the user starts it with a table
// (StartToFirstPaint) and end at once.
inline constexpr const char* StartVariable = "DBF_BENCH_START_WITH";
// The main window with the table of the base path given on its command line, shown
// until its table window's grid has been painted once; then the process ends at
// once (no teardown), as measured from its start.
[[noreturn]] void StartToFirstPaint(const std::string& basePath);
