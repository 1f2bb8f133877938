// The field value codec of the binary format: integers, the four float formats,
// dates and times, text fields, P, memo and B fields, unknown letters.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/BinaryNumbers.h"
#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "foundation/RussianLocale.h"
#include "tests/engine/CodecTables.h"

namespace {

// Takes int values so that bytes such as 0xFF need no cast, and keeps embedded zero bytes, at
// which a plain C string would end.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// A binary table with one field and one record, opened for writing. The stored text must have the
// field's binary width, which WidthOf gives.
struct TOneField {
  TOneField(TFieldDef def, const std::string& stored)
      : table({def}, {stored}, true), data(table.Base(), "rw", 0, true, true) {}
  // Returns the field's bytes from the record buffer in memory, without the one byte at each end;
  // no write to disk is needed to see them.
  std::string Stored() const {
    const ar_buf& b = data.RecordBuffer();
    return std::string(b.begin() + 1, b.end() - 1);
  }
  // Keep table declared before data: members are built in this order and data opens the files that
  // table makes. Destruction runs the other way, so data goes first.
  TTestTable table;
  TDBF_Data data;
};

// The width in a binary record differs from the declared length: I(8) takes 4 bytes, F(15) takes 8
// and F(16) takes 10.
size_t WidthOf(const TFieldDef& def) { return BinaryWidthOf(def.Type, def.Length, def.Decimals); }

// The field starts as 0x55 bytes, so a byte that the write skips stays visible in the result.
std::string Written(const TFieldDef& def, const Variant& value) {
  TOneField t(def, std::string(WidthOf(def), '\x55'));
  t.data.SetFieldByIndex(0, value);
  return t.Stored();
}

Variant Read(const TFieldDef& def, const std::string& stored) {
  TOneField t(def, stored);
  Variant v;
  t.data.GetFieldByIndex(0, v);
  return v;
}

// Dates count whole days and times are fractions of a day, so their sum is one date-time value.
Variant DateTimeOf(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return Variant::FromDateTime(EncodeDate(y, m, d) + EncodeTime(h, mi, s, 0));
}

// readBack is kept apart from written because storing may change the value: "-1" in I(8) is stored
// as four 0xFF bytes and reads back as the unsigned 4294967295.
struct TBinaryCase {
  const char* name;
  TFieldDef def;
  Variant written;
  std::string stored;
  Variant readBack;
};

// A D field stores a day number in which 1 January of year 1 is day 1, so 05.03.2024 is 738950. A
// T field stores milliseconds since midnight: 12:30 is 45000 seconds, hence 45000000. A P field
// stores a length byte and then each character XORed with that length, so "abc" becomes 3, 'a' ^
// 3, 'b' ^ 3, 'c' ^ 3, with zeros up to the field's end.
TEST(BinaryCodec, WritesStoreTheBytesThatReadBack) {
  // An integer is cut to the field's bytes without an error: 300 is 0x12C, and I(2) keeps 0x2C,
  // which is 44. Text that is no number stores zero, and in this format "12.5" is such text,
  // because only the comma separates decimals.
  const std::vector<TBinaryCase> cases = {
      {"I(8) -1", {"I", 'I', 8}, Variant("-1"), Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
       Variant(int64_t(4294967295))},
      {"I(2) 300 keeps the low byte", {"I", 'I', 2}, Variant("300"), Bytes({0x2C}), Variant(44)},
      {"I(17) beyond 32 bits", {"I", 'I', 17}, Variant("-5000000000"),
       UInt32Bytes(uint32_t(-5000000000LL)) + UInt32Bytes(uint32_t(uint64_t(-5000000000LL) >> 32)),
       Variant(int64_t(-5000000000LL))},
      {"N(5,0) not a number", {"N", 'N', 5}, Variant("abc"), Bytes({0, 0, 0}), Variant(0)},
      {"N(10,2) 6-byte real", {"N", 'N', 10, 2}, Variant("12,5"),
       Bytes({0x84, 0, 0, 0, 0, 0x48}), Variant(12.5)},
      {"F(5) single", {"F", 'F', 5}, Variant("0,5"), Bytes({0, 0, 0, 0x3F}), Variant(0.5)},
      {"F(15) double", {"F", 'F', 15}, Variant("12,5"), Bytes({0, 0, 0, 0, 0, 0, 0x29, 0x40}),
       Variant(12.5)},
      {"F(15) point is no separator", {"F", 'F', 15}, Variant("12.5"), std::string(8, '\0'),
       Variant(0.0)},
      {"F(16) extended", {"F", 'F', 16}, Variant(-12.5),
       Bytes({0, 0, 0, 0, 0, 0, 0, 0xC8, 0x02, 0xC0}), Variant(-12.5)},
      {"L True", {"L", 'L', 1}, Variant("True"), Bytes({1}), Variant(true)},
      {"L 0", {"L", 'L', 1}, Variant("0"), Bytes({0}), Variant(false)},
      {"L boolean", {"L", 'L', 1}, Variant(true), Bytes({1}), Variant(true)},
      {"L blank", {"L", 'L', 1}, Variant(""), Bytes({0}), Variant(false)},
      {"D 05.03.2024", {"D", 'D', 8}, Variant("05.03.2024"), UInt32Bytes(738950),
       DateTimeOf(2024, 3, 5)},
      {"D from a date-time", {"D", 'D', 8}, DateTimeOf(2024, 3, 5, 12, 30), UInt32Bytes(738950),
       DateTimeOf(2024, 3, 5)},
      {"T 12:30:00", {"T", 'T', 4}, Variant("12:30:00"), UInt32Bytes(45000000),
       Variant::FromDateTime(EncodeTime(12, 30, 0, 0))},
      {"d date and time", {"d", 'd', 8}, Variant("05.03.2024 12:30:00"),
       [] {
         // 12:30 has no exact binary fraction, so the expected bytes are computed with the same
         // encoding functions instead of being written out.
         uint8_t b[8];
         StoreDouble(b, EncodeDate(2024, 3, 5) + EncodeTime(12, 30, 0, 0));
         return std::string(reinterpret_cast<char*>(b), 8);
       }(),
       DateTimeOf(2024, 3, 5, 12, 30)},
      {"C trimmed, zero-padded", {"C", 'C', 6}, Variant("  abc "), Bytes({'a', 'b', 'c', 0, 0, 0}),
       Variant("abc")},
      {"C Cyrillic", {"C", 'C', 4}, Variant(Utf8To1251("Ёж")), Utf8To866("Ёж") + Bytes({0, 0}),
       Variant(Utf8To1251("Ёж"))},
      {"C empty", {"C", 'C', 3}, Variant(""), Bytes({0, 0, 0}), Variant("")},
      {"P(5) abc", {"P", 'P', 5}, Variant("abc"), Bytes({3, 0x62, 0x61, 0x60, 0, 0}), Variant("abc")},
      {"P(3) longer text is cut", {"P", 'P', 3}, Variant("abcdef"),
       Bytes({3, 'a' ^ 3, 'b' ^ 3, 'c' ^ 3}), Variant("abc")},
      {"P empty", {"P", 'P', 2}, Variant(""), Bytes({0, 0, 0}), Variant("")},
      {"M empty stores block 0", {"M", 'M', 10}, Variant(""), Bytes({0, 0, 0, 0}), Variant("")},
      {"B stores block 0", {"B", 'B', 10}, Variant("data"), Bytes({0, 0, 0, 0}), Variant("")},
  };
  for (const TBinaryCase& c : cases) {
    // The 0x55 filling proves that the zero padding after short C and P texts is written and was
    // not there before.
    TOneField t(c.def, std::string(WidthOf(c.def), '\x55'));
    t.data.SetFieldByIndex(0, c.written);
    EXPECT_EQ(t.Stored(), c.stored) << c.name;
    Variant v;
    t.data.GetFieldByIndex(0, v);
    // Date-times may differ by rounding, so 1e-9 of a day, less than a tenth of a millisecond, is
    // allowed. If only one side is a date-time, the exact comparison below applies.
    if (c.readBack.Kind() == Variant::TKind::DateTime && v.Kind() == Variant::TKind::DateTime)
      EXPECT_NEAR(v.DoubleValue(), c.readBack.DoubleValue(), 1e-9) << c.name;
    else
      EXPECT_EQ(v, c.readBack) << c.name << ": " << VariantToText(v);
  }
}

TEST(BinaryCodec, StoredValuesWithoutAValueReadAsEmptyText) {
  struct TCase {
    TFieldDef def;
    std::string stored;
  };
  // Values outside a type's range give empty text, not an exception. The limits are tight:
  // 86400000 is the first millisecond count past a full day, and 3652060 the first day number past
  // year 9999.
  const TCase cases[] = {
      {{"D", 'D', 8}, UInt32Bytes(0)},           // a blank record's zero bytes
      {{"D", 'D', 8}, UInt32Bytes(uint32_t(-5))},
      {{"D", 'D', 8}, UInt32Bytes(3652060)},     // after 31 December 9999
      {{"T", 'T', 4}, UInt32Bytes(86400000)},
      {{"d", 'd', 8}, Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x7F})},  // NaN
      {{"X", 'X', 3}, "abc"},                    // unknown letter
  };
  for (const TCase& c : cases) EXPECT_EQ(Read(c.def, c.stored), Variant("")) << c.def.Type;
}

// The conversion has to finish before the byte is stored, so a refused text leaves the old True in
// place.
TEST(BinaryCodec, TextThatIsNotABooleanFailsBeforeTheByteChanges) {
  TOneField t({"L", 'L', 1}, Bytes({1}));
  EXPECT_THROW(t.data.SetFieldByIndex(0, Variant("maybe")), EConvertError);
  EXPECT_EQ(t.Stored(), Bytes({1}));
}

TEST(BinaryCodec, DateTextThatDoesNotReadStoresToday) {
  // A fixed clock makes the fallback to the current date and time predictable.
  TClockGuard clock([] {
    TDateParts p;
    p.Year = 2009, p.Month = 3, p.Day = 14, p.Hour = 10, p.Minute = 22, p.Second = 5;
    return p;
  });
  // The binary format expects dates as dd.mm.yyyy, so "20240305" does not read and the clock's
  // date, day 733480, is stored without an error. The text format differs here: it throws for a
  // date it cannot read.
  EXPECT_EQ(Written({"D", 'D', 8}, Variant("20240305")), UInt32Bytes(733480));
  EXPECT_EQ(Written({"T", 'T', 4}, Variant("later")), UInt32Bytes((10 * 3600 + 22 * 60 + 5) * 1000));
}

TEST(BinaryCodec, UnknownLetterIsNeitherReadNorWritten) {
  EXPECT_EQ(Written({"X", 'X', 3}, Variant("abc")), "\x55\x55\x55");
}

TEST(BinaryCodec, MemoFieldsUseTheChainedMemoFile) {
  // Each of the two memo fields holds a four-byte block number, hence eight bytes for the record.
  TTestTable table({{"M", 'M', 10}, {"B", 'B', 10}}, {std::string(8, '\0')}, true);
  std::string block = "other" + std::string(1, '\x1A');
  // A block is 512 bytes: 508 for the text, closed by 0x1A, and four for the number of the next
  // block, where 0 ends the chain.
  block.resize(508, '\0');
  table.SetMemo(MemoFileWith(1, block + UInt32Bytes(0)));
  TDBF_Data data(table.Base(), "rw", 0, true, true);
  data.SetFieldByName("M", Variant(Utf8To1251("  Текст  ")));
  // Block 1 is taken by "other", so the new memo goes to block 2. Byte 0 of the buffer lies before
  // the fields; byte 1 is the low byte of M's block number.
  EXPECT_EQ(data.RecordBuffer()[1], 2);
  Variant v;
  data.GetFieldByName("M", v);
  EXPECT_EQ(v, Variant(Utf8To1251("Текст")));
  // Block 2 starts at 2 * 512 = 1024. The text is stored without its outer spaces, in code page
  // 866 and closed by 0x1A.
  EXPECT_EQ(table.MemoBytes().substr(1024, 6), Utf8To866("Текст") + "\x1A");

  // A B field of another program that refers to a memo shows its text.
  ar_buf record = data.RecordBuffer();
  // B's block number starts at byte 5, after the leading byte and M's four. It is patched directly
  // because setting a B field only stores block 0.
  record[5] = 1;
  data.WriteRecord(record.data(), true);
  // The patched record is a separate copy, so the current record is read again before the field
  // is.
  data.ReadCurrent(true);
  data.GetFieldByName("B", v);
  EXPECT_EQ(v, Variant("other"));
}

TEST(BinaryCodec, RawTextGivesTheTextFormOfTypedValues) {
  TTestTable table({{"N", 'N', 10, 2}, {"D", 'D', 8}}, {Bytes({0x84, 0, 0, 0, 0, 0x48}) + UInt32Bytes(738950)},
                   true);
  TDBF_Data data(table.Base(), "r", 0, true, true);
  // With RawText a binary field still passes through its typed value and comes out as text, with a
  // decimal comma and a dd.mm.yyyy date.
  data.RawText = true;
  Variant v;
  data.GetFieldByIndex(0, v);
  EXPECT_EQ(v, Variant("12,5"));
  data.GetFieldByIndex(1, v);
  EXPECT_EQ(v, Variant("05.03.2024"));
}

TEST(BinaryNumbers, SixByteRealAndExtendedConvertExactly) {
  struct TCase {
    double value;
    std::string real48, extended;
  };
  // Extended has room for every bit of a double, so even 0.1 must come back equal. The 6-byte real
  // is shorter and rounds it, which is why its check allows a difference.
  const std::vector<TCase> cases = {
      {1.0, Bytes({0x81, 0, 0, 0, 0, 0}), Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
      {-12.5, Bytes({0x84, 0, 0, 0, 0, 0xC8}), Bytes({0, 0, 0, 0, 0, 0, 0, 0xC8, 0x02, 0xC0})},
      {0.0, Bytes({0, 0, 0, 0, 0, 0}), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {0.1, Bytes({0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}),
       Bytes({0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F})},
  };
  for (const TCase& c : cases) {
    uint8_t r[6], e[10];
    StoreReal48(r, c.value);
    StoreExtended(e, c.value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r), 6), c.real48) << c.value;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e), 10), c.extended) << c.value;
    EXPECT_EQ(LoadExtended(e), c.value);
    // The tolerance is relative, so for 0.0 it is zero and the result must be exact.
    EXPECT_NEAR(LoadReal48(r), c.value, std::fabs(c.value) * 1e-11);
  }
  uint8_t e[10];
  StoreExtended(e, 1e300);
  EXPECT_EQ(LoadExtended(e), 1e300);
  uint8_t r[6];
  // The 6-byte real has a much smaller range than a double. Too large a value is limited to the
  // largest one and too small a value becomes 0; neither throws.
  StoreReal48(r, 1e300);  // beyond the 6-byte real: its largest value
  EXPECT_GT(LoadReal48(r), 1.7e38);
  StoreReal48(r, 1e-300);
  EXPECT_EQ(LoadReal48(r), 0.0);
}

}  // namespace
