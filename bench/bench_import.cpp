// The import of the benchmark table's 1,000,000 records as CSV (its export with the
// deleted records, so every record is a row) into an empty copy of the table,
// against the csv export of the same records in the same run (BM_ExportCsvToImport).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchTable.h"
#include "engine/MemoReadWindow.h"
#include "operations/export/TableExport.h"
#include "operations/import/ImportTable.h"
#include "tests/support/TempDir.h"

namespace {

const TTempDir& ImportFolder() {
  static const TTempDir folder("dbf-bench-import");
  return folder;
}

const std::string& CsvPath() {
  static const std::string path = ImportFolder().Path("rows.csv");
  return path;
}

// The export of every record, deleted ones with their mark; false (the benchmark
// marked failed) when the table does not open.
bool ExportRows(benchmark::State& state, TExportResult* result = nullptr) {
  const std::unique_ptr<TDBF_Data> table = NewTableReadingMemosInWindow();
  if (!table->Open(BenchTableBasePath(), "r", 0, true, true)) {
    state.SkipWithError("the table does not open");
    return false;
  }
  TExportOptions options;
  options.Deleted = TDeletedRecords::Include;
  const TExportResult done = ExportTable(*table, TableCodePage866, options, CsvPath());
  if (result) *result = done;
  return true;
}

void BM_ExportCsvToImport(benchmark::State& state) {
  BenchTableBasePath();  // written before the timing
  TExportResult result;
  for (auto _ : state)
    if (!ExportRows(state, &result)) return;
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(result.Records));
}
BENCHMARK(BM_ExportCsvToImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The table's header area with no records: the table the rows go into.
bool WriteEmptyCopy(const std::string& base) {
  const std::string source = BenchTableBasePath() + ".dbf";
  uint8_t header[32];
  {
    TDBF_Data table(BenchTableBasePath(), "r", 0, false, false);
    if (!table.IsOpen()) return false;
    table.GetHeader(header);
  }
  const size_t headerSize = size_t(header[8]) | size_t(header[9]) << 8;
  std::string bytes(headerSize, '\0');
  FILE* in = std::fopen(source.c_str(), "rb");
  if (in == nullptr) return false;
  const bool read = std::fread(bytes.data(), 1, headerSize, in) == headerSize;
  std::fclose(in);
  if (!read) return false;
  std::fill(bytes.begin() + 4, bytes.begin() + 8, '\0');
  bytes += '\x1A';
  std::filesystem::remove(base + ".dbf");
  FILE* out = std::fopen((base + ".dbf").c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

void BM_ImportCsv(benchmark::State& state) {
  if (!std::filesystem::exists(CsvPath()) && !ExportRows(state)) return;
  const std::string base = ImportFolder().Path("into");
  uint64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool made = WriteEmptyCopy(base);
    state.ResumeTiming();
    if (!made) {
      state.SkipWithError("the empty copy could not be written");
      break;
    }
    TImportFrom from;
    from.Path = CsvPath();
    const TImportSurvey survey = ImportIntoTable(base, from, false);
    if (!survey.Written) {
      state.SkipWithError("the import lost values");
      break;
    }
    rows = survey.Rows;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rows));
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
