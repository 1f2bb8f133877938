// The record pack: removing deleted records through a temporary table that replaces
// the data file only when it is complete.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/SavedTable.h"
#include "tests/support/TempDir.h"

namespace {

struct TPackRecordsTest : ::testing::Test {
  TTempDir dir;
  std::string base = dir.Path("t");
  std::unique_ptr<TClockGuard> clock = std::make_unique<TClockGuard>([] { return FixedMoment(); });

  // Ten records R1..R10 with memo texts "memo 1".."memo 10"; 2, 5 and 9 deleted.
  void MakeTenRecords() {
    MakeTable(base, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
    for (int i = 1; i <= 10; ++i)
      AppendRecord(base, {"R" + std::to_string(i), "memo " + std::to_string(i)},
                   i == 2 || i == 5 || i == 9);
  }
  void PackOnAnotherDay() {
    clock.reset();
    clock = std::make_unique<TClockGuard>([] { return FixedMoment(2024, 3, 5); });
  }
};

std::vector<std::string> Padded(const std::vector<int>& numbers, const std::string& prefix,
                                size_t width) {
  std::vector<std::string> texts;
  for (int n : numbers) {
    std::string text = prefix + std::to_string(n);
    if (width > 0) text.resize(width, ' ');
    texts.push_back(text);
  }
  return texts;
}

TEST_F(TPackRecordsTest, RemovesDeletedRecordsKeepingOrderAndMemos) {
  MakeTenRecords();
  WriteFileBytes(base + ".log", "");
  const std::string memoBefore = ReadFileBytes(base + ".dbt");
  PackOnAnotherDay();
  EXPECT_EQ(PackRecords(base), 3u);
  const std::vector<int> kept = {1, 3, 4, 6, 7, 8, 10};
  EXPECT_EQ(ReadColumn(base, 0), Padded(kept, "R", 10));
  EXPECT_EQ(ReadColumn(base, 1), Padded(kept, "memo ", 0));
  EXPECT_EQ(ReadMarks(base), std::string(7, ' '));
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(HeaderRecordCount(bytes), 7u);
  EXPECT_EQ(bytes.substr(1, 3), std::string("\x18\x03\x05", 3));  // 2024-03-05
  EXPECT_EQ(uint8_t(bytes[0]), 0x83);
  EXPECT_EQ(uint8_t(bytes[97 + 7 * 21]), 0x1A);
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), memoBefore);
  EXPECT_EQ(ReadFileBytes(base + ".log"), "05.03.2024 10:22:05 Rec Pack, deletes for 3 record\r\n");
  EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbf"));
  EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbt"));
  EXPECT_FALSE(std::filesystem::exists(base + "_tmp.log"));
}

TEST_F(TPackRecordsTest, NothingDeletedRewritesWithoutLogLine) {
  MakeTable(base, {{"NAME", 'C', 10, 0}});
  AppendRecord(base, {"A"});
  AppendRecord(base, {"B"});
  WriteFileBytes(base + ".log", "");
  const std::string records = RecordsArea(ReadFileBytes(base + ".dbf"));
  PackOnAnotherDay();
  EXPECT_EQ(PackRecords(base), 0u);
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(RecordsArea(bytes), records);
  EXPECT_EQ(bytes.substr(1, 3), std::string("\x18\x03\x05", 3));
  EXPECT_EQ(ReadFileBytes(base + ".log"), "");
}

TEST_F(TPackRecordsTest, AllDeletedLeavesEmptyTable) {
  MakeTable(base, {{"NAME", 'C', 10, 0}});
  AppendRecord(base, {"A"}, true);
  EXPECT_EQ(PackRecords(base), 1u);
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(HeaderRecordCount(bytes), 0u);
  EXPECT_EQ(uint8_t(bytes[65]), 0x1A);
  TDBF_Data table(base, "r", 0, true, true);
  EXPECT_TRUE(table.Eof());
}

TEST_F(TPackRecordsTest, BinaryTableKeepsRecordsByteForByte) {
  MakeTable(base, {{"NAME", 'C', 10, 0}, {"N", 'N', 10, 2}, {"D", 'D', 8, 0}}, true);
  AppendRecord(base, {"\xCF\xF0\xE8\xE2\xE5\xF2", "12,5", "05.03.2024"});
  AppendRecord(base, {"X", "1", "01.01.2000"}, true);
  AppendRecord(base, {"Z", "-3,25", "31.12.1999"});
  const std::string before = RecordsArea(ReadFileBytes(base + ".dbf"));
  const size_t size = before.size() / 3;
  EXPECT_EQ(PackRecords(base), 1u);
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(uint8_t(bytes[0]), 0x7F);
  EXPECT_EQ(RecordsArea(bytes), before.substr(0, size) + before.substr(2 * size));
}

// Another program's table whose header gives each record two bytes more than its
// fields need: the records keep those bytes and the header keeps their size.
TEST_F(TPackRecordsTest, RecordsLongerThanFieldsKeepEveryByte) {
  MakeTable(base, {{"NAME", 'C', 5, 0}});
  std::string bytes = ReadFileBytes(base + ".dbf");
  bytes[10] = 8;  // record size 1 + 5 + 2
  bytes[4] = 3;
  bytes.resize(65);
  bytes += " ABCDExy*DELETzz FGHIJuv";
  bytes += '\x1A';
  WriteFileBytes(base + ".dbf", bytes);
  EXPECT_EQ(PackRecords(base), 1u);
  const std::string packed = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(uint8_t(packed[10]), 8);
  EXPECT_EQ(RecordsArea(packed), " ABCDExy FGHIJuv");
  EXPECT_EQ(ReadColumn(base, 0), (std::vector<std::string>{"ABCDE", "FGHIJ"}));
}

// A table of mode 0660 with a language-driver byte: the packed file keeps both.
TEST_F(TPackRecordsTest, KeepsModeAndLanguageByte) {
  namespace fs = std::filesystem;
  MakeTable(base, {{"NAME", 'C', 10, 0}});
  AppendRecord(base, {"A"}, true);
  AppendRecord(base, {"B"});
  std::string bytes = ReadFileBytes(base + ".dbf");
  bytes[29] = '\x65';
  WriteFileBytes(base + ".dbf", bytes);
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::group_write;
  fs::permissions(base + ".dbf", mode);
  EXPECT_EQ(PackRecords(base), 1u);
  EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[29]), 0x65);
  EXPECT_EQ(fs::status(base + ".dbf").permissions() & fs::perms::all, mode);
}

// A table reached through a link from another folder: the pack replaces the file
// that the link leads to, beside it, and the link stays a link.
TEST_F(TPackRecordsTest, PacksTheFileALinkLeadsTo) {
  namespace fs = std::filesystem;
  fs::create_directory(dir.Path("data"));
  const std::string real = dir.Path("data/real");
  MakeTable(real, {{"NAME", 'C', 10, 0}});
  AppendRecord(real, {"A"}, true);
  AppendRecord(real, {"B"});
  fs::create_symlink(real + ".dbf", base + ".dbf");
  EXPECT_EQ(PackRecords(base), 1u);
  EXPECT_TRUE(fs::is_symlink(base + ".dbf"));
  EXPECT_EQ(ReadColumn(real, 0), std::vector<std::string>{"B         "});
  EXPECT_FALSE(fs::exists(dir.Path("data/real_tmp.dbf")));
  EXPECT_FALSE(fs::exists(base + "_tmp.dbf"));
}

// Files of mode 0444 in a folder that the user may write: the pack could replace
// them by a rename, but a table that may not be written is not packed either.
TEST_F(TPackRecordsTest, ReadOnlyTableIsRefusedUnchanged) {
  MakeTenRecords();
  const std::string data = ReadFileBytes(base + ".dbf");
  OpenForEverybody(dir.Dir().string());
  for (const char* extension : {".dbf", ".dbt"})
    std::filesystem::permissions(base + extension, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  EXPECT_EQ(RefusedToOrdinaryUser<EInOutError>([&] { PackRecords(base); }), 0);
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
  EXPECT_EQ(ReadColumn(base, 0).size(), 10u);
  EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbf"));
}

TEST_F(TPackRecordsTest, MissingTableRaisesAndCreatesNothing) {
  EXPECT_THROW(PackRecords(base), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(base + ".dbf"));
  EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbf"));
}

// Every write, the flush, the creates and the final rename of the pack fail in turn:
// each time the error reaches the caller, the table keeps all its records and its
// memo texts, and no temporary file is left.
TEST_F(TPackRecordsTest, FailedStepLeavesTableAsItWas) {
  MakeTenRecords();
  const TSavedTable before = TSavedTable::Of(base);
  TFailingFileClass failing(PosixFileClass());
  uint32_t writes = 0;
  {
    TFileClassGuard guard(failing);
    // A dry run on a copy counts the calls of a successful pack.
    const std::string copy = dir.Path("copy");
    before.WriteTo(copy);
    ASSERT_EQ(PackRecords(copy), 3u);
    writes = failing.CallCount(TFileCall::Write);
  }
  struct TStep {
    TFileCall call;
    uint32_t nth;
    std::string suffix;
  };
  std::vector<TStep> steps = {{TFileCall::CreateNew, 1, "_tmp.dbf"},
                              {TFileCall::CreateNew, 1, "_tmp.switch"},
                              {TFileCall::Open, 1, "_tmp.switch"},
                              {TFileCall::Flush, 1, ""},
                              {TFileCall::Flush, 2, ""},
                              {TFileCall::Flush, 3, ""},
                              {TFileCall::Rename, 1, ""}};
  for (uint32_t n = 1; n <= writes; ++n) steps.push_back({TFileCall::Write, n, ""});
  for (const TStep& step : steps) {
    failing.Reset();
    failing.FailNth(step.call, step.nth, step.suffix);
    {
      TFileClassGuard guard(failing);
      EXPECT_THROW(PackRecords(base), EInOutError) << int(step.call) << " #" << step.nth;
    }
    EXPECT_EQ(ReadFileBytes(base + ".dbf"), before.Data) << int(step.call) << " #" << step.nth;
    EXPECT_EQ(ReadFileBytes(base + ".dbt"), before.Memo);
    EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbf"));
    EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbt"));
    EXPECT_FALSE(std::filesystem::exists(base + "_tmp.switch"));
  }
  EXPECT_EQ(PackRecords(base), 3u);
  EXPECT_EQ(ReadColumn(base, 1), Padded({1, 3, 4, 6, 7, 8, 10}, "memo ", 0));
}

}  // namespace
