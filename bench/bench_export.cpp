// The export on the benchmark table and its memo variant, each against its floor in
// the same run:
// - csv: BM_ExportCsv against BM_CopyExportedCsv, copying the CSV the export made to a
//   new file and flushing it (an export is flushed too before it replaces OUT); and
//   against BM_Ogr2ogrCsv, GDAL's ogr2ogr -f CSV of the same table (skipped without
//   it);
// - sqlite: BM_ExportSqlite against BM_SqliteInsertLoop, the same rows, held in
//   memory, inserted by one prepared statement in one transaction into a new file;
// - memory: BM_ExportPeakMemory, the growth of the resident memory during a streaming
//   export (csv, tsv, jsonl, sql, sqlite), at 1x and, with DBF_BENCH_LARGE, 10x.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <variant>
#include <unistd.h>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/FileCopy.h"
#include "bench/PeakMemory.h"
#include "bench/ScaledTable.h"
#include "engine/MemoReadWindow.h"
#include "engine/TableCodePage.h"
#include "operations/export/TableExport.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const TTempDir& ExportFolder() {
  static const TTempDir folder("dbf-bench-export");
  return folder;
}

const std::string& TableOf(bool memo) {
  TBenchTableKind kind;
  kind.Memo = memo;
  return BenchTableBasePath(kind);
}

// Exports the table; false (the benchmark marked failed) when it does not open.
bool Export(benchmark::State& state, const std::string& basePath, TExportFormat format, const std::string& out,
            TExportResult* result = nullptr) {
  // As the command line and the window open it: memos read through a window.
  const std::unique_ptr<TDBF_Data> table = NewTableReadingMemosInWindow();
  if (!table->Open(basePath, "r", 0, true, true)) {
    state.SkipWithError("the table does not open");
    return false;
  }
  TExportOptions options;
  options.Format = format;
  const TExportResult done = ExportTable(*table, TableCodePage866, options, out);
  if (result) *result = done;
  return true;
}

void BM_ExportCsv(benchmark::State& state) {
  const bool memo = state.range(0) != 0;
  const std::string out = ExportFolder().Path(memo ? "memo.csv" : "plain.csv");
  const std::string& table = TableOf(memo);  // written before the timing
  TExportResult result;
  for (auto _ : state)
    if (!Export(state, table, TExportFormat::Csv, out, &result)) return;
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(result.Records));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(out)));
}
BENCHMARK(BM_ExportCsv)->ArgName("memo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the CSV that BM_ExportCsv made (made here when it ran filtered out),
// copied and flushed.
void BM_CopyExportedCsv(benchmark::State& state) {
  const bool memo = state.range(0) != 0;
  const std::string csv = ExportFolder().Path(memo ? "memo.csv" : "plain.csv");
  if (!std::filesystem::exists(csv) && !Export(state, TableOf(memo), TExportFormat::Csv, csv)) return;
  const std::string copy = ExportFolder().Path("copy.csv");
  for (auto _ : state)
    if (!CopyFile(csv, copy, true)) state.SkipWithError("copy failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(csv)));
}
BENCHMARK(BM_CopyExportedCsv)->ArgName("memo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ogr2ogrCsv(benchmark::State& state) {
  const std::string program = "/usr/bin/ogr2ogr";
  if (!ProgramExists(program)) {
    state.SkipWithError("ogr2ogr (gdal-bin) is not installed");
    return;
  }
  const std::string out = ExportFolder().Path("ogr.csv");
  const std::string& table = TableOf(false);  // written before the timing
  for (auto _ : state) {
    std::filesystem::remove(out);
    const TProgramResult run = RunProgram({program, "-f", "CSV", out, table + ".dbf"});
    if (run.ExitCode != 0) state.SkipWithError("ogr2ogr failed");
  }
}
BENCHMARK(BM_Ogr2ogrCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ExportSqlite(benchmark::State& state) {
  const bool memo = state.range(0) != 0;
  const std::string out = ExportFolder().Path(memo ? "memo.sqlite" : "plain.sqlite");
  const std::string& table = TableOf(memo);  // written before the timing
  TExportResult result;
  for (auto _ : state)
    if (!Export(state, table, TExportFormat::Sqlite, out, &result)) return;
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(result.Records));
}
BENCHMARK(BM_ExportSqlite)->ArgName("memo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

using TCell = std::variant<std::monostate, int64_t, double, std::string>;

struct TRows {
  std::string Create;
  std::string Insert;
  size_t Columns = 0;
  std::vector<TCell> Cells;  // row after row
};

// The rows and the table definition of the database the export made.
TRows ReadRows(const std::string& path) {
  TRows rows;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT sql, name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
  std::string name;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    rows.Create = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
  }
  sqlite3_finalize(statement);
  sqlite3_prepare_v2(db, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &statement, nullptr);
  rows.Columns = size_t(sqlite3_column_count(statement));
  rows.Insert = "INSERT INTO \"" + name + "\" VALUES (";
  for (size_t c = 0; c < rows.Columns; ++c) rows.Insert += c == 0 ? "?" : ", ?";
  rows.Insert += ")";
  while (sqlite3_step(statement) == SQLITE_ROW)
    for (int c = 0; c < int(rows.Columns); ++c) switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER: rows.Cells.emplace_back(int64_t(sqlite3_column_int64(statement, c))); break;
        case SQLITE_FLOAT: rows.Cells.emplace_back(sqlite3_column_double(statement, c)); break;
        case SQLITE_TEXT:
          rows.Cells.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                              size_t(sqlite3_column_bytes(statement, c))));
          break;
        default: rows.Cells.emplace_back(std::monostate()); break;
      }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// The floor: the rows from memory into a new database, one prepared statement, one
// transaction, no journal and no syncs of SQLite's, one flush of the file at the end
// (as the export does).
void BM_SqliteInsertLoop(benchmark::State& state) {
  const bool memo = state.range(0) != 0;
  const std::string source = ExportFolder().Path(memo ? "memo.sqlite" : "plain.sqlite");
  if (!std::filesystem::exists(source) && !Export(state, TableOf(memo), TExportFormat::Sqlite, source)) return;
  const TRows rows = ReadRows(source);
  const std::string out = ExportFolder().Path("loop.sqlite");
  for (auto _ : state) {
    std::filesystem::remove(out);
    sqlite3* db = nullptr;
    sqlite3_open(out.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, rows.Create.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, rows.Insert.c_str(), -1, &insert, nullptr);
    for (size_t first = 0; first < rows.Cells.size(); first += rows.Columns) {
      for (size_t c = 0; c < rows.Columns; ++c) {
        const TCell& cell = rows.Cells[first + c];
        const int parameter = int(c) + 1;
        if (const int64_t* whole = std::get_if<int64_t>(&cell)) sqlite3_bind_int64(insert, parameter, *whole);
        else if (const double* real = std::get_if<double>(&cell)) sqlite3_bind_double(insert, parameter, *real);
        else if (const std::string* text = std::get_if<std::string>(&cell))
          sqlite3_bind_text(insert, parameter, text->data(), int(text->size()), SQLITE_STATIC);
        else sqlite3_bind_null(insert, parameter);
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const int fd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) state.SkipWithError("flush failed");
    if (fd >= 0) ::close(fd);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rows.Cells.size() / std::max<size_t>(1, rows.Columns)));
}
BENCHMARK(BM_SqliteInsertLoop)->ArgName("memo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// MiB_above_start: the largest growth of the resident memory over the resident
// memory before the export, for each streaming format.
void BM_ExportPeakMemory(benchmark::State& state) {
  const uint32_t factor = uint32_t(state.range(0));
  const TExportFormat format = TExportFormat(state.range(1));
  const std::string basePath = ScaledTableBasePath(factor);
  const std::string out = ExportFolder().Path(std::string("peak.") + ExportFormatName(format));
  double growthKiB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const long before = CurrentResidentKiB();
    ResetPeakResident();
    state.ResumeTiming();
    if (!Export(state, basePath, format, out)) return;
    state.PauseTiming();
    growthKiB = std::max(growthKiB, double(PeakResidentSinceResetKiB() - before));
    std::filesystem::remove(out);
    state.ResumeTiming();
  }
  state.counters["MiB_above_start"] = growthKiB / 1024;
  state.SetLabel(ExportFormatName(format));
}
void PeakMemoryArgs(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"x", "format"});
  std::vector<int64_t> factors{1};
  const char* large = std::getenv("DBF_BENCH_LARGE");
  if (large != nullptr && std::string(large) != "0") factors.push_back(10);
  for (const int64_t factor : factors)
    for (const TExportFormat format :
         {TExportFormat::Csv, TExportFormat::Tsv, TExportFormat::Jsonl, TExportFormat::Sql, TExportFormat::Sqlite})
      benchmark->Args({factor, int64_t(format)});
}
BENCHMARK(BM_ExportPeakMemory)->Apply(PeakMemoryArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
