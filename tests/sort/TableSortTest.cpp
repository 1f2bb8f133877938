// Sorting whole tables: Load, Sort and WriteBack on table files written byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"
#include "ui/dialogs/BufSort.h"

namespace {

// The fields of these tests' tables, in the shared builder's terms.
using TFieldLayout = TFieldDef;

// A memo file in the plain layout: block 0 the header, text i in block i + 1.
std::string MemoImage(const std::vector<std::string>& texts) {
  std::string blocks;
  for (const std::string& text : texts) {
    std::string block = text + "\x1A\x1A";
    block.resize(512, '\0');
    blocks += block;
  }
  return MemoFileWith(uint32_t(texts.size() + 1), blocks);
}

std::string Padded(const std::string& text, size_t width, bool right = false) {
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

class TableSort : public ::testing::Test {
protected:
  std::string Base() const { return dir_.Path("t"); }
  std::string Data() const { return Base() + ".dbf"; }
  // A text-format table dated 1 January 2000 (0x83 with a memo field): records are the
  // deletion mark followed by the field bytes; the fields' lengths must add up.
  void Write(const std::vector<TFieldLayout>& fields, const std::vector<std::string>& records) {
    const bool memo = std::any_of(fields.begin(), fields.end(), [](const TFieldLayout& f) { return f.Type == 'M'; });
    for (const std::string& record : records)
      EXPECT_EQ(record.size(), RecordWidth(fields, false) + 1) << "record " << record;
    WriteFileBytes(Data(), TableImage(memo ? 0x83 : 0x03, fields, records, 0, 1, 1));
  }
  // The records of the data file as they stand, from the header's sizes.
  std::vector<std::string> Records() const {
    const std::string bytes = ReadFileBytes(Data());
    std::vector<std::string> records;
    for (uint32_t n = 1; n <= RecordCountOf(bytes); ++n) records.push_back(RecordBytes(bytes, n));
    return records;
  }
  void SortTable(bool descending, const std::string& f1, const std::string& f2 = "",
                 const std::string& f3 = "", const std::string& f4 = "") {
    sort_.Load(Base(), f1, f2, f3, f4);
    sort_.Sort(descending, nullptr);
    sort_.WriteBack(Base());
  }

  TTempDir dir_;
  CBufSort sort_;
};

const std::vector<TFieldLayout> kNameAndNumber = {{"NAME", 'C', 6}, {"NUM", 'N', 4}};

std::string NameAndNumber(const std::string& name, const std::string& number, char mark = ' ') {
  return mark + Padded(name, 6) + Padded(number, 4, true);
}

TEST_F(TableSort, NumbersSortAsTheirTexts) {
  const std::vector<std::string> records = {NameAndNumber("nine", "9"), NameAndNumber("ten", "10"),
                                            NameAndNumber("hund", "100")};
  Write(kNameAndNumber, records);
  SortTable(false, "NUM");
  EXPECT_EQ(Records(), (std::vector<std::string>{records[1], records[2], records[0]}));
}

TEST_F(TableSort, UpperCaseLatinSortsBeforeLowerCase) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("B", "2"),
                                            NameAndNumber("a", "3"), NameAndNumber("A", "4")};
  Write(kNameAndNumber, records);
  SortTable(false, "NAME");
  EXPECT_EQ(Records(), (std::vector<std::string>{records[3], records[1], records[2], records[0]}));
  SortTable(true, "NAME");
  EXPECT_EQ(Records(), (std::vector<std::string>{records[0], records[2], records[1], records[3]}));
}

TEST_F(TableSort, DeletionMarkMovesWithItsRecord) {
  const std::vector<std::string> records = {NameAndNumber("c", "1", '*'), NameAndNumber("a", "2"),
                                            NameAndNumber("b", "3", '*')};
  Write(kNameAndNumber, records);
  SortTable(false, "NAME");
  EXPECT_EQ(Records(), (std::vector<std::string>{records[1], records[2], records[0]}));
}

TEST_F(TableSort, EqualKeysEndInTheOrderOfTheExchangePass) {
  // Keys 1, 0, 1, 0, 1 for records A to E end as B, D, C, A, E.
  std::vector<std::string> records;
  for (const char* name : {"A", "B", "C", "D", "E"}) records.push_back(NameAndNumber(name, ""));
  for (size_t k : {0u, 2u, 4u}) records[k] = NameAndNumber(records[k].substr(1, 1), "1");
  for (size_t k : {1u, 3u}) records[k] = NameAndNumber(records[k].substr(1, 1), "0");
  Write(kNameAndNumber, records);
  SortTable(false, "NUM");
  EXPECT_EQ(Records(), (std::vector<std::string>{records[1], records[3], records[2], records[0], records[4]}));
}

TEST_F(TableSort, SecondKeyOrdersWithinEqualFirstKeys) {
  const std::vector<std::string> records = {NameAndNumber("x", "2"), NameAndNumber("y", "1"),
                                            NameAndNumber("x", "1"), NameAndNumber("w", "3")};
  Write(kNameAndNumber, records);
  // The empty choices are skipped: NUM acts as the second key.
  sort_.Load(Base(), "", "NAME", "", "NUM");
  EXPECT_EQ(sort_.KeyFields, (std::array<std::string, 4>{"NAME", "NUM", "", ""}));
  ASSERT_EQ(sort_.Count, 4u);
  EXPECT_EQ(sort_.Buf[0].Keys[0], "x     ");
  EXPECT_EQ(sort_.Buf[0].Keys[1], "2");
  EXPECT_EQ(sort_.Buf[0].Key, "x     2");
  sort_.Sort(false, nullptr);
  sort_.WriteBack(Base());
  EXPECT_EQ(Records(), (std::vector<std::string>{records[3], records[2], records[0], records[1]}));
}

TEST_F(TableSort, SameFieldTwiceGivesTheOrderOfThatFieldAlone) {
  const std::vector<std::string> records = {NameAndNumber("pear", "1"), NameAndNumber("apple", "2"),
                                            NameAndNumber("pear", "3"), NameAndNumber("fig", "4"),
                                            NameAndNumber("apple", "5")};
  Write(kNameAndNumber, records);
  SortTable(false, "NAME");
  const std::vector<std::string> once = Records();
  Write(kNameAndNumber, records);
  SortTable(false, "NAME", "NAME");
  EXPECT_EQ(Records(), once);
  EXPECT_EQ(sort_.Buf[0].Key, sort_.Buf[0].Keys[0] + sort_.Buf[0].Keys[0]);
}

TEST_F(TableSort, LoadCopiesEveryRecordWithItsMark) {
  const std::vector<std::string> records = {NameAndNumber("one", "1", '*'), NameAndNumber("two", "2")};
  Write(kNameAndNumber, records);
  sort_.Load(Base(), "NAME", "", "", "");
  ASSERT_EQ(sort_.Count, 2u);
  // The record buffer is one byte longer than the record.
  for (size_t k = 0; k < 2; ++k) {
    const ar_buf& rec = sort_.Buf[k].Rec;
    ASSERT_EQ(rec.size(), records[k].size() + 1);
    EXPECT_EQ(std::string(rec.begin(), rec.end() - 1), records[k]);
  }
}

TEST_F(TableSort, UnknownFieldGivesAnEmptyKeyPart) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("a", "2")};
  Write(kNameAndNumber, records);
  sort_.Load(Base(), "NOSUCH", "NAME", "", "");
  ASSERT_EQ(sort_.Count, 2u);
  EXPECT_EQ(sort_.Buf[0].Keys[0], "");
  EXPECT_EQ(sort_.Buf[0].Key, "b     ");
}

TEST_F(TableSort, MemoBlockNumbersMoveWithTheirRecords) {
  const std::vector<TFieldLayout> fields = {{"NAME", 'C', 5}, {"NOTE", 'M', 10}};
  std::vector<std::string> records;
  const std::vector<std::string> names = {"cc", "aa", "bb"};
  for (size_t k = 0; k < names.size(); ++k) {
    records.push_back(" " + Padded(names[k], 5) + Padded(std::to_string(k + 1), 10, true));
  }
  Write(fields, records);
  WriteFileBytes(Base() + ".dbt", MemoImage({"text of cc", "text of aa", "text of bb"}));
  const std::string memoBefore = ReadFileBytes(Base() + ".dbt");
  SortTable(false, "NAME");
  EXPECT_EQ(Records(), (std::vector<std::string>{records[1], records[2], records[0]}));
  EXPECT_EQ(ReadFileBytes(Base() + ".dbt"), memoBefore);

  TDBF_Data table(Base(), "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  std::vector<std::string> shown;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    Variant name, note;
    table.GetFieldByName("NAME", name);
    table.GetFieldByName("NOTE", note);
    shown.push_back(VariantToText(name) + "|" + VariantToText(note));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"aa   |text of aa", "bb   |text of bb", "cc   |text of cc"}));
}

TEST_F(TableSort, NoKeyFieldsRewriteTheRecordsUnchangedAndStampTheDate) {
  const std::vector<std::string> records = {NameAndNumber("b", "2", '*'), NameAndNumber("a", "1"),
                                            NameAndNumber("c", "3")};
  Write(kNameAndNumber, records);
  const std::string before = ReadFileBytes(Data());
  TClockGuard clock([] {
    TDateParts parts;
    parts.Year = 2024, parts.Month = 3, parts.Day = 14, parts.Hour = 10;
    return parts;
  });
  SortTable(false, "", "", "", "");
  const std::string after = ReadFileBytes(Data());
  EXPECT_EQ(Records(), records);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(1, 3), std::string("\x18\x03\x0E", 3));
  EXPECT_EQ(after.substr(4), before.substr(4));
}

TEST_F(TableSort, TableWithoutRecordsIsLeftUntouched) {
  Write(kNameAndNumber, {});
  const std::string before = ReadFileBytes(Data());
  SortTable(true, "NAME");
  EXPECT_EQ(sort_.Count, 0u);
  EXPECT_EQ(ReadFileBytes(Data()), before);
}

TEST_F(TableSort, MissingTableLoadsNothing) {
  sort_.Load(Base(), "NAME", "", "", "");
  EXPECT_EQ(sort_.Count, 0u);
  EXPECT_TRUE(sort_.Buf.empty());
  EXPECT_EQ(sort_.KeyFields[0], "NAME");
  sort_.Clear();
  EXPECT_EQ(sort_.KeyFields[0], "");
}

TEST_F(TableSort, TableHeldOpenElsewhereIsLeftAsItWas) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("a", "2")};
  Write(kNameAndNumber, records);
  sort_.Load(Base(), "NAME", "", "", "");
  sort_.Sort(false, nullptr);
  const std::string before = ReadFileBytes(Data());
  {
    TDBF_Data holder(Base(), "r", 0, true, true);
    ASSERT_TRUE(holder.IsOpen());
    sort_.WriteBack(Base());
  }
  EXPECT_EQ(ReadFileBytes(Data()), before);
}

TEST_F(TableSort, TableChangedSinceLoadIsNotOverwritten) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("a", "2")};
  Write(kNameAndNumber, records);
  sort_.Load(Base(), "NAME", "", "", "");
  sort_.Sort(false, nullptr);
  // Another program appended a record meanwhile: writing two entries back would
  // leave the table with a record twice and without another.
  const std::vector<std::string> grown = {records[0], records[1], NameAndNumber("c", "3")};
  Write(kNameAndNumber, grown);
  const std::string before = ReadFileBytes(Data());
  sort_.WriteBack(Base());
  EXPECT_EQ(ReadFileBytes(Data()), before);
}

}  // namespace
