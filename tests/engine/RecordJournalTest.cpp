// The write of several records in place, all or none: the journal's bytes, the open
// that completes an interrupted write, and what it leaves alone.
#include "engine/RecordJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

const std::vector<TFieldDef> Fields = {{"NAME", 'C', 5}};

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string Table(const std::vector<std::string>& names) {
  std::vector<std::string> records;
  for (const std::string& name : names) records.push_back(" " + name);
  return TableImage(0x03, Fields, records);
}

TEST(RecordJournalTest, JournalPathLiesBesideTheDataFile) {
  EXPECT_EQ(RecordJournalOf("/d/t.dbf"), "/d/t_tmp.journal");
  EXPECT_EQ(RecordJournalOf("/d/DATA.DBF"), "/d/DATA_tmp.journal");
  EXPECT_EQ(RecordJournalOf("/d.x/t"), "/d.x/t_tmp.journal");
}

TEST(RecordJournalTest, ParseTellsCompleteTornAndForeignJournals) {
  const std::vector<TJournalRecord> records = {{2, Bytes(" bbbbb"), Bytes(" BBBBB")},
                                               {3, Bytes(" ccccc"), Bytes(" CCCCC")}};
  const std::string whole = RecordJournalBytes(33 + 32, 6, records);
  uint16_t headerSize = 0, recordSize = 0;
  std::vector<TJournalRecord> read;
  ASSERT_EQ(ParseRecordJournal(whole, headerSize, recordSize, read), TJournalKind::Complete);
  EXPECT_EQ(headerSize, 65);
  EXPECT_EQ(recordSize, 6);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].Number, 3u);
  EXPECT_EQ(read[1].Before, Bytes(" ccccc"));
  EXPECT_EQ(read[1].After, Bytes(" CCCCC"));

  // Every length a kill or a power loss can cut the journal to is torn: its records
  // were not written yet.
  for (size_t length = 0; length < whole.size(); ++length)
    EXPECT_EQ(ParseRecordJournal(whole.substr(0, length), headerSize, recordSize, read), TJournalKind::Torn)
        << length;
  struct TCase {
    const char* Name;
    std::string Bytes;
    TJournalKind Kind;
  };
  std::string flipped = whole;
  flipped[whole.size() / 2] ^= 0x20;
  std::string zerosAtEnd = whole;
  std::fill(zerosAtEnd.begin() + 40, zerosAtEnd.end(), '\0');
  const TCase cases[] = {
      {"zero bytes of its size", std::string(whole.size(), '\0'), TJournalKind::Torn},
      {"a byte changed", flipped, TJournalKind::Torn},
      {"later bytes lost", zerosAtEnd, TJournalKind::Torn},
      {"a byte more", whole + "x", TJournalKind::Foreign},
      {"another title", "some other file\n" + whole.substr(16), TJournalKind::Foreign},
      {"a short other text", "hello", TJournalKind::Foreign},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ParseRecordJournal(c.Bytes, headerSize, recordSize, read), c.Kind) << c.Name;
}

class TRecordJournalOpenTest : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = dir_.Path("t");
    WriteFileBytes(base_ + ".dbf", Table({"aaaaa", "bbbbb", "ccccc"}));
  }
  std::string Journal() const { return base_ + "_tmp.journal"; }
  std::string Record(uint32_t n) const { return RecordBytes(ReadFileBytes(base_ + ".dbf"), n); }

  TTempDir dir_;
  std::string base_;
};

// A write killed after its journal: each record still holding its old bytes gets its
// new ones at the next open, also one for reading; one that another program changed
// since stays as that program wrote it.
TEST_F(TRecordJournalOpenTest, OpenCompletesAnInterruptedWrite) {
  const uint16_t headerSize = Word16At(ReadFileBytes(base_ + ".dbf"), 8);
  WriteFileBytes(base_ + ".dbf", Table({"aaaaa", "BBBBB", "xxxxx"}));  // record 2 written, 3 by another
  WriteFileBytes(Journal(), RecordJournalBytes(headerSize, 6,
                                               {{1, Bytes(" aaaaa"), Bytes(" AAAAA")},
                                                {2, Bytes(" bbbbb"), Bytes(" BBBBB")},
                                                {3, Bytes(" ccccc"), Bytes(" CCCCC")}}));
  TDBF_Data table;
  ASSERT_TRUE(table.Open(base_, "r", 0, true, true));
  EXPECT_TRUE(table.LeftAloneMarker().empty()) << table.LeftAloneMarker();
  table.GoToRecord(1);
  Variant name;
  table.GetFieldByIndex(0, name);
  EXPECT_EQ(name.StringValue(), "AAAAA");
  table.Close();
  EXPECT_EQ(Record(1), " AAAAA");
  EXPECT_EQ(Record(2), " BBBBB");
  EXPECT_EQ(Record(3), " xxxxx");
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

// A journal cut short was written before any record: it goes, the records stay.
TEST_F(TRecordJournalOpenTest, OpenRemovesATornJournalAndKeepsTheRecords) {
  const std::string bytes = Table({"aaaaa", "bbbbb", "ccccc"});
  const std::string whole = RecordJournalBytes(Word16At(bytes, 8), 6, {{1, Bytes(" aaaaa"), Bytes(" AAAAA")}});
  WriteFileBytes(Journal(), whole.substr(0, whole.size() - 1));
  TDBF_Data table;
  ASSERT_TRUE(table.Open(base_, "rw", 0, true, true));
  table.Close();
  EXPECT_EQ(Record(1), " aaaaa");
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

// A file under the journal's name that this program did not write, or one written for
// another layout or for records the table does not hold, is never acted on: the open
// says so, and a later write of several records refuses rather than overwrite it.
TEST_F(TRecordJournalOpenTest, JournalThatIsNotTheTablesOwnIsLeftAlone) {
  const uint16_t headerSize = Word16At(ReadFileBytes(base_ + ".dbf"), 8);
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  const TCase cases[] = {
      {"another program's file", "not a journal at all\n"},
      {"another record size", RecordJournalBytes(headerSize, 7, {{1, Bytes(" aaaaa "), Bytes(" AAAAA ")}})},
      {"a record behind the table", RecordJournalBytes(headerSize, 6, {{4, Bytes(" aaaaa"), Bytes(" AAAAA")}})},
      {"a record named twice", RecordJournalBytes(headerSize, 6,
                                                  {{1, Bytes(" aaaaa"), Bytes(" AAAAA")},
                                                   {1, Bytes(" aaaaa"), Bytes(" ZZZZZ")}})},
      {"larger than a journal of three records", std::string(RecordJournalSizeLimit(3, 6) + 1, 'j')},
  };
  for (const TCase& c : cases) {
    WriteFileBytes(Journal(), c.Bytes);
    const std::string before = ReadFileBytes(base_ + ".dbf");
    TDBF_Data table;
    ASSERT_TRUE(table.Open(base_, "rw", 0, true, true)) << c.Name;
    EXPECT_NE(table.LeftAloneMarker().find("record journal " + Journal() + " left alone"), std::string::npos)
        << c.Name << ": " << table.LeftAloneMarker();
    EXPECT_EQ(ReadFileBytes(Journal()), c.Bytes) << c.Name;
    EXPECT_THROW(table.WriteRecordsTogether({{1, Bytes(" aaaaa"), Bytes(" AAAAA")},
                                             {2, Bytes(" bbbbb"), Bytes(" BBBBB")}},
                                            ""),
                 EInOutError)
        << c.Name;
    table.Close();
    EXPECT_EQ(Record(1), " aaaaa") << c.Name;
    EXPECT_EQ(ReadFileBytes(Journal()), c.Bytes) << c.Name;
    std::filesystem::remove(Journal());
    WriteFileBytes(base_ + ".dbf", before);
  }
}

// Any byte of a whole journal changed: the open never acts on it, and every record
// keeps its old bytes.
TEST_F(TRecordJournalOpenTest, JournalWithAnyByteChangedLeavesTheRecordsOld) {
  const std::string table = ReadFileBytes(base_ + ".dbf");
  const std::string whole = RecordJournalBytes(Word16At(table, 8), 6,
                                               {{1, Bytes(" aaaaa"), Bytes(" AAAAA")}, {3, Bytes(" ccccc"), Bytes(" CCCCC")}});
  for (size_t at = 0; at < whole.size(); ++at) {
    std::string changed = whole;
    changed[at] = char(changed[at] ^ 0x41);
    WriteFileBytes(Journal(), changed);
    TDBF_Data opened;
    ASSERT_TRUE(opened.Open(base_, "r", 0, true, true)) << at;
    opened.Close();
    EXPECT_EQ(ReadFileBytes(base_ + ".dbf"), table) << at;
    std::filesystem::remove(Journal());
  }
}

TEST_F(TRecordJournalOpenTest, WriteStoresEveryRecordAndLeavesNoJournal) {
  TDBF_Data table;
  ASSERT_TRUE(table.Open(base_, "rw", 0, true, true));
  table.WriteRecordsTogether({{3, Bytes(" ccccc"), Bytes(" CCCCC")}, {1, Bytes(" aaaaa"), Bytes(" AAAAA")}}, "");
  table.Close();
  EXPECT_EQ(Record(1), " AAAAA");
  EXPECT_EQ(Record(2), " bbbbb");
  EXPECT_EQ(Record(3), " CCCCC");
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

TEST_F(TRecordJournalOpenTest, WriteRefusesRecordsOutsideTheTableOrGivenTwice) {
  TDBF_Data table;
  ASSERT_TRUE(table.Open(base_, "rw", 0, true, true));
  const std::string before = ReadFileBytes(base_ + ".dbf");
  EXPECT_THROW(table.WriteRecordsTogether({{4, Bytes(" ddddd"), Bytes(" DDDDD")}}, ""), EInOutError);
  EXPECT_THROW(table.WriteRecordsTogether({{1, Bytes(" aaaaa"), Bytes(" AAAA")}}, ""), EInOutError);
  EXPECT_THROW(table.WriteRecordsTogether({{1, Bytes(" aaaaa"), Bytes(" AAAAA")}, {1, Bytes(" aaaaa"), Bytes(" ZZZZZ")}},
                                          ""),
               EInOutError);
  table.Close();
  EXPECT_EQ(RecordBytes(ReadFileBytes(base_ + ".dbf"), 1), RecordBytes(before, 1));
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

// A storage error on the second record's write: the error says the next open completes
// the records, and it does.
TEST_F(TRecordJournalOpenTest, ErrorBetweenTwoRecordsIsCompletedByTheNextOpen) {
  {
    TFailingFileClass failing(*FileClass);
    TFileClassGuard guard(failing);
    TDBF_Data table;
    ASSERT_TRUE(table.Open(base_, "rw", 0, true, true));
    failing.AddRule({TFileCall::Write, 2, ".dbf", true, false, EIO});
    try {
      table.WriteRecordsTogether({{1, Bytes(" aaaaa"), Bytes(" AAAAA")}, {2, Bytes(" bbbbb"), Bytes(" BBBBB")}}, "");
      ADD_FAILURE() << "the write did not fail";
    } catch (const EInOutError& error) {
      EXPECT_NE(error.Operation().find("the next open of the table completes the records"), std::string::npos)
          << error.Operation();
    }
    table.ReleaseFiles();
  }
  EXPECT_TRUE(std::filesystem::exists(Journal()));
  EXPECT_EQ(Record(2), " bbbbb");
  TDBF_Data table;
  ASSERT_TRUE(table.Open(base_, "r", 0, true, true));
  table.Close();
  EXPECT_EQ(Record(1), " AAAAA");
  EXPECT_EQ(Record(2), " BBBBB");
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

}  // namespace
