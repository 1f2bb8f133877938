// The model of an open table: what it reports of the table's fields, the record behind
// each shown row, and the checked write of a record against what was loaded.
#include "model/TableSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// Each test opens a session on a small table written to a fresh directory and checks what the
// session reports or writes. Field indices count from 0, while rows and records count from 1, with
// row 0 as the header and record 0 as no record. The later tests rewrite or remove the file
// beneath a loaded session, so the state in memory and the bytes on disk are checked separately.
const std::vector<TFieldDef> Fields = {{"NAME", 'C', 6},
                                       {"MEMOTEXT", 'C', 8},
                                       {"NOTES", 'M', 10},
                                       {"SUM", 'N', 7, 2},
                                       {"CNT", 'N', 3}};

// A record of Fields: the mark, NAME, MEMOTEXT, no memo block, SUM and CNT.
std::string Record(char mark, const std::string& name, const std::string& sum,
                   const std::string& count) {
  // Text longer than its width would wrap the unsigned subtraction, so callers must keep NAME
  // within 6 characters, SUM within 7 and CNT within 3.
  const auto left = [](std::string text, std::size_t width) {
    return text.append(width - text.size(), ' ');
  };
  const auto right = [](const std::string& text, std::size_t width) {
    return std::string(width - text.size(), ' ') + text;
  };
  // The widths must add up to those in Fields: 1 + 6 + 8 + 10 + 7 + 3 = 35 bytes, or the later
  // fields and records would shift.
  return mark + left(name, 6) + left("text", 8) + std::string(10, ' ') + right(sum, 7) +
         right(count, 3);
}

// Three records; the second is marked deleted.
std::string ThreeRecords() {
  return TableImage(0x83, Fields,
                    {Record(' ', "alpha", "1.50", "1"), Record('*', "beta", "2.00", "2"),
                     Record(' ', "gamma", "3.25", "3")});
}

class TTableSessionTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so a test may overwrite or delete these files
  // without touching the others.
  void SetUp() override {
    base_ = dir_.Path("people");
    WriteFileBytes(base_ + ".dbf", ThreeRecords());
    WriteFileBytes(base_ + ".dbt", FreshMemoFile());
  }

  TTempDir dir_;
  std::string base_;
};

TEST_F(TTableSessionTest, ReportsTheFieldsAsTheEngineReadsThem) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  ASSERT_EQ(session.FieldCount(), 5);
  EXPECT_EQ(session.Field(1).Name, "MEMOTEXT");
  EXPECT_EQ(session.Field(3).Length, 7);
  // Whether a field is a memo and its numeric rule follow its type, never its name.
  const struct {
    int Field;
    bool Memo;
    int Decimals;
  } cases[] = {{0, false, -1}, {1, false, -1},  {2, true, -1}, {3, false, 2},
               {4, false, 0},  {-1, false, -1}, {5, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    EXPECT_EQ(session.IsMemoField(c.Field), c.Memo);
    EXPECT_EQ(session.NumericDecimals(c.Field), c.Decimals);
  }
  // Two columns come before the fields, so field f stands in column f + 2: SUM, field 3, gives the
  // 2 at index 5.
  EXPECT_EQ(session.ColumnDecimals(), (std::vector<int>{-1, -1, -1, -1, -1, 2, 0}));
}

TEST_F(TTableSessionTest, ShownRowsStandForTheirRecordsAndNothingOutside) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  EXPECT_EQ(session.ShownRows(), 3);
  // Row 4 is one past the last record and, like the header and row -1, stands for no record.
  const std::pair<int, uint32_t> rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
  for (const auto& [row, record] : rows) EXPECT_EQ(session.RecordOfRow(row), record) << row;
  std::string scratch;
  // The column comes first, then the row. Column 0 shows the record number, column 2 the NAME with
  // its padding, and column 5 the SUM with a decimal comma.
  EXPECT_EQ(session.CellText(0, 3, scratch), "3");
  EXPECT_EQ(session.CellText(2, 1, scratch), "alpha ");
  EXPECT_EQ(session.CellText(5, 2, scratch), "2,00");
  EXPECT_EQ(session.CellText(2, 4, scratch), "");
  EXPECT_FALSE(session.IsMarkedDeleted(1));
  EXPECT_TRUE(session.IsMarkedDeleted(2));
  EXPECT_FALSE(session.IsMarkedDeleted(4));
}

TEST_F(TTableSessionTest, FailedLoadKeepsWhatWasLoaded) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  std::filesystem::remove(base_ + ".dbf");
  bool called = false;
  // The callback must not run when the load fails, and the earlier rows and fields must stay
  // usable.
  EXPECT_FALSE(session.Load(0, [&] { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(session.ShownRows(), 3);
  EXPECT_EQ(session.FieldCount(), 5);
}

TEST_F(TTableSessionTest, TableWithoutRecordsShowsNoRecordRow) {
  WriteFileBytes(base_ + ".dbf", TableImage(0x83, Fields, {}));
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  EXPECT_TRUE(session.NoRecords());
  EXPECT_EQ(session.Rows(), nullptr);
  EXPECT_EQ(session.RecordOfRow(1), 0u);
  // Starts as true so that the check below proves the call itself sets it to false.
  bool appended = true;
  // With nothing to duplicate the result is still Written, so only the flag tells that no record
  // was added.
  EXPECT_EQ(session.DuplicateRecord(1, appended), TWriteResult::Written);
  EXPECT_FALSE(appended);
  EXPECT_EQ(session.ChangeRecord(1, [](TDBF_Data&) {}), TWriteResult::NoRecord);
}

TEST_F(TTableSessionTest, WritesOnlyARecordThatStillHoldsWhatWasLoaded) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  EXPECT_EQ(session.ChangeRecord(2, [](TDBF_Data& db) { db.SetDeleted(false); }),
            TWriteResult::Written);
  // The loaded row holds what was written, as a reload would show it.
  EXPECT_FALSE(session.IsMarkedDeleted(2));
  // Byte 0 of a record is its deletion mark; a blank there shows that the change reached the file.
  EXPECT_EQ(RecordBytes(ReadFileBytes(base_ + ".dbf"), 2)[0], ' ');

  // Another program changes record 3 and shortens the table behind the session.
  WriteFileBytes(base_ + ".dbf",
                 TableImage(0x83, Fields,
                            {Record(' ', "alpha", "1.50", "1"), Record(' ', "beta", "2.00", "2"),
                             Record(' ', "GAMMA", "3.25", "3")}));
  // Taken after the outside change, to prove that the refused write leaves every byte as it was.
  const std::string changed = ReadFileBytes(base_ + ".dbf");
  // The session still holds "gamma" while the file has "GAMMA", so the write is refused.
  EXPECT_EQ(session.ChangeRecord(3, [](TDBF_Data& db) { db.SetDeleted(true); }),
            TWriteResult::Changed);
  EXPECT_EQ(ReadFileBytes(base_ + ".dbf"), changed);
  // Only record 1 is left in the file, so record 2, though still loaded, can no longer be written.
  WriteFileBytes(base_ + ".dbf", TableImage(0x83, Fields, {Record(' ', "alpha", "1.50", "1")}));
  EXPECT_EQ(session.ChangeRecord(2, [](TDBF_Data& db) { db.SetDeleted(true); }),
            TWriteResult::NoRecord);
}

TEST_F(TTableSessionTest, ChosenCodePageLastsThroughLoads) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  EXPECT_FALSE(session.CodePageChosen());
  EXPECT_EQ(session.CodePage(), TableCodePage866);
  // The choice must outlast the next load, which would otherwise bring back the 866 reported
  // before it.
  session.ChooseCodePage(TableCodePage1251);
  ASSERT_TRUE(session.Load(1));
  EXPECT_TRUE(session.CodePageChosen());
  EXPECT_EQ(session.CodePage(), TableCodePage1251);
}

}  // namespace
