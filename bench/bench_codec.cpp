// The text form of every field of every record of the large table, as the table
// window makes it (VariantToText of GetFieldByIndex), against BM_RecordWalk of
// bench_walk.cpp in the same run.
#include <benchmark/benchmark.h>

#include "bench/BenchTable.h"
#include "engine/DBF_File.h"

namespace {

void BM_TextFormWalk(benchmark::State& state) {
  const std::string& basePath = BenchTableBasePath();
  int64_t records = 0;
  for (auto _ : state) {
    TDBF_Data table(basePath, "r", 0, true, true);
    if (!table.IsOpen()) {
      state.SkipWithError("cannot open the table");
      return;
    }
    const uint8_t fields = table.FieldCount();
    Variant value;
    size_t characters = 0;
    for (table.First(true); !table.Eof(); table.Next(true)) {
      for (uint8_t i = 0; i < fields; ++i) {
        table.GetFieldByIndex(i, value);
        characters += VariantToText(value).size();
      }
      ++records;
    }
    benchmark::DoNotOptimize(characters);
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_TextFormWalk)->Unit(benchmark::kMillisecond);

}  // namespace
