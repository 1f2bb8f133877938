// Table windows of the benchmark tables, offscreen, and the figures the benchmarks of
// bench/ui share.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ui/Unit2.h"

// A table window on the base path, shown at the size given and loaded with retry kind
// 0; null (the benchmark marked skipped) when the table does not load.
std::unique_ptr<TForm2> LoadedWindow(const std::string& basePath, benchmark::State& state,
                                     int width = 900, int height = 600);

// Resident memory of the process now, in bytes.
long long ResidentBytes();
