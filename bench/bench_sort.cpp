// Sorting the large table (load, sort, write back): by its C(40) NAME field (few
// distinct keys), and by NAME and SUM on a table where that key differs in every
// record, against the system's sort command sorting the same records as CSV by the
// same keys on as many threads. Further baselines: BM_CopyAndFsync (bench_pack.cpp)
// at the same scale, copying the data file and flushing the copy, the floor of any
// rewrite of the table; BM_FirstTouchOfTableSize below, the memory floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/FileCopy.h"
#include "bench/PeakMemory.h"
#include "bench/ScaledTable.h"
#include "foundation/LargeBuffer.h"
#include "tests/support/TempDir.h"
#include "operations/BufSort.h"
#include "operations/SortOrder.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Load, Sort and WriteBack of the table at source by the fields on a fresh copy each
// time; the counters split the time between the three steps (milliseconds per
// iteration). peak_per_file_byte: the largest growth of the resident memory during
// an iteration, per byte of the data file; peak_MiB: the process's resident peak then.
void SortTableCopy(benchmark::State& state, const std::string& source, uint32_t records,
                   const std::string& field1, const std::string& field2) {
  const double fileBytes = double(std::filesystem::file_size(source));
  const TTempDir scratch("dbf-bench-sort");
  const std::string basePath = scratch.Path("sorted");
  CBufSort sort;
  double loadMs = 0, sortMs = 0, writeMs = 0;
  double peakGrowthKiB = 0, peakKiB = 0;
  int64_t sorted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Flushed outside the timing, so that its writing does not weigh on the sort's.
    if (!CopyFile(source, basePath + ".dbf", true)) {
      state.SkipWithError("copy failed");
      return;
    }
    const long residentBefore = CurrentResidentKiB();
    ResetPeakResident();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    sort.Load(basePath, field1, field2, "", "");
    loadMs += MillisecondsSince(start);
    if (sort.Count != records) {
      state.SkipWithError("the table did not load whole");
      return;
    }
    start = std::chrono::steady_clock::now();
    sort.Sort(false, nullptr);
    sortMs += MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    sort.WriteBack(basePath);
    writeMs += MillisecondsSince(start);
    sorted += sort.Count;
    state.PauseTiming();
    const long peak = PeakResidentSinceResetKiB();
    peakKiB = std::max(peakKiB, double(peak));
    peakGrowthKiB = std::max(peakGrowthKiB, double(peak - residentBefore));
    sort.Clear();  // frees the entries outside the timing
    state.ResumeTiming();
  }
  const double rounds = double(state.iterations());
  state.counters["load_ms"] = loadMs / rounds;
  state.counters["sort_ms"] = sortMs / rounds;
  state.counters["write_ms"] = writeMs / rounds;
  state.counters["peak_per_file_byte"] = peakGrowthKiB * 1024 / fileBytes;
  state.counters["peak_MiB"] = peakKiB / 1024;
  state.SetItemsProcessed(sorted);
}

void BM_BufSortByName(benchmark::State& state) {
  const uint32_t factor = uint32_t(state.range(0));
  SortTableCopy(state, ScaledTableBasePath(factor) + ".dbf", BenchTableRecords * factor, "NAME", "");
}
BENCHMARK(BM_BufSortByName)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The table whose NAME and SUM together differ in every record, at a scale.
const std::string& DistinctKeyTable(uint32_t factor) {
  return BenchTableBasePath({BenchTableRecords * factor, false, true});
}

void BM_BufSortByNameAndSum(benchmark::State& state) {
  const uint32_t factor = uint32_t(state.range(0));
  SortTableCopy(state, DistinctKeyTable(factor) + ".dbf", BenchTableRecords * factor, "NAME", "SUM");
}
BENCHMARK(BM_BufSortByNameAndSum)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The records of a table as CSV lines (the fields without their padding, the deletion
// mark left out), as an export gives them to other tools.
void WriteCsv(const std::string& basePath, const std::string& csvPath) {
  TDBF_Data table(basePath, "r", 0, true, true);
  std::ofstream out(csvPath, std::ios::binary | std::ios::trunc);
  TDBF_Fields fields;
  table.GetFieldList(fields);
  const uint32_t perBlock = 8192;
  std::vector<uint8_t> block(size_t(perBlock) * table.RecordSize());
  std::string line;
  table.First(false);
  while (const uint32_t got = table.ReadRecordBlock(block.data(), perBlock)) {
    for (uint32_t r = 0; r < got; ++r) {
      const char* record = reinterpret_cast<const char*>(block.data()) + size_t(r) * table.RecordSize();
      line.clear();
      for (const TDBF_Field& field : fields.Items) {
        std::string_view text(record + field.Offset, field.Length);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        if (!line.empty()) line += ',';
        line += text;
      }
      line += '\n';
      out << line;
    }
  }
}

// The baseline: `LC_ALL=C sort --parallel=N` (N: the cores this process may use) of
// the distinct-key table's records as CSV, by NAME and then SUM as a number, from
// reading the file to writing the sorted one.
void BM_SortCommandOnTheSameCsv(benchmark::State& state) {
  const uint32_t factor = uint32_t(state.range(0));
  const TTempDir scratch("dbf-bench-sort-csv");
  const std::string input = scratch.Path("records.csv");
  const std::string output = scratch.Path("sorted.csv");
  WriteCsv(DistinctKeyTable(factor), input);
  const std::string command = "LC_ALL=C sort --parallel=" + std::to_string(SortThreads()) +
                              " -t, -k2,2 -k4,4n -T " + scratch.Path("") + " -o " + output + " " + input;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the sort command failed");
      return;
    }
  }
  state.counters["threads"] = SortThreads();
  state.SetItemsProcessed(int64_t(state.iterations()) * BenchTableRecords * factor);
}
BENCHMARK(BM_SortCommandOnTheSameCsv)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory floor of any sort that holds the table: a fresh block of the data
// file's size written once (the system's zeroing of its pages included) and freed.
// On a virtual machine the first touch of fresh memory costs more per byte for a
// larger block, which weighs on the load at the larger scale.
void BM_FirstTouchOfTableSize(benchmark::State& state) {
  const std::string source = ScaledTableBasePath(uint32_t(state.range(0))) + ".dbf";
  const size_t fileBytes = size_t(std::filesystem::file_size(source));
  for (auto _ : state) {
    TLargeBuffer block(fileBytes);
    std::memset(block.Data(), ' ', block.Size());
    benchmark::DoNotOptimize(block.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes));
}
BENCHMARK(BM_FirstTouchOfTableSize)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
