// Sorting whole tables: Load, Sort and WriteBack on table files written byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"
#include "operations/BufSort.h"
#include "operations/SortKeyCodec.h"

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
  // The names of the files in the test's folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Base()).parent_path()))
      names.push_back(entry.path().filename().string());
    return names;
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

// The text order put 10 and 100 before 9.
TEST_F(TableSort, NumbersSortByValueNotByText) {
  const std::vector<std::string> records = {NameAndNumber("nine", "9"), NameAndNumber("ten", "10"),
                                            NameAndNumber("hund", "100")};
  Write(kNameAndNumber, records);
  SortTable(false, "NUM");
  EXPECT_EQ(Records(), records);
  SortTable(true, "NUM");
  EXPECT_EQ(Records(), (std::vector<std::string>{records[2], records[1], records[0]}));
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
  // The text up to the longest one of the field: the blanks behind it are the
  // same in every record.
  EXPECT_EQ(sort_.Keys(0, 0), "x");
  EXPECT_GT(sort_.Keys(0, 1), sort_.Keys(1, 1));  // 2 after 1
  EXPECT_EQ(sort_.Keys(0, 1).size(), 8u);
  EXPECT_EQ(sort_.Key(0), std::string(sort_.Keys(0, 0)) + std::string(sort_.Keys(0, 1)));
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
  EXPECT_EQ(sort_.Key(0), std::string(sort_.Keys(0, 0)) + std::string(sort_.Keys(0, 0)));
}

TEST_F(TableSort, LoadCopiesEveryRecordWithItsMark) {
  const std::vector<std::string> records = {NameAndNumber("one", "1", '*'), NameAndNumber("two", "2")};
  Write(kNameAndNumber, records);
  sort_.Load(Base(), "NAME", "", "", "");
  ASSERT_EQ(sort_.Count, 2u);
  for (size_t k = 0; k < 2; ++k) {
    const std::span<const uint8_t> rec = sort_.Rec(uint32_t(k));
    EXPECT_EQ(std::string(rec.begin(), rec.end()), records[k]);
  }
}

TEST_F(TableSort, UnknownFieldGivesAnEmptyKeyPart) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("a", "2")};
  Write(kNameAndNumber, records);
  sort_.Load(Base(), "NOSUCH", "NAME", "", "");
  ASSERT_EQ(sort_.Count, 2u);
  EXPECT_EQ(sort_.Keys(0, 0), "");
  EXPECT_EQ(sort_.Key(0), "b");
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

// -1, 0 or 1 by two values that a field read gives: numbers and dates by value, texts
// by their bytes, booleans false first; no value (a blank) first.
int CompareValues(const Variant& a, const Variant& b) {
  const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (a.IsEmpty() || b.IsEmpty()) return sign(!a.IsEmpty(), !b.IsEmpty());
  switch (a.Kind()) {
    case Variant::TKind::String: return CBufSort::Compare(a.StringValue(), b.StringValue());
    case Variant::TKind::Boolean: return sign(a.BooleanValue(), b.BooleanValue());
    case Variant::TKind::Integer: return sign(a.IntegerValue(), b.IntegerValue());
    default: return sign(a.DoubleValue(), b.DoubleValue());
  }
}

// The key parts that Load gives the records (in load order) order every pair of
// records as the values of the named fields do, read record by record from the
// table.
void ExpectKeysOrderAsTheValues(const CBufSort& sort, const std::string& base,
                                const std::vector<std::string>& names) {
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  ASSERT_EQ(sort.Count, table.RecordCount());
  std::vector<std::vector<Variant>> values;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    values.emplace_back();
    for (const std::string& name : names) {
      Variant value;
      table.GetFieldByName(name, value);
      values.back().push_back(value);
    }
  }
  for (uint32_t i = 0; i < sort.Count; ++i)
    for (uint32_t j = 0; j < sort.Count; ++j)
      for (size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(CBufSort::Compare(sort.Keys(i, k), sort.Keys(j, k)), CompareValues(values[i][k], values[j][k]))
            << "records " << i + 1 << " and " << j + 1 << ", part " << k;
}

TEST_F(TableSort, StoredKeysOrderAsTheValuesOfTheirFields) {
  // Stored keys that repeat, that differ in one byte of one field only, that differ
  // in their bytes but not in their values ("1.0", "1", "001.0"), records that
  // differ only outside the key fields (the deletion mark, CITY), and letters of
  // code page 866, which the keys hold converted.
  const std::vector<TFieldLayout> fields = {{"NAME", 'C', 6}, {"NUM", 'N', 5, 1}, {"CITY", 'C', 3}};
  const std::vector<std::string> rows = {
      " ab      1.0abc", " ab        1abc", " ab      1.0xyz", "*ab      1.0abc",
      " ab    001.0abc", " ba      1.0abc", " ab      2.0abc", " ab      1.1abc",
      " ac      1.0abc", " ab     10.0abc", " \x80\x81      1.0abc", " \x80\x82      1.0abc",
      " \x80\x81      1.0abc", " ab      1.0abc", " ab     -3.5abc"};
  Write(fields, rows);
  sort_.Load(Base(), "NUM", "NAME", "", "");
  ExpectKeysOrderAsTheValues(sort_, Base(), {"NUM", "NAME"});
  // The same values made of other bytes are one key: their records keep the order
  // of the exchange pass among themselves, which sorts records 1 and 2 as equal.
  EXPECT_EQ(sort_.Key(0), sort_.Key(1));
  sort_.Load(Base(), "CITY", "", "", "");
  ExpectKeysOrderAsTheValues(sort_, Base(), {"CITY"});
}

// Character keys keep only the bytes that some record's text needs; a text cut short
// by a zero byte orders before the same text with blanks, as its shorter value does.
TEST_F(TableSort, NarrowedTextKeysOrderAsTheWholeTexts) {
  const std::vector<TFieldLayout> fields = {{"NAME", 'C', 8}};
  // No text is longer than 2 but for the zero bytes, so that a key narrowed to 2
  // would make the first two records equal.
  const std::vector<std::string> rows = {" ab      ", std::string(" ab\0\0\0\0\0\0", 9), " a       ",
                                         std::string(" ab\0x    ", 9), " \x80       ", "         ",
                                         " a\x1F      "};
  Write(fields, rows);
  sort_.Load(Base(), "NAME", "", "", "");
  ExpectKeysOrderAsTheValues(sort_, Base(), {"NAME"});
  EXPECT_EQ(sort_.Keys(0, 0).size(), 8u);  // the zero bytes need the whole width
  Write(fields, {" abc     ", " a       ", "         "});
  sort_.Load(Base(), "NAME", "", "", "");
  EXPECT_EQ(sort_.Keys(0, 0), "abc");
  EXPECT_EQ(sort_.Keys(2, 0), "   ");
}

TEST_F(TableSort, MemoKeysOrderAsTheMemoTexts) {
  const std::vector<TFieldLayout> fields = {{"NAME", 'C', 5}, {"NOTE", 'M', 10}};
  const std::vector<std::string> rows = {
      " aa            1", " aa            2", " aa            1", " bb            3",
      " aa            2", " aa             "};
  Write(fields, rows);
  WriteFileBytes(Base() + ".dbt", MemoImage({"second", "first", "third"}));
  sort_.Load(Base(), "NOTE", "NAME", "", "");
  // The blank memo reads as its stored blanks, which sort as an empty text.
  EXPECT_EQ(sort_.Keys(5, 0), std::string(TSortKeyCodec::MemoKeyBytes, '\0'));
  ExpectKeysOrderAsTheValues(sort_, Base(), {"NOTE", "NAME"});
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
  EXPECT_EQ(sort_.Entries.Count(), 0u);
  EXPECT_EQ(sort_.KeyFields[0], "NAME");
  sort_.Clear();
  EXPECT_EQ(sort_.KeyFields[0], "");
}

// A table held by another user cannot be written: it is left as it was, and the
// write-back says so rather than passing for a finished sort.
TEST_F(TableSort, TableHeldOpenElsewhereIsLeftAsItWasWithAnError) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("a", "2")};
  Write(kNameAndNumber, records);
  sort_.Load(Base(), "NAME", "", "", "");
  sort_.Sort(false, nullptr);
  const std::string before = ReadFileBytes(Data());
  {
    TDBF_Data holder(Base(), "r", 0, true, true);
    ASSERT_TRUE(holder.IsOpen());
    EXPECT_THROW(sort_.WriteBack(Base()), EInOutError);
  }
  EXPECT_EQ(ReadFileBytes(Data()), before);
}

// The open of Load or of WriteBack fails (the read of the header behind it, or the
// single open attempt of the write-back): the sort raises instead of loading nothing or writing nothing as if
// it had sorted, and the table is left as it was.
TEST_F(TableSort, FailedOpenOfLoadOrWriteBackRaises) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("a", "2")};
  const struct {
    bool inWriteBack;
    TFileCall call;
  } cases[] = {{false, TFileCall::Read}, {true, TFileCall::Open}, {true, TFileCall::Read}};
  TFailingFileClass failing(PosixFileClass());
  for (const auto& c : cases) {
    const std::string step = std::string(c.inWriteBack ? "write-back" : "load") + " call kind " +
                             std::to_string(int(c.call));
    Write(kNameAndNumber, records);
    const std::string before = ReadFileBytes(Data());
    if (c.inWriteBack) {
      sort_.Load(Base(), "NAME", "", "", "");
      sort_.Sort(false, nullptr);
    }
    failing.Reset();
    failing.FailNth(c.call, 1);
    {
      TFileClassGuard guard(failing);
      if (c.inWriteBack) {
        EXPECT_THROW(sort_.WriteBack(Base()), EInOutError) << step;
      } else {
        EXPECT_THROW(sort_.Load(Base(), "NAME", "", "", ""), EInOutError) << step;
      }
    }
    EXPECT_EQ(ReadFileBytes(Data()), before) << step;
  }
}

// Another program changed the table between Load and WriteBack: writing the sorted
// entries would undo its change (or, with a record more, leave a record twice and
// lose another). The write-back refuses with an error and writes nothing.
TEST_F(TableSort, TableChangedSinceLoadIsRefusedAndNotOverwritten) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("a", "2"),
                                            NameAndNumber("c", "3")};
  const struct {
    const char* change;
    std::vector<std::string> table;
  } cases[] = {
      {"a record appended", {records[0], records[1], records[2], NameAndNumber("d", "4")}},
      {"a record removed", {records[0], records[1]}},
      {"one byte of a record edited", {records[0], NameAndNumber("a", "7"), records[2]}},
      {"a deletion mark set", {records[0], records[1], NameAndNumber("c", "3", '*')}},
  };
  for (const auto& c : cases) {
    Write(kNameAndNumber, records);
    sort_.Load(Base(), "NAME", "", "", "");
    sort_.Sort(false, nullptr);
    Write(kNameAndNumber, c.table);
    const std::string before = ReadFileBytes(Data());
    EXPECT_THROW(sort_.WriteBack(Base()), EInOutError) << c.change;
    EXPECT_EQ(ReadFileBytes(Data()), before) << c.change;
    EXPECT_EQ(Files(), std::vector<std::string>{"t.dbf"}) << c.change;
  }
}

// The sorted copy takes the table's place as the table was: its mode, the link it
// is reached through (the file the link leads to is sorted) and every header byte
// but the date, the language-driver byte 29 among them.
TEST_F(TableSort, WriteBackKeepsModeLinkAndHeaderBytes) {
  const std::vector<std::string> records = {NameAndNumber("b", "1"), NameAndNumber("a", "2")};
  std::string image = TableImage(TextFormatVersion, kNameAndNumber, records, 0, 1, 1);
  image[29] = char(0x65);
  const std::string target = dir_.Path("real.dbf");
  WriteFileBytes(target, image);
  std::filesystem::permissions(target, std::filesystem::perms(0660));
  std::filesystem::create_symlink(target, Data());
  SortTable(false, "NAME");
  EXPECT_TRUE(std::filesystem::is_symlink(Data()));
  EXPECT_EQ(Records(), (std::vector<std::string>{records[1], records[0]}));
  const std::string after = ReadFileBytes(target);
  EXPECT_EQ(after.substr(4, 28), image.substr(4, 28));
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0660));
}

// Every create, open, write, flush and rename of the write-back fails in turn (a
// full disk, an I/O error): the table is then, also after its next open, either
// the old one or the sorted one, byte for byte, and nothing is left beside it. A
// table left as it was comes with an error (also when it could not be opened at
// all): the write-back never claims a sort it did not make.
TEST_F(TableSort, FailedWriteBackStepLeavesTheOldOrTheSortedTable) {
  std::vector<std::string> records;
  for (int k = 0; k < 40; ++k)
    records.push_back(NameAndNumber(std::string(1, char('a' + (k * 7) % 26)), std::to_string(k)));
  Write(kNameAndNumber, records);
  const std::string before = ReadFileBytes(Data());
  TFailingFileClass failing(PosixFileClass());
  const std::vector<TFileCall> kinds = {TFileCall::Open, TFileCall::CreateNew, TFileCall::Write,
                                        TFileCall::Flush, TFileCall::Rename};
  std::vector<uint32_t> calls;
  std::string sorted;
  {
    SortTable(false, "NAME");
    sorted = ReadFileBytes(Data());
    ASSERT_NE(sorted, before);
    WriteFileBytes(Data(), before);
    sort_.Load(Base(), "NAME", "", "", "");
    sort_.Sort(false, nullptr);
    TFileClassGuard guard(failing);
    sort_.WriteBack(Base());  // a dry run counts the calls
    ASSERT_EQ(ReadFileBytes(Data()), sorted);
    for (TFileCall call : kinds) calls.push_back(failing.CallCount(call));
  }
  ASSERT_GT(calls[2], 0u);
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    const TFileCall call = kinds[kind];
    for (uint32_t nth = 1; nth <= calls[kind]; ++nth) {
      WriteFileBytes(Data(), before);
      sort_.Load(Base(), "NAME", "", "", "");
      sort_.Sort(false, nullptr);
      failing.Reset();
      failing.FailNth(call, nth);
      bool raised = false;
      {
        TFileClassGuard guard(failing);
        try {
          sort_.WriteBack(Base());
        } catch (const EInOutError&) {
          raised = true;
        }
      }
      const std::string step = "call kind " + std::to_string(int(call)) + " #" + std::to_string(nth);
      const std::string after = ReadFileBytes(Data());
      EXPECT_TRUE(after == before || after == sorted) << step;
      if (after == before) {
        EXPECT_TRUE(raised) << step;
      }
      { TDBF_Data reopened(Base(), "r", 0, true, true); }
      const std::string reopened = ReadFileBytes(Data());
      EXPECT_TRUE(reopened == before || reopened == sorted) << step;
      EXPECT_EQ(Files(), std::vector<std::string>{"t.dbf"}) << step;
    }
  }
}

}  // namespace
