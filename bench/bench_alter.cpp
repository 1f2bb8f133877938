// The structure change on the large table (one field widened, one field added)
// against the record pack of the same table (BM_PackRecords, bench_pack.cpp): both
// rewrite every record through the same file switch.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/FileCopy.h"
#include "bench/ScaledTable.h"
#include "operations/AlterTable.h"
#include "tests/support/TempDir.h"

namespace {

const TTempDir& CopyFolder() {
  static const TTempDir folder("dbf-bench-alter");
  return folder;
}

template <typename TEdit>
void RunAlter(benchmark::State& state, TEdit edit) {
  const std::string source = ScaledTableBasePath(uint32_t(state.range(0))) + ".dbf";
  const std::string base = CopyFolder().Path("alter");
  for (auto _ : state) {
    state.PauseTiming();
    // Flushed outside the timing, as for the record pack.
    const bool copied = CopyFile(source, base + ".dbf", true);
    TAlterPlan plan = PlanOfTable(base);
    edit(plan);
    state.ResumeTiming();
    if (!copied) {
      state.SkipWithError("copy failed");
      break;
    }
    AlterTable(base, plan);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(source)));
}

void BM_AlterWidenField(benchmark::State& state) {
  RunAlter(state, [](TAlterPlan& plan) { ResizePlanField(plan, "NAME", 50, 0); });
}
BENCHMARK(BM_AlterWidenField)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AlterAddField(benchmark::State& state) {
  RunAlter(state, [](TAlterPlan& plan) { AddPlanField(plan, "EXTRA", 'N', 8, 2); });
}
BENCHMARK(BM_AlterAddField)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
