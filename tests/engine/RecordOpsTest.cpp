// Append, blank and cleared records, and the deletion mark.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// A text record takes 1 + 10 + 8 + 1 + 8 + 10 = 38 bytes, the header 32 + 5 * 32 + 1 = 193; sizes
// further down depend on this list.
const std::vector<TFieldDesign> MixedFields = {
    {"NAME", 'C', 10, 0}, {"SUM", 'N', 8, 2}, {"OK", 'L', 1, 0}, {"DAY", 'D', 8, 0},
    {"NOTE", 'M', 10, 0}};

std::string BufferText(const TDBF_Data& table) {
  const ar_buf& buffer = table.RecordBuffer();
  return std::string(buffer.begin(), buffer.begin() + table.RecordSize());
}

// Gives each test its own folder and a clock stopped at 14.03.2009 10:22:05, which the blank date
// field and the log lines repeat. dir stands before base, whose initial value is made from it.
struct TRecordOpsTest : ::testing::Test {
  TTempDir dir;
  std::string base = dir.Path("t");
  TClockGuard clock{[] { return FixedMoment(); }};
};

TEST_F(TRecordOpsTest, BlankRecordHoldsEachFieldsEmptyValue) {
  MakeTable(base, MixedFields);
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  table.Append(true);
  // N(8,2) is seven spaces and a 0, the logical field F, the date field today by the stopped
  // clock; NAME and NOTE are spaces.
  EXPECT_EQ(BufferText(table), " " + std::string(10, ' ') + std::string(7, ' ') + "0" + "F" +
                                   "20090314" + std::string(10, ' '));
}

TEST_F(TRecordOpsTest, BinaryBlankRecordIsZeroBytesBesideCharacterFields) {
  MakeTable(base, MixedFields, true);
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  table.Append(true);
  // C(10) spaces, N(8,2) 6 bytes, L 1, D 4, M 4.
  EXPECT_EQ(BufferText(table), " " + std::string(10, ' ') + std::string(6 + 1 + 4 + 4, '\0'));
}

TEST_F(TRecordOpsTest, ClearRecordGivesSpacesOrZeroBytes) {
  struct TCase {
    bool binary;
    bool spaces;
    std::string expected;
  } cases[] = {
      {false, true, std::string(1 + 10 + 8 + 1 + 8 + 10, ' ')},
      {true, true, " " + std::string(10 + 6 + 1 + 4 + 4, '\0')},
      {false, false, " " + std::string(17, ' ') + "0F20090314" + std::string(10, ' ')},
  };
  for (const TCase& c : cases) {
    TTempDir caseDir;
    const std::string caseBase = caseDir.Path("t");
    MakeTable(caseBase, MixedFields, c.binary);
    // A filled and deleted record, so that a leftover value or mark would show.
    AppendRecord(caseBase, {"\xC8\xEC\xFF", "12,5", "True"}, true);
    TDBF_Data table(caseBase, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.ClearRecord(c.spaces);
    EXPECT_EQ(BufferText(table), c.expected) << "binary " << c.binary << " spaces " << c.spaces;
  }
}

TEST_F(TRecordOpsTest, AppendToTwelveRecordsWritesRecordThirteenAndLogsIt) {
  MakeTable(base, MixedFields);
  for (int i = 1; i <= 12; ++i) AppendRecord(base, {"R" + std::to_string(i)});
  WriteFileBytes(base + ".log", "");
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.Append(true);
    EXPECT_EQ(table.RecNo(), 13u);
    EXPECT_EQ(table.RecordCount(), 12u);  // grows only when written
    table.SetFieldByIndex(0, Variant("NEW"));
    table.WriteCurrent(true, false);
    EXPECT_EQ(table.RecNo(), 13u);
    EXPECT_EQ(table.RecordCount(), 13u);
    table.Close();
  }
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(HeaderRecordCount(bytes), 13u);
  const size_t end = 193 + 13 * 38;  // header size + 13 records
  ASSERT_GT(bytes.size(), end);
  EXPECT_EQ(uint8_t(bytes[end]), 0x1A);
  EXPECT_EQ(ReadColumn(base, 0).back(), "NEW       ");
  // The log has the three steps in call order, under number 13 although the count was still 12 at
  // the first. The edit line gives the new value before the old, which was blank.
  EXPECT_EQ(ReadFileBytes(base + ".log"),
            "14.03.2009 10:22:05 13|||Insert\r\n"
            "14.03.2009 10:22:05 13|||Edit NAME{[NEW]} => {[]}\r\n"
            "14.03.2009 10:22:05 13|||Write Data\r\n");
}

TEST_F(TRecordOpsTest, AppendWithRecordCacheStoresTheNewRecord) {
  MakeTable(base, MixedFields);
  for (int i = 1; i <= 3; ++i) AppendRecord(base, {"R" + std::to_string(i)});
  {
    TDBF_Data table;
    table.CacheBlock = 2;
    ASSERT_TRUE(table.Open(base, "rw", 0, true, true));
    // Record 2 lies in the block of records 1 and 2, record 4 in that of 3 and 4, so the append
    // must leave record 3 intact beside the new one.
    table.GoToRecord(2);
    table.Append(true);
    EXPECT_EQ(table.RecNo(), 4u);
    table.SetFieldByIndex(0, Variant("FOUR"));
    table.WriteCurrent(true, false);
    table.Close();
  }
  EXPECT_EQ(ReadColumn(base, 0),
            (std::vector<std::string>{"R1        ", "R2        ", "R3        ", "FOUR      "}));
}

TEST_F(TRecordOpsTest, AppendOnReadOnlyTableDoesNothing) {
  MakeTable(base, MixedFields);
  AppendRecord(base, {"A"});
  AppendRecord(base, {"B"});
  WriteFileBytes(base + ".log", "");
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  table.GoToRecord(2);
  const std::string before = BufferText(table);
  table.Append(true);
  EXPECT_EQ(table.RecNo(), 2u);
  EXPECT_EQ(BufferText(table), before);
  EXPECT_EQ(table.PendingLogText(), "");
}

TEST_F(TRecordOpsTest, SetDeletedWithoutWriteChangesNothingAndLogsNothing) {
  MakeTable(base, MixedFields);
  AppendRecord(base, {"A"});
  AppendRecord(base, {"B"});
  WriteFileBytes(base + ".log", "");
  const std::string before = ReadFileBytes(base + ".dbf");
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.GoToRecord(1);
    // SetDeleted changes the buffer and queues a log line; the mark and the line reach the files
    // with a write of the record. Moving to another record drops both.
    table.SetDeleted(true);
    EXPECT_TRUE(table.IsDeleted());
    EXPECT_EQ(table.PendingLogText(), "14.03.2009 10:22:05 1|||Del\r\n");
    table.GoToRecord(2);
    EXPECT_EQ(table.PendingLogText(), "");
    table.Close();
  }
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);  // same day: even the date agrees
  EXPECT_EQ(ReadFileBytes(base + ".log"), "");
}

TEST_F(TRecordOpsTest, UndeleteWrittenLogsReDelAndWriteData) {
  MakeTable(base, MixedFields);
  AppendRecord(base, {"A"}, true);
  WriteFileBytes(base + ".log", "");
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.GoToRecord(1);
    table.SetDeleted(false);
    table.WriteCurrent(true, false);
    table.Close();
  }
  EXPECT_EQ(ReadMarks(base), " ");
  EXPECT_EQ(ReadFileBytes(base + ".log"),
            "14.03.2009 10:22:05 1|||ReDel\r\n14.03.2009 10:22:05 1|||Write Data\r\n");
}

TEST_F(TRecordOpsTest, DuplicateOfDeletedRecordIsDeletedToo) {
  MakeTable(base, MixedFields);
  AppendRecord(base, {"A"}, true);
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ar_buf copy(table.RecordSize() + 1);
    table.SeekRecord(1);
    // Takes the record whole, mark included. Append then moves the cursor to 2, and WriteRecord
    // stores the copied bytes instead of the blank record.
    table.ReadRecord(copy.data(), true);
    table.Append(true);
    table.WriteRecord(copy.data(), true);
    table.Close();
  }
  EXPECT_EQ(ReadMarks(base), "**");
  EXPECT_EQ(ReadColumn(base, 0), (std::vector<std::string>{"A         ", "A         "}));
}

}  // namespace

namespace {

// The record count reaches the header on disk with the append: a program killed
// right after the append returned, before any Close, keeps the record.
TEST_F(TRecordOpsTest, AppendedRecordSurvivesAKillBeforeClose) {
  MakeTable(base, MixedFields);
  for (int i = 1; i <= 3; ++i) AppendRecord(base, {"R" + std::to_string(i)});
  for (uint16_t cache : {uint16_t(0), uint16_t(2)}) {
    SCOPED_TRACE(cache);
    // The child's table is not closed, so what the parent reads back must have reached the file by
    // the end of WriteCurrent. Result 1 tells a failed open from a finished append.
    const int result = RunInChild([&] {
      TDBF_Data table;
      table.CacheBlock = cache;
      if (!table.Open(base, "rw", 0, true, true)) return 1;
      table.Append(true);
      table.SetFieldByIndex(0, Variant("KEPT"));
      table.WriteCurrent(true, false);
      return 0;  // _exit: no Close, as when killed
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(ReadColumn(base, 0).back(), "KEPT      ");
  }
  // Three records and one for each cache setting. The last record alone would not prove the second
  // append, since the first left KEPT there too.
  EXPECT_EQ(ReadColumn(base, 0).size(), 5u);
}

// The record is stored when its log line fails: the error says so, so that the
// append is not repeated (which would store it twice).
TEST_F(TRecordOpsTest, AppendWhoseLogLineFailsReportsTheRecordAsStored) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  MakeTable(base, MixedFields);
  for (int i = 1; i <= 3; ++i) AppendRecord(base, {"R" + std::to_string(i)});
  // Writes to /dev/full fail for want of space, so the log fails while the data file can still be
  // written. The link is made after the setup appends, which thus do not meet it.
  std::filesystem::create_symlink("/dev/full", base + ".log");
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.Append(true);
    table.SetFieldByIndex(0, Variant("FOUR"));
    try {
      // Stores record 4, then fails on its log line. An error of another type is not caught here
      // and fails the test.
      table.WriteCurrent(true, false);
      ADD_FAILURE() << "the log failure was not reported";
    } catch (const ELogAfterWriteError& error) {
      EXPECT_EQ(error.Record(), 4u);
      EXPECT_NE(std::string(error.what()).find("record 4 is stored"), std::string::npos) << error.what();
    }
    table.Close();
  }
  // Four, not three or five: the record was stored, and once.
  EXPECT_EQ(ReadColumn(base, 0).size(), 4u);
}

}  // namespace
