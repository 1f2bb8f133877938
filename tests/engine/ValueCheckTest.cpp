// The check of typed values: what each field type takes, what it refuses and with
// which message, and that a taken value is stored exactly as checked.
#include <gtest/gtest.h>

#include "engine/TypedNumber.h"
#include "engine/ValueCheck.h"
#include "foundation/Cp1251Text.h"
#include "foundation/RussianLocale.h"
#include "tests/engine/CodecTables.h"

namespace {

TDBF_Field FieldOf(const TFieldDef& def, bool binary) {
  TDBF_Fields list;
  AddField(list, def.Name, def.Type, def.Length, def.Decimals, binary);
  if (binary) ComputeOffsets(list);
  return list.Items[0];
}

// The check of typed (UTF-8) for a one-field table, and the field's stored bytes
// after the checked value was stored (the bytes before when it was refused).
struct TStored {
  TCheckedValue check;
  std::string bytes;
};

TStored CheckAndStore(const TFieldDef& def, bool binary, const std::string& typed) {
  const TDBF_Field field = FieldOf(def, binary);
  const size_t width = binary ? field.BinarySize : field.Length;
  TTestTable table({def}, {std::string(width, binary ? '\0' : '#')}, binary);
  TDBF_Data data(table.Base(), "rw", 0, true, true);
  TStored result{CheckFieldValue(field, binary, Utf8ToCp1251(typed)), {}};
  if (result.check.Problem == TValueProblem::None) data.SetFieldByIndex(0, result.check.Value);
  result.bytes.assign(data.RecordBuffer().begin() + 1, data.RecordBuffer().begin() + 1 + std::ptrdiff_t(width));
  return result;
}

struct TTextCase {
  const char* name;
  TFieldDef def;
  const char* typed;
  TValueProblem problem;
  std::string stored;  // the field's bytes once a taken value is stored
};

TEST(ValueCheck, TextFormatTakesWhatReadsAndStoresItExactly) {
  using P = TValueProblem;
  const std::string refused8(8, '#');
  const std::vector<TTextCase> cases = {
      {"comma", {"N", 'N', 10, 2}, "1234,56", P::None, "   1234.56"},
      {"point", {"N", 'N', 10, 2}, "1234.56", P::None, "   1234.56"},
      {"digit groups", {"N", 'N', 10, 2}, "1 234,56", P::None, "   1234.56"},
      {"no-break space groups", {"N", 'N', 12, 0}, "1\u00a0234\u00a0567", P::None, "     1234567"},
      {"groups of two", {"N", 'N', 8}, "12 34", P::NotNumber, refused8},
      {"letters", {"N", 'N', 8}, "abc", P::NotNumber, refused8},
      {"two signs", {"N", 'N', 8}, "1.234,5", P::NotNumber, refused8},
      {"sign alone", {"N", 'N', 8}, "-", P::NotNumber, refused8},
      {"negative", {"N", 'N', 8, 2}, "-12,5", P::None, "  -12.50"},
      {"exponent", {"N", 'N', 8}, "1,5E3", P::None, "    1500"},
      {"half up", {"N", 'N', 8, 2}, "12,555", P::None, "   12.56"},
      {"half up negative", {"N", 'N', 8, 2}, "-12,555", P::None, "  -12.56"},
      {"below half", {"N", 'N', 8, 2}, "12,554", P::None, "   12.55"},
      {"half to a whole", {"N", 'N', 4}, "12,5", P::None, "  13"},
      {"rounds to zero", {"N", 'N', 5, 1}, "-0,04", P::None, "  0.0"},
      {"carry adds a digit", {"N", 'N', 6, 2}, "99,995", P::None, "100.00"},
      {"too wide", {"N", 'N', 8}, "123456789", P::NumberTooWide, refused8},
      {"widest", {"N", 'N', 8}, "99999999", P::None, "99999999"},
      {"too wide with decimals", {"N", 'N', 10, 2}, "99999999,99", P::NumberTooWide, std::string(10, '#')},
      {"too wide once rounded", {"N", 'N', 6, 2}, "999,995", P::NumberTooWide, std::string(6, '#')},
      {"wider than a double holds", {"N", 'N', 25, 2}, "1234567890123456789012,34", P::None,
       "1234567890123456789012.34"},
      {"blank number", {"N", 'N', 6, 2}, "   ", P::None, "      "},
      {"F right-aligned with point", {"F", 'F', 8, 3}, "12,345", P::None, "  12.345"},
      {"F not a number", {"F", 'F', 8, 3}, "12,3x", P::NotNumber, refused8},
      {"logical T", {"L", 'L', 1}, "t", P::None, "T"},
      {"logical Y", {"L", 'L', 1}, "Y", P::None, "T"},
      {"logical Д", {"L", 'L', 1}, "д", P::None, "T"},
      {"logical да", {"L", 'L', 1}, "Да", P::None, "T"},
      {"logical 1", {"L", 'L', 1}, "1", P::None, "T"},
      {"logical F", {"L", 'L', 1}, "f", P::None, "F"},
      {"logical N", {"L", 'L', 1}, "n", P::None, "F"},
      {"logical Н", {"L", 'L', 1}, "Н", P::None, "F"},
      {"logical нет", {"L", 'L', 1}, "НЕТ", P::None, "F"},
      {"logical 0", {"L", 'L', 1}, "0", P::None, "F"},
      {"logical blank", {"L", 'L', 1}, " ", P::None, " "},
      {"logical other", {"L", 'L', 1}, "может", P::NotLogical, "#"},
      {"logical True is no word of the field", {"L", 'L', 1}, "True", P::NotLogical, "#"},
      {"date", {"D", 'D', 8}, "05.03.2024", P::None, "20240305"},
      {"date short parts", {"D", 'D', 8}, "5.3.2024", P::None, "20240305"},
      {"date stored form", {"D", 'D', 8}, "20240305", P::None, "20240305"},
      {"date that does not exist", {"D", 'D', 8}, "31.02.2024", P::NotDate, refused8},
      {"date two-digit year", {"D", 'D', 8}, "05.03.24", P::NotDate, refused8},
      {"date with a time", {"D", 'D', 8}, "05.03.2024 12:00", P::NotDate, refused8},
      {"date blank", {"D", 'D', 8}, "", P::None, "        "},
      {"text fits", {"C", 'C', 5}, "Жуков", P::None, Utf8To866("Жуков")},
      {"text too long", {"C", 'C', 5}, "Жуковский", P::TextTooLong, "#####"},
      {"text keeps its leading blanks", {"C", 'C', 5}, "  ab", P::None, "  ab "},
  };
  for (const TTextCase& c : cases) {
    const TStored result = CheckAndStore(c.def, false, c.typed);
    EXPECT_EQ(result.check.Problem, c.problem) << c.name;
    EXPECT_EQ(result.bytes, c.stored) << c.name;
    EXPECT_EQ(result.check.Message.empty(), c.problem == TValueProblem::None) << c.name;
  }
}

struct TMessageCase {
  const char* name;
  TFieldDef def;
  bool binary;
  const char* typed;
  const char* message;  // UTF-8
};

TEST(ValueCheck, RefusalSaysWhatWasTypedAndWhatTheFieldTakes) {
  const std::vector<TMessageCase> cases = {
      {"not a number", {"QTY", 'N', 8}, false, "abc",
       "«abc» — не число. В поле QTY (N 8) вводится число: цифры, знак «-» и десятичный "
       "знак «,» или «.», например 1 234,56."},
      {"too wide, the range that fits", {"QTY", 'N', 8}, false, "123456789",
       "Число «123456789» не помещается в поле QTY (N 8): оно вмещает числа от -9999999 до "
       "99999999."},
      {"too wide with decimals", {"PRICE", 'N', 10, 2}, false, "99999999,99",
       "Число «99999999,99» не помещается в поле PRICE (N 10,2): оно вмещает числа от "
       "-999999,99 до 9999999,99."},
      {"no room for negatives", {"D1", 'N', 3, 1}, false, "12,5",
       "Число «12,5» не помещается в поле D1 (N 3,1): оно вмещает числа от 0 до 9,9."},
      {"no room for digits", {"D2", 'N', 2, 2}, false, "0,5",
       "Число «0,5» не помещается в поле D2 (N 2,2): в его ширине нет места для цифр целой "
       "части."},
      {"text too long", {"NAME", 'C', 5}, false, "Жуковский",
       "Текст длиной 9 симв. не помещается в поле NAME (C 5): оно вмещает не более 5 симв."},
      {"logical", {"FLAG", 'L', 1}, false, "может",
       "«может» — не логическое значение. В поле FLAG (L) вводится Д или Н, да или нет, T "
       "или F, Y или N, 1 или 0; пустое значение тоже допустимо."},
      {"date names its format", {"BORN", 'D', 8}, false, "1990-03-15",
       "«1990-03-15» — не дата. В поле BORN (D) вводится значение в формате дд.мм.гггг."},
      {"binary time", {"AT", 'T', 0}, true, "полдень",
       "«полдень» — не время. В поле AT (T) вводится значение в формате чч:мм:сс."},
      {"binary integer range", {"QTY", 'I', 4}, true, "-1",
       "Число «-1» не помещается в поле QTY (I): оно вмещает числа от 0 до 65535."},
  };
  for (const TMessageCase& c : cases) {
    const TCheckedValue check = CheckFieldValue(FieldOf(c.def, c.binary), c.binary, Utf8ToCp1251(c.typed));
    EXPECT_EQ(check.Message, Utf8ToCp1251(c.message)) << c.name;
  }
}

TEST(ValueCheck, TooLongTextOffersItsCutFormToStore) {
  const TStored refused = CheckAndStore({"NAME", 'C', 5}, false, "Жуковский");
  ASSERT_EQ(refused.check.Problem, TValueProblem::TextTooLong);
  EXPECT_EQ(refused.check.CutText, Utf8ToCp1251("Жуков"));
  // Binary C holds BinarySize bytes of the text without blanks at its ends.
  const TCheckedValue binary =
      CheckFieldValue(FieldOf({"NAME", 'C', 3}, true), true, Utf8ToCp1251("  abcd  "));
  EXPECT_EQ(binary.Problem, TValueProblem::TextTooLong);
  EXPECT_EQ(binary.CutText, "abc");
}

struct TBinaryCase {
  const char* name;
  TFieldDef def;
  const char* typed;
  TValueProblem problem;
  Variant readBack;  // the value read once stored (a refused value leaves zero bytes)
};

TEST(ValueCheck, BinaryFormatTakesWhatReadsBackAsTyped) {
  using P = TValueProblem;
  const Variant none;
  const std::vector<TBinaryCase> cases = {
      {"integer with groups", {"I", 'I', 9}, "1 234", P::None, Variant(int64_t(1234))},
      {"integer rounded", {"I", 'I', 9}, "12,5", P::None, Variant(int64_t(13))},
      {"integer largest", {"I", 'I', 4}, "65535", P::None, Variant(int64_t(65535))},
      {"integer too large", {"I", 'I', 4}, "65536", P::NumberTooWide, none},
      {"integer negative reads back unsigned", {"I", 'I', 9}, "-1", P::NumberTooWide, none},
      {"integer negative in eight bytes", {"I", 'I', 20}, "-1", P::None, Variant(int64_t(-1))},
      {"integer not a number", {"I", 'I', 9}, "x1", P::NotNumber, none},
      {"double with a point", {"F", 'F', 14, 2}, "12.5", P::None, Variant(12.5)},
      {"N rounded to its decimals", {"N", 'N', 14, 2}, "2,345", P::None, Variant(2.35)},
      {"single out of range", {"F", 'F', 4}, "1E39", P::NumberTooWide, none},
      {"logical да", {"L", 'L', 1}, "да", P::None, Variant(true)},
      {"logical other", {"L", 'L', 1}, "maybe", P::NotLogical, none},
      {"date", {"D", 'D', 8}, "05.03.2024", P::None, Variant::FromDateTime(EncodeDate(2024, 3, 5))},
      {"date stored form is not the binary one", {"D", 'D', 8}, "20240305", P::NotDate, none},
      {"date blank stays blank", {"D", 'D', 8}, "", P::None, Variant("")},
      {"time", {"T", 'T', 4}, "12:30", P::None, Variant::FromDateTime(EncodeTime(12, 30, 0, 0))},
      {"time with a date", {"T", 'T', 4}, "05.03.2024 12:30", P::NotDate, none},
      {"text fits", {"C", 'C', 5}, "abc", P::None, Variant("abc")},
  };
  for (const TBinaryCase& c : cases) {
    const TDBF_Field field = FieldOf(c.def, true);
    TTestTable table({c.def}, {std::string(field.BinarySize, '\0')}, true);
    TDBF_Data data(table.Base(), "rw", 0, true, true);
    const TCheckedValue check = CheckFieldValue(field, true, Utf8ToCp1251(c.typed));
    EXPECT_EQ(check.Problem, c.problem) << c.name;
    if (check.Problem != TValueProblem::None) continue;
    data.SetFieldByIndex(0, check.Value);
    Variant read;
    data.GetFieldByIndex(0, read);
    if (c.readBack.Kind() == Variant::TKind::Double)
      EXPECT_DOUBLE_EQ(read.DoubleValue(), c.readBack.DoubleValue()) << c.name;
    else
      EXPECT_EQ(read, c.readBack) << c.name << " " << VariantToText(read);
  }
}

TEST(ValueCheck, MemoTakesAnyText) {
  const std::string text = Utf8ToCp1251("строка 1\r\nстрока 2 и 99999999999999999999");
  const TCheckedValue check = CheckFieldValue(FieldOf({"NOTE", 'M', 10}, false), false, text);
  EXPECT_EQ(check.Problem, TValueProblem::None);
  EXPECT_EQ(check.Value, Variant(text));
}

struct TNumberCase {
  const char* text;
  bool reads;
  uint8_t decimals;
  const char* fixed;  // FixedText with "." once rounded to decimals
};

TEST(TypedNumber, ReadsExactlyAndRoundsHalfAwayFromZero) {
  const std::vector<TNumberCase> cases = {
      {"0", true, 0, "0"},           {"-0", true, 0, "0"},          {"+7", true, 1, "7.0"},
      {",5", true, 0, "1"},          {"-,5", true, 0, "-1"},        {"7.", true, 0, "7"},
      {"007,10", true, 2, "7.10"},   {" 12 ", true, 0, "12"},       {"1 234 567", true, 0, "1234567"},
      {"123 456", true, 0, "123456"}, {"1234 567", false, 0, ""},   {"1 23", false, 0, ""},
      {"1  234", false, 0, ""},      {"1 234 ,5", false, 0, ""},    {"1,2,3", false, 0, ""},
      {"1e", false, 0, ""},          {"1e1234", false, 0, ""},      {"E5", false, 0, ""},
      {"1,25e1", true, 1, "12.5"},   {"125e-2", true, 2, "1.25"},   {"5e-3", true, 2, "0.01"},
      {"4e-3", true, 2, "0.00"},     {"9,99", true, 1, "10.0"},     {"-9,95", true, 1, "-10.0"},
      {"0,9", true, 0, "1"},         {"0,49", true, 0, "0"},        {"", false, 0, ""},
      {"1_000", false, 0, ""},
  };
  for (const TNumberCase& c : cases) {
    TTypedNumber number;
    ASSERT_EQ(ReadTypedNumber(c.text, number), c.reads) << c.text;
    if (!c.reads) continue;
    RoundToDecimals(number, c.decimals);
    EXPECT_EQ(FixedText(number, '.'), c.fixed) << c.text;
    EXPECT_TRUE(IsStoredFixedText(FixedText(number, '.'), c.decimals)) << c.text;
  }
  EXPECT_FALSE(IsStoredFixedText("12,50", 2));
  EXPECT_FALSE(IsStoredFixedText("12.5", 2));
  EXPECT_FALSE(IsStoredFixedText("12.", 0));
  EXPECT_TRUE(IsStoredFixedText("  -3", 0));
}

}  // namespace
