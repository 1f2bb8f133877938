// The values an export takes from stored bytes: number texts as their digits, the
// binary format's values through the field codec, and the texts' encodings.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "engine/LetterCase.h"
#include "foundation/RussianLocale.h"
#include "operations/export/ExportValues.h"
#include "operations/export/TableExport.h"
#include "operations/export/TextEncoder.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

// A stored field text and the digits expected from it.
struct TNumberCase {
  const char* Stored;
  const char* Digits;  // nullptr: not a number
};

TEST(CanonicalNumberTest, KeepsTheStoredDigitsAndRefusesTheRest) {
  const TNumberCase cases[] = {
      {"   12.50", "12.50"},
      {"12.5", "12.5"},
      {" +007.50 ", "7.50"},
      {"-.5", "-0.5"},
      {"5.", "5"},
      {"-0.00", "0.00"},
      {"000", "0"},
      {"1,25", "1.25"},
      {"1234567890123456789", "1234567890123456789"},
      {"-9999999999999999999.99", "-9999999999999999999.99"},
      {"-0", "0"},
      {"0.5", "0.5"},
      {"-12", "-12"},
      {"+0", "0"},
      {"", nullptr},
      {"   ", nullptr},
      {"1.2.3", nullptr},
      {"1e5", nullptr},
      {"--1", nullptr},
      {"+", nullptr},
      {".", nullptr},
      {"12 3", nullptr},
      {"*****", nullptr},
  };
  for (const TNumberCase& c : cases) {
    std::string scratch = "unchanged";
    // A view owns no bytes, so scratch has to live until the digits are compared.
    std::string_view digits;
    const bool number = CanonicalNumber(c.Stored, scratch, digits);
    EXPECT_EQ(number, c.Digits != nullptr) << c.Stored;
    // For a refused text only the return value counts; digits is not looked at.
    if (c.Digits) {
      EXPECT_EQ(digits, c.Digits) << c.Stored;
    }
  }
}

TEST(TextEncoderTest, GivesEveryCharacterOfTheCodePageItsOwnForm) {
  const TTextEncoder dos(TableCodePage866, TExportEncoding::Utf8);
  EXPECT_EQ(dos.Encoded("\x80\xAF\xF0\xB0\xFE\xFC"), "АпЁ░■№");
  const TTextEncoder windows(TableCodePage1251, TExportEncoding::Utf8);
  EXPECT_EQ(windows.Encoded("\xC0\xFF\xA8\xB9"), "АяЁ№");
  // 866's box drawing has no 1251 character; 1251's quotes none in 866.
  EXPECT_EQ(TTextEncoder(TableCodePage866, TExportEncoding::Cp1251).Encoded("\xB0\x80"), "?\xC0");
  EXPECT_EQ(TTextEncoder(TableCodePage1251, TExportEncoding::Cp866).Encoded("\xAB\xC0"), "?\x80");
  // ASCII bytes must map to themselves, zero included, hence a string built with a length of 1
  // rather than from a C string.
  for (int c = 0; c < 128; ++c) EXPECT_EQ(dos.Of(uint8_t(c)), std::string(1, char(c)));
}

// In UTF-8, П to п changes only the second byte, but Р (D0 A0) to р (D1 80) changes the first as
// well, so the word covers both halves of the alphabet. Ѐ and Ё lie outside the А to Я range and
// need their own shift.
TEST(ExportUtf8LowerCaseTest, LowersLatinAndCyrillicCapitals) {
  EXPECT_EQ(Utf8LowerCase("NAME_Ёж_ПРИВЕТ_Яя_Ѐ"), "name_ёж_привет_яя_ѐ");
}

// The binary format's integers, reals, dates, times and date-times come through
// the field codec as values, written as numbers and ISO texts.
TEST(BinaryFormatExportTest, WritesTheCodecsValues) {
  TTempDir dir;
  const std::string base = dir.Path("b");
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 10, 0, true);
  AddField(list, "SUM", 'N', 10, 2, true);
  AddField(list, "QTY", 'N', 5, 0, true);
  AddField(list, "RATE", 'F', 15, 4, true);
  AddField(list, "OK", 'L', 1, 0, true);
  AddField(list, "DAY", 'D', 8, 0, true);
  AddField(list, "AT", 'T', 8, 0, true);
  AddField(list, "STAMP", 'd', 8, 0, true);
  AddField(list, "NOTE", 'M', 10, 0, true);
  CreateTableFileWithoutLog(base, list, true);
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.Append(true);
    // Handed over as 1251 bytes, while the export below is given code page 866 and must still
    // write "Имя".
    table.SetFieldByIndex(0, Variant(std::string("\xC8\xEC\xFF")));  // "Имя"
    table.SetFieldByIndex(1, Variant(12.5));
    table.SetFieldByIndex(2, Variant(int64_t(42)));
    // Has no exact binary form, yet must come out as 0.1 and not as a long run of digits.
    table.SetFieldByIndex(3, Variant(0.1));
    table.SetFieldByIndex(4, Variant(true));
    table.SetFieldByIndex(5, Variant::FromDateTime(EncodeDate(2024, 3, 5)));
    // A time without a day falls on day zero of the date-time count, so it is exported as
    // 1899-12-30T10:20:30.
    table.SetFieldByIndex(6, Variant::FromDateTime(EncodeTime(10, 20, 30, 0)));
    table.SetFieldByIndex(7, Variant::FromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 58, 0)));
    table.SetFieldByIndex(8, Variant(std::string("memo \xF2\xE5\xEA\xF1\xF2")));  // "текст"
    table.WriteCurrent(true, false);
    // A record with no field set shows what blanks become: numbers 0, the logical false, the name
    // an empty string, but the date and the memo null.
    table.Append(true);
    table.WriteCurrent(true, false);
    table.Close();
  }
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  TExportOptions options;
  options.Format = TExportFormat::Jsonl;
  ExportTable(table, TableCodePage866, options, dir.Path("out.jsonl"));
  EXPECT_EQ(ReadFileBytes(dir.Path("out.jsonl")),
            "{\"NAME\":\"Имя\",\"SUM\":12.5,\"QTY\":42,\"RATE\":0.1,\"OK\":true,\"DAY\":\"2024-03-05\","
            "\"AT\":\"1899-12-30T10:20:30\",\"STAMP\":\"2024-03-05T23:59:58\",\"NOTE\":\"memo текст\"}\n"
            "{\"NAME\":\"\",\"SUM\":0,\"QTY\":0,\"RATE\":0,\"OK\":false,\"DAY\":null,"
            "\"AT\":\"1899-12-30T00:00:00\",\"STAMP\":\"1899-12-30T00:00:00\",\"NOTE\":null}\n");
}

}  // namespace
