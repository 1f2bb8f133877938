// Edits of FoxPro and Visual FoxPro tables keep their format: typed values, nulls,
// memos in the .fpt, autoincrement values, and both packs keep the header area.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/BinaryDataText.h"
#include "engine/FoxProMemo.h"
#include "foundation/RussianLocale.h"
#include "tests/engine/FormatTables.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Data = std::string(DBF_CORPUS_DIR) + "/foxpro/";

std::string Text(TDBF_Data& table, const char* name) {
  Variant v;
  table.GetFieldByName(name, v);
  return v.IsEmpty() ? "<null>" : VariantToText(v);
}

// The header area less the header's date and record count (bytes 1-7).
std::string HeaderAreaBesideCount(const std::string& path) {
  TDBF_Data table(path, "r", 0, false, true);
  std::string area = ReadFileBytes(path + ".dbf").substr(0, table.HeaderSize());
  return area.substr(0, 1) + area.substr(8);
}

struct TFoxProEditTest : ::testing::Test {
  TTempDir dir;
  std::string Copy(const char* name) { return CopyFormatTable(Data + name, dir.Path("")); }
};

TEST_F(TFoxProEditTest, TypedValuesAreWrittenInTheirFormat) {
  const std::string base = Copy("vfp_types");
  const std::string areaBefore = HeaderAreaBesideCount(base);
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.GoToRecord(1);
    // Texts as the window passes them: the program's 1251 bytes, Russian numbers.
    table.SetFieldByName("NAME", Variant(Utf8To1251("Сидоров")));
    table.SetFieldByName("QTY", Variant("-42"));
    table.SetFieldByName("PRICE", Variant("7,5001"));
    table.SetFieldByName("WHEN", Variant("01.02.2003 04:05:06"));
    table.SetFieldByName("RATIO", Variant("-0,25"));
    table.SetFieldByName("SUM", Variant("12,5"));
    table.SetFieldByName("NOTE", Variant(Utf8To1251("Новая заметка") + std::string(300, '!')));
    table.WriteCurrent(true, false);
    table.Close();
  }
  EXPECT_EQ(HeaderAreaBesideCount(base), areaBefore);
  TDBF_Data table(base, "r", 0, true, true);
  table.GoToRecord(1);
  EXPECT_EQ(Text(table, "NAME"), Utf8To1251("Сидоров") + std::string(13, ' '));
  EXPECT_EQ(Text(table, "QTY"), "-42");
  EXPECT_EQ(Text(table, "PRICE"), "7,5001");
  EXPECT_EQ(Text(table, "WHEN"), "01.02.2003 04:05:06");
  EXPECT_EQ(Text(table, "RATIO"), "-0,25");
  EXPECT_EQ(Text(table, "SUM"), "12,5");
  EXPECT_EQ(Text(table, "NOTE"), Utf8To1251("Новая заметка") + std::string(300, '!'));
  EXPECT_EQ(Text(table, "PIC"), BinaryDataText(3));
  // The record's stored bytes: I, Y, T little-endian binary values.
  const std::string record = ReadFileBytes(base + ".dbf").substr(table.HeaderSize(), table.RecordSize());
  EXPECT_EQ(record.substr(21, 4), std::string("\xD6\xFF\xFF\xFF", 4));
  EXPECT_EQ(record.substr(25, 8), std::string("\xF9\x24\x01\x00\x00\x00\x00\x00", 8));  // 75001
  EXPECT_EQ(record.substr(33, 8), std::string("\xC0\x6C\x25\x00\x50\x65\xE0\x00", 8));  // JD 2452672, 14706000 ms
}

TEST_F(TFoxProEditTest, NullIsDistinctFromBlankAndEachFieldHasItsOwnBit) {
  const std::string base = Copy("vfp_types");
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.GoToRecord(2);  // every field null
    table.SetFieldByName("QTY", Variant("5"));
    table.WriteCurrent(true, false);
    table.GoToRecord(3);  // blanks, no nulls
    table.SetFieldByName("NAME", Variant());
    table.SetFieldByName("NOTE", Variant());
    table.WriteCurrent(true, false);
    table.Close();
  }
  TDBF_Data table(base, "r", 0, true, true);
  table.GoToRecord(2);
  EXPECT_EQ(Text(table, "QTY"), "5");
  for (const char* name : {"NAME", "PRICE", "WHEN", "RATIO", "BORN", "OK", "SUM", "NOTE", "PIC"})
    EXPECT_EQ(Text(table, name), "<null>") << name;
  table.GoToRecord(3);
  EXPECT_EQ(Text(table, "NAME"), "<null>");
  EXPECT_EQ(Text(table, "NOTE"), "<null>");
  EXPECT_EQ(Text(table, "QTY"), "0");
  EXPECT_EQ(Text(table, "PRICE"), "0");
}

TEST_F(TFoxProEditTest, BinaryDataIsNotEditedAsText) {
  const std::string base = Copy("vfp_varchar");
  TDBF_Data table(base, "rw", 0, true, true);
  table.GoToRecord(1);
  const ar_buf before = table.RecordBuffer();
  EXPECT_THROW(table.SetFieldByName("BLOB", Variant("abc")), EConvertError);
  TDBF_Data types(Copy("vfp_types"), "rw", 0, true, true);
  types.GoToRecord(1);
  EXPECT_THROW(types.SetFieldByName("PIC", Variant("abc")), EConvertError);
  EXPECT_EQ(table.RecordBuffer(), before);
}

// Values that do not fit are refused before any byte of the field changes.
TEST_F(TFoxProEditTest, ValuesThatDoNotFitAreRefused) {
  const std::string base = Copy("vfp_types");
  TDBF_Data table(base, "rw", 0, true, true);
  table.GoToRecord(1);
  const ar_buf before = table.RecordBuffer();
  const struct {
    const char* Field;
    const char* Value;
  } cases[] = {{"QTY", "2147483648"}, {"QTY", "-2147483649"}, {"QTY", "12a"},  {"PRICE", "1e300"},
               {"PRICE", "abc"},      {"RATIO", "1.5"},       {"WHEN", "31.02.2020"}};
  for (const auto& c : cases) EXPECT_THROW(table.SetFieldByName(c.Field, Variant(c.Value)), EConvertError) << c.Field << " " << c.Value;
  EXPECT_EQ(table.RecordBuffer(), before);
}

TEST_F(TFoxProEditTest, VarcharKeepsItsLengthInTheLastByte) {
  const std::string base = Copy("vfp_varchar");
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.GoToRecord(2);  // CODE full length
    table.SetFieldByName("CODE", Variant(Utf8To1251("Ёж")));
    table.WriteCurrent(true, false);
    table.GoToRecord(1);  // CODE shorter
    table.SetFieldByName("CODE", Variant("12345678"));
    table.WriteCurrent(true, false);
    table.Close();
  }
  TDBF_Data table(base, "r", 0, true, true);
  table.GoToRecord(2);
  EXPECT_EQ(Text(table, "CODE"), Utf8To1251("Ёж"));
  EXPECT_EQ(Text(table, "TAG"), "<null>");  // the bit beside it kept
  table.GoToRecord(1);
  EXPECT_EQ(Text(table, "CODE"), "12345678");
  EXPECT_EQ(Text(table, "BLOB"), BinaryDataText(2));
}

// A damaged next free block far behind the end of the .fpt does not put a new memo
// there: it goes right behind the file's last block.
TEST_F(TFoxProEditTest, DamagedNextFreeBlockDoesNotMoveANewMemoOutOfTheFile) {
  const std::string base = Copy("vfp_plain");
  std::string memo = ReadFileBytes(base + ".fpt");
  const size_t blocks = (memo.size() + 127) / 128;
  memo.replace(0, 4, std::string("\xFF\xFF\xFF\xF0", 4));
  WriteFileBytes(base + ".fpt", memo);
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.GoToRecord(2);
    table.SetFieldByName("NOTE", Variant("new text"));
    table.WriteCurrent(true, false);
    table.Close();
  }
  EXPECT_EQ(ReadFileBytes(base + ".fpt").size(), (blocks + 1) * 128);
  TDBF_Data table(base, "r", 0, true, true);
  table.GoToRecord(2);
  EXPECT_EQ(Text(table, "NOTE"), "new text");
  table.GoToRecord(3);
  EXPECT_EQ(Text(table, "PIC"), BinaryDataText(200));
}

// A varchar or varbinary field of length 0 whose length bit is set has no value (its
// length byte would lie in front of the field).
TEST_F(TFoxProEditTest, VariableLengthFieldOfLengthZeroHasNoValue) {
  const std::string base = Copy("vfp_varchar");
  std::string bytes = ReadFileBytes(base + ".dbf");
  bytes[32 + DescriptorLengthAt] = 0;       // CODE V(0)
  bytes[64 + DescriptorLengthAt] = 0;       // BLOB Q(0)
  const size_t headerSize = uint8_t(bytes[8]) | size_t(uint8_t(bytes[9])) << 8;
  bytes[headerSize + 1 + 4] = '\x03';       // record 1's _NullFlags, behind TAG now: both length bits
  WriteFileBytes(base + ".dbf", bytes);
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  table.GoToRecord(1);
  EXPECT_EQ(Text(table, "CODE"), "");
  EXPECT_EQ(Text(table, "BLOB"), "");
}

TEST_F(TFoxProEditTest, AppendedRecordsTakeTheNextAutoincrementValues) {
  const std::string base = Copy("vfp_autoinc");
  for (const char* name : {"third", "fourth"}) {
    TDBF_Data table(base, "rw", 0, true, true);
    table.Append(true);
    table.SetFieldByName("NAME", Variant(name));
    table.WriteCurrent(true, false);
    table.Close();
  }
  {
    // A search that finds nothing stands on a new record without taking a value.
    TDBF_Data table(base, "rw", 0, true, true);
    EXPECT_FALSE(table.FindValue("NAME", "nowhere", 1, 0));
    table.Close();
  }
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_EQ(table.RecordCount(), 4u);
  table.GoToRecord(3);
  EXPECT_EQ(Text(table, "ID"), "20");
  table.GoToRecord(4);
  EXPECT_EQ(Text(table, "ID"), "25");
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(bytes.substr(32 + 19, 5), std::string("\x1E\x00\x00\x00\x05", 5));  // next 30, step 5
}

// A memo pack keeps each memo's kind: a picture stays a picture.
TEST_F(TFoxProEditTest, MemoPackKeepsTheKindOfEachMemo) {
  const std::string base = Copy("vfp_plain");
  TDBF_Fields list;
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.GetFieldList(list);
    table.GoToRecord(2);
    ASSERT_TRUE(table.StoreMemoBlock(list.Items[3], table.WriteMemoOfKind(FoxProPictureMemo, "GIF89a")));
    table.WriteCurrent(true, false);
    table.GoToRecord(1);
    table.SetFieldByName("NOTE", Variant("replaced"));  // waste for the pack
    table.WriteCurrent(true, false);
    table.Close();
  }
  EXPECT_GT(PackMemo(base), 0);
  TDBF_Data table(base, "r", 0, true, true);
  table.GoToRecord(2);
  const uint32_t picture = table.MemoBlockOf(list.Items[3]);
  ASSERT_NE(picture, 0u);
  EXPECT_EQ(table.MemoKindAt(picture), FoxProPictureMemo);
  EXPECT_EQ(table.ReadMemo(picture), "GIF89a");
  table.GoToRecord(1);
  EXPECT_EQ(table.MemoKindAt(table.MemoBlockOf(list.Items[2])), FoxProTextMemo);
  EXPECT_EQ(Text(table, "NOTE"), "replaced");
}

// A damaged block number: digits, a zero byte, then other bytes. The window and
// the memo pack read the same block from it, so the pack keeps what is shown.
TEST_F(TFoxProEditTest, BlockNumberEndedByAZeroReadsAlikeInTheWindowAndThePack) {
  const std::string base = Copy("foxpro2_memo");
  {
    TDBF_Data table(base, "rw", 0, true, true);
    TDBF_Fields list;
    table.GetFieldList(list);
    table.GoToRecord(1);
    const uint32_t block = table.WriteMemoOfKind(FoxProPictureMemo, "GIF89a");
    std::string stored = std::to_string(block) + std::string("\0\x15\x80", 3);
    stored.resize(list.Items[3].Length, '\0');
    std::vector<uint8_t> record(table.RecordBuffer().begin(), table.RecordBuffer().end());
    std::copy(stored.begin(), stored.end(), record.begin() + list.Items[3].Offset);
    table.LoadRecordBuffer(record.data());
    table.WriteCurrent(true, false);
    EXPECT_EQ(table.MemoBlockOf(list.Items[3]), block);
    EXPECT_EQ(Text(table, "PIC"), BinaryDataText(6));
    table.Close();
  }
  PackMemo(base);
  TDBF_Data table(base, "r", 0, true, true);
  table.GoToRecord(1);
  EXPECT_EQ(Text(table, "PIC"), BinaryDataText(6));
}

TEST_F(TFoxProEditTest, PacksKeepTheFormatAndTheHeaderArea) {
  for (const char* name : {"vfp_types", "vfp_plain", "foxpro2_memo"}) {
    SCOPED_TRACE(name);
    const std::string base = Copy(name);
    const TJsonValue reading = FormatReading(Data + name);
    {
      TDBF_Data table(base, "rw", 0, true, true);
      table.CodePage = CodePageOf(reading);
      table.GoToRecord(1);
      table.SetFieldByName("NOTE", Variant(std::string(500, 'x')));  // leaves the old memo as waste
      table.SetDeleted(true);
      table.WriteCurrent(true, false);
      table.Close();
    }
    const std::string areaBefore = HeaderAreaBesideCount(base);
    const std::string memoHeader = ReadFileBytes(base + ".fpt").substr(4, 4);
    EXPECT_EQ(PackRecords(base), 1u + (std::string(name) == "vfp_types" ? 1u : 0u));
    EXPECT_EQ(HeaderAreaBesideCount(base), areaBefore);
    EXPECT_GT(PackMemo(base), 0);
    EXPECT_EQ(HeaderAreaBesideCount(base), areaBefore);
    EXPECT_EQ(ReadFileBytes(base + ".fpt").substr(4, 4), memoHeader) << "block size kept";
    EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));
    // Every record left reads as the reading has it, binary memos with their size.
    TDBF_Data table;
    table.CodePage = CodePageOf(reading);
    ASSERT_TRUE(table.Open(base, "r", 0, true, true));
    const auto& records = reading["records"].Items();
    const auto& fields = reading["fields"].Items();
    size_t n = 1;
    for (table.First(true); !table.Eof(); table.Next(true)) {
      while (n < records.size() && records[n]["mark"].Text() == "*") ++n;
      ASSERT_LT(n, records.size());
      for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(ValueDifference(table, uint8_t(i), fields[i], records[n]["values"].Items()[i],
                                  records[n]["nulls"].Items()[i].Boolean()),
                  "")
            << "record " << n + 1 << " field " << fields[i]["name"].Text();
      ++n;
    }
    while (n < records.size() && records[n]["mark"].Text() == "*") ++n;
    EXPECT_EQ(n, records.size());
  }
}

}  // namespace
