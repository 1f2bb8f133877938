// Character fields longer than 255 with the length's high byte in the decimals byte
// (tests/data/dbase/clipper_long_fields, its values checked by FormatReadTest): the
// whole lengths are taken only when they add up to the record size, edits, appends
// and packs keep the descriptors and the widths.
#include <gtest/gtest.h>

#include "foundation/RussianLocale.h"
#include "tests/engine/FormatTables.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Clipper = std::string(DBF_CORPUS_DIR) + "/dbase/clipper_long_fields";

std::vector<uint16_t> WidthsOf(TDBF_Data& table) {
  TDBF_Fields list;
  table.GetFieldList(list);
  std::vector<uint16_t> widths;
  for (const TDBF_Field& field : list.Items) widths.push_back(StoredWidth(field, table.IsBinaryFormat()));
  return widths;
}

std::string Text(TDBF_Data& table, const char* name) {
  Variant v;
  table.GetFieldByName(name, v);
  return VariantToText(v);
}

size_t HeaderSizeOf(const std::string& bytes) { return uint8_t(bytes[8]) | size_t(uint8_t(bytes[9])) << 8; }

// Record sizes of the Clipper table's header: the whole lengths read it as Clipper
// does; a size that neither reading gives leaves the plain lengths (and the damage
// report) as for any other table.
TEST(ClipperLongFieldTest, TheDecimalsByteIsTheHighByteOnlyWhenTheLengthsAddUp) {
  struct TCase {
    uint16_t RecordSize;
    std::vector<uint16_t> Widths;
    bool Damaged;
  };
  const TCase cases[] = {
      {836, {10, 300, 5, 520}, false},  // 1 + 10 + 300 + 5 + 520
      {68, {10, 44, 5, 8}, false},      // 1 + 10 + 44 + 5 + 8: the low bytes alone
      {837, {10, 44, 5, 8}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.RecordSize);
    TTempDir dir;
    const std::string base = CopyFormatTable(Clipper, dir.Path(""));
    std::string bytes = ReadFileBytes(base + ".dbf");
    bytes[10] = char(c.RecordSize & 0xFF);
    bytes[11] = char(c.RecordSize >> 8);
    WriteFileBytes(base + ".dbf", bytes);
    TDBF_Data table;
    table.AllowDamaged = true;
    ASSERT_TRUE(table.Open(base, "r", 0, true, true)) << table.RefusalReason();
    EXPECT_EQ(WidthsOf(table), c.Widths);
    EXPECT_EQ(table.IsDamaged(), c.Damaged) << table.DamageReason();
  }
}

// This program's own C(300) keeps the low byte as its width and the high byte in the
// decimals byte, and its record size counts the low byte: it reads as written.
TEST(ClipperLongFieldTest, TablesThisProgramCreatedReadByTheLowByte) {
  TTempDir dir;
  const std::string base = dir.Path("own");
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 300, 0, false);
  AddField(list, "QTY", 'N', 5, 0, false);
  CreateTableFile(base, list, false);
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    EXPECT_EQ(WidthsOf(table), (std::vector<uint16_t>{44, 5}));
    table.Append(true);
    table.SetFieldByName("NAME", Variant(std::string(44, 'x')));
    table.SetFieldByName("QTY", Variant(int64_t(7)));
    table.WriteCurrent(true, false);
  }
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  EXPECT_FALSE(table.IsDamaged()) << table.DamageReason();
  table.GoToRecord(1);
  EXPECT_EQ(Text(table, "NAME"), std::string(44, 'x'));
  EXPECT_EQ(Text(table, "QTY"), "7");
}

// The record search reads a long field whole: the texts at its end are found.
TEST(ClipperLongFieldTest, RecordSearchReadsTheWholeLongField) {
  const struct {
    const char* Field;
    std::string Typed;  // 1251
    uint32_t Found;
  } cases[] = {{"TAIL", "\xEA\xEE\xED\xE5\xF6", 1},  // "конец", after 500 other letters
               {"BODY", "|", 1}, {"TAIL", "!", 3}, {"QTY", "-3", 2}};
  for (const auto& c : cases) {
    TDBF_Data table(Clipper, "r", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    EXPECT_TRUE(table.FindValue(c.Field, c.Typed, 1, Context | TrimValue)) << c.Field << " " << c.Typed;
    EXPECT_EQ(table.RecNo(), c.Found) << c.Field << " " << c.Typed;
  }
}

TEST(ClipperLongFieldTest, EditsAppendsAndPacksKeepTheLongFields) {
  TTempDir dir;
  const std::string base = CopyFormatTable(Clipper, dir.Path(""));
  const std::string original = ReadFileBytes(base + ".dbf");
  const size_t headerSize = HeaderSizeOf(original);
  // 300 characters, the last one seen: "а" in 1251, stored as 866 A0.
  const std::string body = std::string(299, '\xE0') + "|";
  const std::string tail = "start" + std::string(514, 'y') + "!";
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.GoToRecord(2);
    table.SetFieldByName("BODY", Variant(body));
    table.SetFieldByName("TAIL", Variant(tail));
    table.SetFieldByName("QTY", Variant(int64_t(42)));
    table.WriteCurrent(true, false);
    table.Append(true);
    table.SetFieldByName("NAME", Variant(std::string("new")));
    table.SetFieldByName("TAIL", Variant(tail));
    table.WriteCurrent(true, false);
    table.GoToRecord(1);
    table.SetDeleted(true);
    table.WriteCurrent(true, false);
  }
  const std::string edited = ReadFileBytes(base + ".dbf");
  // The descriptors and the record size as they were; the second record's bytes at
  // the whole widths.
  EXPECT_EQ(edited.substr(8, headerSize - 8), original.substr(8, headerSize - 8));
  const std::string record2 = edited.substr(headerSize + 836, 836);
  EXPECT_EQ(record2.substr(11, 300), std::string(299, '\xA0') + "|");
  EXPECT_EQ(record2.substr(311, 5), "   42");
  EXPECT_EQ(record2.substr(316, 520), tail);
  ASSERT_EQ(PackRecords(base), 1u);
  const std::string packed = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(packed.substr(8, headerSize - 8), original.substr(8, headerSize - 8));
  EXPECT_EQ(packed.size(), headerSize + 3 * 836 + 1);
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  EXPECT_FALSE(table.IsDamaged()) << table.DamageReason();
  ASSERT_EQ(table.RecordCount(), 3u);
  table.GoToRecord(1);
  EXPECT_EQ(Text(table, "BODY"), body);
  EXPECT_EQ(Text(table, "TAIL"), tail);
  EXPECT_EQ(Text(table, "QTY"), "42");
  table.GoToRecord(3);
  EXPECT_EQ(TrimControlRight(Text(table, "NAME")), "new");
  EXPECT_EQ(Text(table, "TAIL"), tail);
}

}  // namespace
