// The one entry point of the benchmark program: every bench_*.cpp registers its
// benchmarks, so that ratios are measured against their baselines in the same run.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
