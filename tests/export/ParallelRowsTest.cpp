// The rows converted on several cores are the rows of the one-thread walk, byte for
// byte, in every text format and for each choice of deleted records, with memo texts
// read for them, also where a block's records are all left out (the first row's
// separator of a json array).
#include <gtest/gtest.h>

#include "engine/TableCodePage.h"
#include "operations/export/ExportWriter.h"
#include "operations/export/ParallelRows.h"
#include "operations/export/TableExport.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

std::string RightAligned(std::string text, size_t width) {
  text.insert(0, width - text.size(), ' ');
  return text;
}

// 100 records: the first 20 deleted (whole blocks of 7 without a live record), then
// every fifth; a memo text in every third record, and in record 50 a memo reference
// behind the memo file's end.
void WriteTable(const std::string& base) {
  TTableImage image(TextFormatVersion | MemoFileBit);
  image.Field("ID", 'N', 5).Field("NAME", 'C', 12).Field("DAY", 'D', 8).Field("NOTE", 'M', 10);
  std::string memo;
  for (int i = 1; i <= 100; ++i) {
    std::string name = "name \"" + std::to_string(i) + "\",";
    name.resize(12, ' ');
    std::string block(10, ' ');
    if (i % 3 == 0) {
      block = RightAligned(std::to_string(1 + memo.size() / 512), 10);
      memo += "memo " + std::to_string(i) + "\r\n" + std::string(size_t(i * 7), 'm') + "\x1A\x1A";
      memo.resize((memo.size() + 511) / 512 * 512, '\0');
    }
    if (i == 50) block = RightAligned("999999", 10);
    image.Record(RightAligned(std::to_string(i), 5) + name + "2024030" + std::to_string(i % 9 + 1) + block,
                 i <= 20 || i % 5 == 0 ? '*' : ' ');
  }
  image.MemoBlocks(memo);
  image.WriteTo(base);
}

struct TParallelRun {
  std::string Bytes;
  uint64_t Unreadable = 0;
};

TParallelRun InParallel(const std::string& base, const TExportOptions& options, const std::string& out) {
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
      table, 3, 7, options.Deleted, withDeleted, values,
      [&] { return std::make_unique<TRecordValues>(table, TableCodePage866, options.Fields); },
      [&](TOutputStream& text) { return MakeTextWriter(setting, text); }, stream, nullptr);
  writer->ContinueAfterRows(rows.Rows);
  writer->Finish();
  file.Commit();
  return {ReadFileBytes(out), rows.Unreadable};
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
      const TExportResult done = ExportTable(table, TableCodePage866, options, dir.Path("walk"));
      table.Close();
      const std::string walk = ReadFileBytes(dir.Path("walk"));
      const TParallelRun parallel = InParallel(base, options, dir.Path("parallel"));
      EXPECT_EQ(parallel.Bytes, walk) << ExportFormatName(format) << " " << int(deleted);
      EXPECT_EQ(parallel.Unreadable, done.Unreadable);
      EXPECT_NE(walk.find(deleted == TDeletedRecords::Only ? "memo 15" : "memo 99"), std::string::npos)
          << ExportFormatName(format);
      EXPECT_GT(walk.size(), 2000u);
    }
}

TEST(ParallelRowsTest, LeavesATableOfFewBlocksToOneThread) {
  TTempDir dir;
  WriteTable(dir.Path("t"));
  TDBF_Data table(dir.Path("t"), "r", 0, true, true);
  EXPECT_EQ(ExportWorkers(table), 1u);
}

}  // namespace
