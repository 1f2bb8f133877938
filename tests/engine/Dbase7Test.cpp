// dBase 7 tables: edits store I, O and @ as ordered big-endian bytes, an appended
// record takes the autoincrement value, the packs keep the header area with the
// language driver's name and the 48-byte descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Dbase7Numbers.h"
#include "foundation/RussianLocale.h"
#include "tests/engine/FormatTables.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Data = std::string(DBF_CORPUS_DIR) + "/dbase/";

// Reads from the table's current record, so callers go to the record they mean first.
std::string Text(TDBF_Data& table, const char* name) {
  Variant v;
  table.GetFieldByName(name, v);
  return VariantToText(v);
}

TEST(Dbase7Test, OrderedBytesOrderAsTheValues) {
  // Must stay ascending, as each value is compared with the next. With the sign bit flipped -1 is
  // stored as 7F FF FF FF and 0 as 80 00 00 00, so the byte order holds across zero.
  const int32_t integers[] = {INT32_MIN + 1, -100000, -1, 0, 1, 7, 100000, INT32_MAX};
  for (size_t i = 0; i + 1 < std::size(integers); ++i) {
    uint8_t a[4], b[4];
    StoreDbase7Integer(a, integers[i]);
    StoreDbase7Integer(b, integers[i + 1]);
    EXPECT_LT(std::memcmp(a, b, 4), 0) << integers[i];
    EXPECT_EQ(LoadDbase7Integer(a), integers[i]);
  }
  // Several negative values are needed, because flipping the sign bit alone would order them
  // backwards: -1e300 has a larger magnitude than -2.5 and so the larger IEEE bits.
  const double doubles[] = {-1e300, -2.5, -1e-300, 0.0, 1e-300, 0.5, 3.0, 1e300};
  for (size_t i = 0; i + 1 < std::size(doubles); ++i) {
    uint8_t a[8], b[8];
    StoreDbase7Double(a, doubles[i]);
    StoreDbase7Double(b, doubles[i + 1]);
    EXPECT_LT(std::memcmp(a, b, 8), 0) << doubles[i];
    EXPECT_EQ(LoadDbase7Double(a), doubles[i]);
  }
}

TEST(Dbase7Test, EditsAppendsAndPacksKeepTheFormat) {
  TTempDir dir;
  const std::string base = CopyFormatTable(Data + "dbase7_types", dir.Path(""));
  const std::string original = ReadFileBytes(base + ".dbf");
  // The size is little-endian in bytes 8 and 9; the casts keep a byte from 0x80 up from being
  // extended with its sign.
  const size_t headerSize = uint8_t(original[8]) | size_t(uint8_t(original[9])) << 8;
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.CodePage = 0;
    ASSERT_EQ(table.FieldCount(), 8);
    EXPECT_EQ(table.FieldName(2), "QUANTITY_OF_GOODS_20");
    table.GoToRecord(1);
    table.SetFieldByName("QUANTITY_OF_GOODS_20", Variant("-5"));
    table.SetFieldByName("RATIO", Variant("2,25"));
    table.SetFieldByName("STAMP", Variant("01.02.2003 04:05:06"));
    table.SetFieldByName("NOTE", Variant(Utf8To1251("Новая заметка")));
    EXPECT_THROW(table.SetFieldByName("BLOB", Variant("x")), EConvertError);
    // One more than INT32_MAX. Both refused edits must leave the earlier ones in the record: the
    // write below still has to store -5.
    EXPECT_THROW(table.SetFieldByName("QUANTITY_OF_GOODS_20", Variant("2147483648")), EConvertError);
    table.WriteCurrent(true, false);
    table.Append(true);
    // Only NAME is set, so the 4 read from ID later has to come from the autoincrement.
    table.SetFieldByName("NAME", Variant("new"));
    table.WriteCurrent(true, false);
    table.GoToRecord(2);
    table.SetDeleted(true);
    table.WriteCurrent(true, false);
    table.Close();
  }
  {
    TDBF_Data table(base, "r", 0, true, true);
    table.CodePage = 0;
    table.GoToRecord(1);
    EXPECT_EQ(Text(table, "QUANTITY_OF_GOODS_20"), "-5");
    EXPECT_EQ(Text(table, "RATIO"), "2,25");
    EXPECT_EQ(Text(table, "STAMP"), "01.02.2003 04:05:06");
    EXPECT_EQ(Text(table, "NOTE"), Utf8To1251("Новая заметка"));
    // Record 1 starts where the header ends: one byte of deletion mark, 20 of the first field and
    // 4 of ID come before the quantity.
    const std::string record = ReadFileBytes(base + ".dbf").substr(headerSize + 1 + 20 + 4, 4);
    EXPECT_EQ(record, std::string("\x7F\xFF\xFF\xFB", 4));  // -5, sign bit flipped
    table.GoToRecord(4);
    EXPECT_EQ(Text(table, "ID"), "4");
    EXPECT_EQ(TrimControlRight(Text(table, "NAME")), "new");
  }
  // The next autoincrement value of ID (descriptor 2, byte 40) is 5 now.
  const std::string edited = ReadFileBytes(base + ".dbf");
  // The descriptors start at byte 68 and take 48 bytes each, so this is byte 156 of the file. The
  // counter is little-endian, unlike the big-endian numbers in the records.
  EXPECT_EQ(edited.substr(68 + 48 + 40, 4), std::string("\x05\x00\x00\x00", 4));
  // Header and language driver name as they were, bytes 1-7 (date, count) aside.
  EXPECT_EQ(edited.substr(8, headerSize - 8), original.substr(8, headerSize - 8).replace(68 + 48 + 40 - 8, 1, "\x05"));
  ASSERT_EQ(PackRecords(base), 1u);
  ASSERT_GT(PackMemo(base), 0);
  const std::string packed = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(packed[0], '\x8C');
  // Compared with the edited header, not the original: the next ID of 5 has to survive the packs,
  // or an append would give out 4 again.
  EXPECT_EQ(packed.substr(8, headerSize - 8), edited.substr(8, headerSize - 8));
  TDBF_Data table(base, "r", 0, true, true);
  table.CodePage = 0;
  ASSERT_EQ(table.RecordCount(), 3u);
  table.GoToRecord(1);
  EXPECT_EQ(Text(table, "NOTE"), Utf8To1251("Новая заметка"));
  EXPECT_EQ(Text(table, "BLOB"), "<\xE4\xE2\xEE\xE8\xF7\xED\xFB\xE5 \xE4\xE0\xED\xED\xFB\xE5, 3 \xE1\xE0\xE9\xF2>");
  // The old record 2 was marked deleted and packed away, so this is the former record 3, found at
  // index 2 of the peer reading.
  table.GoToRecord(2);
  EXPECT_EQ(Text(table, "NOTE").size(),
            Utf8To1251(FormatReading(Data + "dbase7_types")["records"].Items()[2]["values"].Items()[6].Text()).size());
}

}  // namespace

// A new record, blank or cleared to spaces as the window's blank append does, holds
// 0 in the binary number fields of dBase 7 and Visual FoxPro, no time stamp and no
// null: spaces read as numbers there (538976288, -1608507360).
TEST(FamilyBlankRecordTest, NewRecordsHoldZeroInBinaryFields) {
  const struct {
    const char* Table;
    std::vector<const char*> Zeros;
    std::vector<const char*> Blanks;
  } cases[] = {
      {"/foxpro/vfp_types", {"QTY", "PRICE", "RATIO"}, {"WHEN"}},
      {"/dbase/dbase7_types", {"QUANTITY_OF_GOODS_20", "RATIO"}, {"STAMP"}},
  };
  for (const auto& c : cases) {
    for (const bool spaces : {false, true}) {
      SCOPED_TRACE(std::string(c.Table) + (spaces ? " cleared to spaces" : " blank"));
      TTempDir dir;
      const std::string base = CopyFormatTable(std::string(DBF_CORPUS_DIR) + c.Table, dir.Path(""));
      {
        TDBF_Data table(base, "rw", 0, true, true);
        table.Append(true);
        // Four spaces are 20 20 20 20, which is 538976288 as an integer; with the sign bit
        // flipped, as dBase 7 stores it, they read as A0 20 20 20, or -1608507360.
        if (spaces) table.ClearRecord(true);
        table.WriteCurrent(true, false);
      }
      // Opened after the writer's scope has ended, so the values come from the file and not from
      // the writer's record buffer.
      TDBF_Data table(base, "r", 0, true, true);
      table.GoToRecord(table.RecordCount());
      for (const char* name : c.Zeros) EXPECT_EQ(Text(table, name), "0") << name;
      for (const char* name : c.Blanks) EXPECT_EQ(Text(table, name), "") << name;
      for (uint8_t i = 0; i < table.FieldCount(); ++i) {
        Variant value;
        table.GetFieldByIndex(i, value);
        EXPECT_FALSE(value.IsEmpty()) << table.FieldName(i) << " reads as null";
      }
    }
  }
}
