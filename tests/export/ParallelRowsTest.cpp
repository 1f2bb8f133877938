// The rows converted on several cores are the rows of the one-thread walk, byte for
// byte, in every text format and for each choice of deleted records, also where a
// block's records are all left out (the first row's separator of a json array).
#include <gtest/gtest.h>

#include "engine/TableCodePage.h"
#include "operations/export/ExportWriter.h"
#include "operations/export/ParallelRows.h"
#include "operations/export/TableExport.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// 100 records: the first 20 deleted (whole blocks of 7 without a live record), then
// every fifth.
void WriteTable(const std::string& base) {
  TTableImage image;
  image.Field("ID", 'N', 5).Field("NAME", 'C', 12).Field("DAY", 'D', 8);
  for (int i = 1; i <= 100; ++i) {
    std::string id = std::to_string(i);
    id.insert(0, 5 - id.size(), ' ');
    std::string name = "name \"" + std::to_string(i) + "\",";
    name.resize(12, ' ');
    image.Record(id + name + "2024030" + std::to_string(i % 9 + 1), i <= 20 || i % 5 == 0 ? '*' : ' ');
  }
  image.WriteTo(base);
}

std::string InParallel(const std::string& base, const TExportOptions& options, const std::string& out) {
  TDBF_Data table(base, "r", 0, true, true);
  table.CodePage = TableCodePage1251;
  const TTextEncoder encoder(TableCodePage866, TExportEncoding::Utf8);
  const TWriterSetting setting{options, encoder, "t"};
  TReplacingFile file(out);
  TOutputStream stream(file.Descriptor(), out);
  const bool withDeleted = options.Deleted == TDeletedRecords::Include;
  TRecordValues values(table, TableCodePage866, options.Fields);
  std::unique_ptr<TExportWriter> writer = MakeTextWriter(setting, stream);
  writer->Begin(values.Columns(), withDeleted);
  const TRowsWritten rows = WriteRowsInParallel(
      table, 3, 7, options.Deleted, withDeleted,
      [&] { return std::make_unique<TRecordValues>(table, TableCodePage866, options.Fields); },
      [&](TOutputStream& text) { return MakeTextWriter(setting, text); }, stream, nullptr);
  writer->ContinueAfterRows(rows.Rows);
  writer->Finish();
  file.Commit();
  return ReadFileBytes(out);
}

TEST(ParallelRowsTest, WritesTheRowsOfTheOneThreadWalk) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  WriteTable(base);
  for (const TExportFormat format :
       {TExportFormat::Csv, TExportFormat::Tsv, TExportFormat::Json, TExportFormat::Jsonl, TExportFormat::Sql,
        TExportFormat::Html})
    for (const TDeletedRecords deleted : {TDeletedRecords::Skip, TDeletedRecords::Include, TDeletedRecords::Only}) {
      TExportOptions options;
      options.Format = format;
      options.Deleted = deleted;
      TDBF_Data table(base, "r", 0, true, true);
      ExportTable(table, TableCodePage866, options, dir.Path("walk"));
      table.Close();
      const std::string walk = ReadFileBytes(dir.Path("walk"));
      EXPECT_EQ(InParallel(base, options, dir.Path("parallel")), walk)
          << ExportFormatName(format) << " " << int(deleted);
      EXPECT_GT(walk.size(), 200u);
    }
}

TEST(ParallelRowsTest, LeavesATableOfFewBlocksToOneThread) {
  TTempDir dir;
  WriteTable(dir.Path("t"));
  TDBF_Data table(dir.Path("t"), "r", 0, true, true);
  TRecordValues values(table, TableCodePage866, {});
  EXPECT_EQ(ExportWorkers(table, values.Columns()), 1u);
}

}  // namespace
