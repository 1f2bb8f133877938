// Field lookup by name and index, the LastName/LastIndex shortcut, read-only tables,
// the Variant conversions and a round trip of every field type in both formats.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "foundation/RussianLocale.h"
#include "tests/engine/CodecTables.h"

namespace {

// Fields 0 and 3 share a name in different letter case; 1 is a Cyrillic name.
const std::vector<TFieldDef> Fields = {
    {"Name", 'C', 3}, {Utf8To1251("имя"), 'C', 3}, {"N", 'N', 3}, {"NAME", 'C', 3}};

// By field width the record splits into "abc", "def", "  1" and "xyz". Indexes count from 0 and -1
// means no such field. Case folding has to cover the Cyrillic letters of code page 1251 as well as
// the Latin ones.
TEST(FieldAccess, FindsFieldsByNameInAnyLetterCaseCyrillicIncluded) {
  TTestTable table(Fields, {"abcdef  1xyz"}, false);
  TDBF_Data data(table.Base(), "r", 0, true, true);
  EXPECT_EQ(data.FindField("name"), 0);
  EXPECT_EQ(data.FindField(Utf8To1251("ИМЯ")), 1);
  EXPECT_EQ(data.FindField(Utf8To1251("Имя")), 1);
  EXPECT_EQ(data.FindField("name "), -1);  // no trimming
  Variant v;
  data.GetFieldByName(Utf8To1251("иМЯ"), v);
  EXPECT_EQ(v, Variant("def"));
}

// Two fields match "NAME", so the result depends on what was accessed before: a first lookup takes
// field 0, but after an access to field 3 the same name gives field 3. Code that loops by index
// and then asks by name relies on this, so a change to the lookup must keep it.
TEST(FieldAccess, IndexLookupMakesTheNextNameLookupTakeThatField) {
  TTestTable table(Fields, {"abcdef  1xyz"}, false);
  TDBF_Data data(table.Base(), "r", 0, true, true);
  Variant v;
  data.GetFieldByName("NAME", v);
  EXPECT_EQ(v, Variant("abc"));  // the first match
  // Called for its effect on the next name lookup; the value it puts into v is overwritten at
  // once.
  data.GetFieldByIndex(3, v);
  data.GetFieldByName("name", v);
  EXPECT_EQ(v, Variant("xyz"));  // field 3 without a search
  // Index 0 moves the shortcut back, and a third spelling of the name shows that the remembered
  // name is also compared without regard to case.
  data.GetFieldByIndex(0, v);
  data.GetFieldByName("nAmE", v);
  EXPECT_EQ(v, Variant("abc"));
}

// The four fields have indexes 0 to 3, so 4 is the first one past the end. Neither reads nor
// writes throw for an unknown field.
TEST(FieldAccess, UnknownNameOrIndexGivesEmptyTextAndSetsNothing) {
  TTestTable table(Fields, {"abcdef  1xyz"}, false);
  TDBF_Data data(table.Base(), "rw", 0, true, true);
  const ar_buf before = data.RecordBuffer();
  // v holds 5 before each read, so the empty text can only come from the call and not from a value
  // left untouched.
  Variant v(5);
  data.GetFieldByName("NOPE", v);
  EXPECT_EQ(v, Variant(""));
  v = Variant(5);
  data.GetFieldByIndex(4, v);
  EXPECT_EQ(v, Variant(""));
  v = Variant(5);
  data.GetField(Variant(300), v);
  EXPECT_EQ(v, Variant(""));
  data.SetFieldByName("NOPE", Variant("zzz"));
  data.SetFieldByIndex(4, Variant("zzz"));
  data.SetField(Variant(-1), Variant("zzz"));
  // A set that finds no field must leave no trace: neither a changed byte in the record nor an
  // entry waiting for the change log.
  EXPECT_EQ(data.RecordBuffer(), before);
  EXPECT_EQ(data.PendingLogText(), "");
}

// A numeric id may be an integer or a double: 3 reads "xyz" and 2.0 writes field N. The set by
// "NAME" follows an access to field 2, whose name differs, so it takes the first match, field 0,
// and leaves "xyz" in field 3 alone.
TEST(FieldAccess, VariantIdIsANameWhenTextElseAnIndex) {
  TTestTable table(Fields, {"abcdef  1xyz"}, false);
  TDBF_Data data(table.Base(), "rw", 0, true, true);
  Variant v;
  data.GetField(Variant("n"), v);
  EXPECT_EQ(v, Variant(1.0));
  data.GetField(Variant(3), v);
  EXPECT_EQ(v, Variant("xyz"));
  data.SetField(Variant(2.0), Variant(7));
  data.SetField(Variant("NAME"), Variant("q"));
  // The buffer has one byte before the fields and one after them; the slice drops both and leaves
  // the 12 field characters. The 7 is right-aligned in its three characters, the "q" is padded on
  // the right.
  EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().end() - 1),
            "q  def  7xyz");
}

// Each way of setting a field is tried once, by name, by index and by both kinds of Variant id. On
// a table opened with "r" they return without an exception, so a caller gets no sign that the
// value was dropped.
TEST(FieldAccess, SetsOnAReadOnlyTableLeaveTheBufferUnchanged) {
  TTestTable table(Fields, {"abcdef  1xyz"}, false);
  TDBF_Data data(table.Base(), "r", 0, true, true);
  const ar_buf before = data.RecordBuffer();
  data.SetFieldByName("NAME", Variant("zzz"));
  data.SetFieldByIndex(2, Variant(5));
  data.SetField(Variant(1), Variant("zzz"));
  data.SetField(Variant("N"), Variant(5));
  EXPECT_EQ(data.RecordBuffer(), before);
}

// The decimal separator is a comma and a fraction shows at most 15 significant digits. A date-time
// that falls on midnight prints as a date alone; any other prints with its time.
TEST(VariantText, EveryKindHasItsTextForm) {
  EXPECT_EQ(VariantToText(Variant()), "");
  EXPECT_EQ(VariantToText(Variant("abc")), "abc");
  EXPECT_EQ(VariantToText(Variant(int64_t(-4294967296LL))), "-4294967296");
  EXPECT_EQ(VariantToText(Variant(12.5)), "12,5");
  EXPECT_EQ(VariantToText(Variant(1.0 / 3)), "0,333333333333333");
  EXPECT_EQ(VariantToText(Variant(true)), "True");
  EXPECT_EQ(VariantToText(Variant(false)), "False");
  EXPECT_EQ(VariantToText(Variant::FromDateTime(EncodeDate(2024, 3, 5))), "05.03.2024");
  EXPECT_EQ(VariantToText(Variant::FromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(12, 30, 0, 0))),
            "05.03.2024 12:30:00");
}

// The two-argument form must replace the whole target. The starting text is longer than every
// result, so leftover characters would show up in the comparison.
TEST(VariantText, ReusedTextGetsTheSameTextForEveryKind) {
  std::string text = "previous text longer than any value";
  for (const Variant& v : {Variant(), Variant("abc"), Variant(int64_t(-42)), Variant(0.1 + 0.2),
                           Variant(12.5), Variant(true),
                           Variant::FromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(1, 2, 3, 0))}) {
    VariantToText(v, text);
    EXPECT_EQ(text, VariantToText(v));
  }
  // As a double this sum is slightly above 0.3; rounding to 15 significant digits removes the
  // tail.
  EXPECT_EQ(VariantToText(Variant(0.1 + 0.2)), "0,3");
}

TEST(VariantText, BooleanAndIntegerConversions) {
  // Text is true or false either as the word in any letter case or as a number, where nonzero
  // means true. Only the comma separates decimals, so "0,5" is true while "1.5" is an error, as is
  // the empty text.
  for (const char* yes : {"True", "TRUE", "true", "1", "-2", " 1 ", "0,5"})
    EXPECT_TRUE(Variant(yes).AsBoolean()) << yes;
  for (const char* no : {"False", "fAlSe", "0", "0,0"}) EXPECT_FALSE(Variant(no).AsBoolean()) << no;
  for (const char* bad : {"maybe", "", "yes", "1.5", "T"})
    EXPECT_THROW(Variant(bad).AsBoolean(), EConvertError) << bad;
  EXPECT_TRUE(Variant(2.0).AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());

  // Surrounding spaces are ignored and fractions are cut toward zero, so -7.9 gives -7. True
  // converts to -1, not 1, and an unset Variant to 0. A number outside the integer range throws
  // instead of wrapping round.
  EXPECT_EQ(Variant(" 42 ").AsInteger(), 42);
  EXPECT_EQ(Variant(-7.9).AsInteger(), -7);
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_THROW(Variant("4x").AsInteger(), EConvertError);
  EXPECT_THROW(Variant(1e30).AsInteger(), EConvertError);
}

// Every field type, both formats: set, write, reopen, read.
TEST(FieldRoundTrip, EveryTypeReadsBackAfterReopening) {
  const std::vector<TFieldDef> fields = {
      {"C", 'C', 8},  {"N", 'N', 8, 2}, {"NI", 'N', 6}, {"F", 'F', 15, 3}, {"FS", 'F', 5, 1},
      {"F6", 'F', 9, 2}, {"FX", 'F', 16, 3},  {"I", 'I', 9},  {"L", 'L', 1},     {"D", 'D', 8},
      {"T", 'T', 4},  {"DT", 'd', 8},   {"P", 'P', 6},  {"M", 'M', 10},    {"X", 'X', 2}};
  // One row for each entry of fields, matched by position. The formats need separate columns
  // because some letters are typed only in the binary one: T and d keep plain text in a text table
  // but hold a time and a date-time in a binary one.
  struct TValue {
    Variant text, binary;  // written value for the text / binary format
    std::string textRead, binaryRead;
  };
  const std::vector<TValue> values = {
      {Variant(Utf8To1251("Ёлка")), Variant(Utf8To1251("Ёлка")), Utf8To1251("Ёлка    "), Utf8To1251("Ёлка")},
      {Variant("-12,5"), Variant("-12,5"), "-12,5", "-12,5"},
      {Variant(4321), Variant(4321), "4321", "4321"},
      {Variant("1,25"), Variant("1,25"), "          1.250", "1,25"},
      {Variant("0,5"), Variant("0,5"), "  0.5", "0,5"},
      {Variant("2,75"), Variant("2,75"), "     2.75", "2,75"},
      {Variant("-0,125"), Variant("-0,125"), "          -0.125", "-0,125"},
      {Variant("77"), Variant("77"), "77       ", "77"},
      {Variant(true), Variant(true), "True", "True"},
      {Variant("20240305"), Variant("05.03.2024"), "05.03.2024", "05.03.2024"},
      {Variant("1230"), Variant("12:30:00"), "1230", "30.12.1899 12:30:00"},
      {Variant("x"), Variant("05.03.2024 01:02:03"), "x       ", "05.03.2024 01:02:03"},
      {Variant("abc"), Variant("abcdef"), "abc   ", "abcdef"},
      {Variant(Utf8To1251("Заметка\r\nвторая")), Variant(Utf8To1251("Заметка\r\nвторая")),
       Utf8To1251("Заметка\r\nвторая"), Utf8To1251("Заметка\r\nвторая")},
      {Variant("zz"), Variant("zz"), "zz", ""},
  };
  ASSERT_EQ(fields.size(), values.size());
  for (bool binary : {false, true}) {
    const size_t width = RecordWidth(fields, binary);
    // The starting record is blank in the sense of each format: zero bytes for binary, spaces for
    // text.
    TTestTable table(fields, {std::string(width, binary ? '\0' : ' ')}, binary);
    table.SetMemo(FreshMemoFile());
    {
      TDBF_Data data(table.Base(), "rw", 0, true, true);
      ASSERT_TRUE(data.IsOpen());
      for (size_t i = 0; i < fields.size(); ++i)
        data.SetFieldByIndex(uint8_t(i), binary ? values[i].binary : values[i].text);
      data.WriteCurrent(true, false);
      // The first object is closed before the second opens the table, so the values checked below
      // come from the files and not from a shared buffer.
      data.Close();
    }
    TDBF_Data data(table.Base(), "r", 0, true, true);
    for (size_t i = 0; i < fields.size(); ++i) {
      Variant v;
      data.GetFieldByIndex(uint8_t(i), v);
      // Comparing text forms lets one column serve all kinds. In the text format N(8,2) reads as a
      // number and shows "-12,5", while F(15,3) comes back as its stored characters, "
      // 1.250".
      EXPECT_EQ(VariantToText(v), binary ? values[i].binaryRead : values[i].textRead)
          << (binary ? "binary " : "text ") << fields[i].Name;
    }
  }
}

}  // namespace
