// The benchmark table at a larger scale: its records repeated factor times (a 10x
// table has 10,000,000 records, about 1.2 GB). The large runs take time and disk, so
// they are registered only when the environment variable DBF_BENCH_LARGE is set
// (to anything but 0).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

// The scales a table benchmark runs at: 1, and 10 with DBF_BENCH_LARGE.
void ScaleArgs(benchmark::internal::Benchmark* benchmark);
// The base path of the table with factor × the benchmark table's records (factor 1:
// the benchmark table itself). Written on first use into a temporary folder that is
// removed at exit; throws std::runtime_error when it cannot be written.
const std::string& ScaledTableBasePath(uint32_t factor);
