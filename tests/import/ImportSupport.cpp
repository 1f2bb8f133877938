/*
 * Builds tables for the import tests and reads them back in a form that compares with ==. The two
 * Make functions for a format create an empty table and pass rows of 1251 texts to FillTable,
 * which converts each by the field's type and appends it. Records goes the other way, turning
 * stored values into texts and bringing the different forms of "no value" to an empty string, so
 * that a table and its imported copy can be compared. Table paths are given without extension, and
 * the file copies expect targets that do not exist yet, because copy_file throws on an existing
 * one.
 */
#include "tests/import/ImportSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/DBF_File.h"
#include "engine/ValueCheck.h"
#include "foundation/Utf8Text.h"
#include "operations/import/ImportFields.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

// Cells are matched to fields by position, so a row may not have more cells than the table has
// fields. The numbers in deleted count records from 1.
void FillTable(const std::string& base, const std::vector<std::vector<std::string>>& rows,
               const std::vector<size_t>& deleted, TTableCodePage codePage) {
  TDBF_Data table;
  // The code page is set before Open, as Records does too, so that it is in place for everything
  // done with the open table.
  table.CodePage = uint8_t(codePage);
  ASSERT_TRUE(table.Open(base, "rw", 0, true, true));
  TDBF_Fields list;
  table.GetFieldList(list);
  const bool binary = table.IsBinaryFormat();
  for (size_t r = 0; r < rows.size(); ++r) {
    table.Append(true);
    table.ClearRecord(!binary);
    for (uint8_t f = 0; f < rows[r].size(); ++f) {
      // An empty cell is not written at all: the field keeps what ClearRecord left, which is how
      // the blank records come about.
      if (rows[r][f].empty()) continue;
      const TCheckedValue typed = CheckFieldValue(list.Items[f], binary, rows[r][f]);
      // A row that does not fit its field is a mistake in the test data; the message names the
      // field, and filling stops there.
      ASSERT_EQ(typed.Problem, TValueProblem::None) << list.Items[f].Name << ": " << Win1251ToUtf8(typed.Message);
      table.SetFieldByIndex(f, typed.Value);
    }
    // Row index r is record r + 1, so {2, 5} marks the rows with index 1 and 4.
    table.WriteCurrent(false, std::find(deleted.begin(), deleted.end(), r + 1) != deleted.end());
  }
  table.Close();
}

std::vector<TShownRecord> Records(const std::string& base, bool liveOnly) {
  std::vector<TShownRecord> records;
  TDBF_Data table;
  uint8_t header[TableHeaderBytes];
  {
    // The code page has to be known before the real open, so a first object reads only the header;
    // its scope ends before the table is opened again.
    TDBF_Data probe(base, "r", 0, false, false);
    EXPECT_TRUE(probe.IsOpen()) << base;
    probe.GetHeader(header);
  }
  const TTableCodePage codePage = DetectTableCodePage(header, base).CodePage;
  // A table in a code page other than the supported ones is read as 1251, so its records can still
  // be compared.
  table.CodePage = uint8_t(IsOtherCodePage(codePage) ? TableCodePage1251 : codePage);
  // EXPECT rather than ASSERT, because ASSERT needs a void function and this one returns the
  // records.
  EXPECT_TRUE(table.Open(base, "r", 0, true, true)) << base;
  TDBF_Fields list;
  table.GetFieldList(list);
  const bool binary = table.IsBinaryFormat();
  for (table.First(true); !table.Eof(); table.Next(true)) {
    if (liveOnly && table.IsDeleted()) continue;
    TShownRecord record;
    record.Deleted = table.IsDeleted();
    for (const TDBF_Field& field : list.Items) {
      // Skipped fields leave no gap, so an index into Texts counts only the fields that take text.
      if (!TakesText(field, binary, table.Family())) continue;
      // Blankness is judged on the raw bytes, and only for fields stored as characters: in a
      // binary integer four bytes of 0x20 are the number 538976288, not a blank.
      const uint8_t* bytes = table.RecordBuffer().data() + field.Offset;
      // A logical "?" is unknown, as a blank is (dbfread reads both as None).
      // A blank and a null are both no value, which a CSV file writes alike.
      const bool blank = !binary && !IsFoxProBinaryType(table.Family(), field.FieldType) &&
                         !IsDbase7BinaryType(table.Family(), field.FieldType) && field.FieldType != 'M' &&
                         (std::all_of(bytes, bytes + field.Length, [](uint8_t b) { return b == ' '; }) ||
                          (field.FieldType == 'L' && bytes[0] == '?'));
      Variant value;
      table.GetFieldValue(field, value);
      std::string text = blank ? std::string() : VariantToText(value);
      // Cuts trailing spaces: for "ab  " the last other character is at 1, so erasing starts at 2.
      // A text of spaces alone gives npos, and npos + 1 wraps to 0, which empties it.
      text.erase(text.find_last_not_of(' ') + 1);
      // Padding in front of an F number is no part of its value, so two tables that pad
      // differently still compare equal.
      if (field.FieldType == 'F') text.erase(0, text.find_first_not_of(' '));
      record.Texts.push_back(text);
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup. A deleted record with the texts "a" and
// "12,5" prints as "*|a|12,5".
void PrintTo(const TShownRecord& record, std::ostream* out) {
  *out << (record.Deleted ? "*" : " ");
  for (const std::string& text : record.Texts) *out << "|" << Win1251ToUtf8(text);
}

std::vector<TShownRecord> ShownRecords(const std::string& base) { return Records(base, false); }
std::vector<TShownRecord> LiveRecords(const std::string& base) { return Records(base, true); }

void MakeEmptyCopy(const std::string& source, const std::string& target) {
  std::string bytes = ReadFileBytes(source + ".dbf");
  // The header size is a little-endian 16-bit number: bytes 0x01 0x01 give 1 + 256 = 257. The
  // casts to uint8_t keep a byte above 0x7F from becoming negative.
  const size_t headerSize = uint8_t(bytes[8]) | size_t(uint8_t(bytes[9])) << 8;
  bytes.resize(headerSize);
  // Bytes 4 to 7 hold the record count; left as it was, it would announce records that the resize
  // has just cut off.
  std::fill(bytes.begin() + 4, bytes.begin() + 8, '\0');
  WriteFileBytes(target + ".dbf", bytes + "\x1A");
  // The memo file is copied whole, old texts included, and .cpg goes along because the code page
  // may depend on it.
  for (const char* extension : {".dbt", ".fpt", ".cpg"})
    if (std::filesystem::exists(source + extension))
      std::filesystem::copy_file(source + extension, target + extension);
}

void MakeTextFormatTable(const std::string& base, TTableCodePage codePage) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 20, 0, false);
  AddField(list, "QTY", 'N', 10, 2, false);
  AddField(list, "BIG", 'N', 19, 0, false);
  AddField(list, "RATE", 'F', 10, 4, false);
  AddField(list, "DAY", 'D', 8, 0, false);
  AddField(list, "OK", 'L', 1, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, list, false, codePage);
  // The rows are 1251 bytes whatever codePage is, so both code pages should show the same texts.
  // The values probe limits: 1234567890123456789 has more digits than a double can hold exactly,
  // 123,4567 uses all four decimals of RATE, and one memo runs past 700 characters.
  FillTable(base,
            {{"\xC8\xE2\xE0\xED\xEE\xE2 \xB9 5", "12,5", "1234567890123456789", "0,125", "05.03.2024", "T",
              "\xCF\xE0\xEC\xFF\xF2\xEA\xE0, \"\xEA\xE0\xE2\xFB\xF7\xEA\xE8\"; \xE8 \xF2\xE0\xE1\tx"},
             {"a, b; c", "-3,25", "-42", "-1,5", "31.12.1999", "F", "\xC4\xE2\xE5\r\n\xF1\xF2\xF0\xEE\xEA\xE8"},
             {"", "", "", "", "", "", ""},
             {"\"quoted\"", "0", "0", "0", "29.02.2000", "T", std::string(700, 'x') + "\n\xFF"},
             {"\xA8\xEB\xEA\xE0", "99999,99", "7", "123,4567", "01.01.1900", "F", "\r\n"},
             {"line", "0,01", "", "", "", "", "semi;colon,comma"}},
            {2, 5}, codePage);
}

void MakeBinaryFormatTable(const std::string& base) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 20, 0, true);
  AddField(list, "QTY", 'N', 10, 2, true);
  AddField(list, "RATE", 'F', 10, 3, true);
  AddField(list, "DAY", 'D', 8, 0, true);
  AddField(list, "OK", 'L', 1, 0, true);
  AddField(list, "NOTE", 'M', 4, 0, true);
  AddField(list, "CNT", 'I', 4, 0, true);
  AddField(list, "WHEN", 'T', 8, 0, true);
  AddField(list, "STAMP", 'd', 8, 0, true);
  AddField(list, "CODE", 'P', 10, 0, true);
  CreateTableFileWithoutLog(base, list, true, TableCodePage1251);
  // WHEN and STAMP get times with and without seconds, such as "12:30:15" and "01:00". The row of
  // empty cells leaves its record as ClearRecord made it.
  FillTable(base,
            {{"\xC8\xE2\xE0\xED", "12,5", "0,125", "05.03.2024", "T", "\xCF\xE0\xEC\xFF\xF2\xEA\xE0, \"x\"", "65535",
              "12:30:15", "05.03.2024 23:59:58", "\xCA\xEE\xE4"},
             {"a;b", "-3,25", "-1,5", "31.12.1999", "F", "two\r\nlines", "7", "00:00:01",
              "01.01.2000 00:00:00", "x,y"},
             {"gone", "1", "1", "01.01.2001", "T", "deleted", "1", "01:00", "01.01.2001 01:00", "z"},
             {"", "", "", "", "", "", "", "", "", ""}},
            {3}, TableCodePage1251);
}

// The name may include a folder, as in "foxpro/vfp_types". The .dbf must exist or copy_file
// throws, while the companion files are copied only if present.
void CopyDataTable(const std::string& name, const std::string& base) {
  const std::string from = std::string(DBF_CORPUS_DIR) + "/" + name;
  std::filesystem::copy_file(from + ".dbf", base + ".dbf");
  for (const char* extension : {".dbt", ".fpt", ".DBT", ".cpg"})
    if (std::filesystem::exists(from + extension)) std::filesystem::copy_file(from + extension, base + extension);
}
