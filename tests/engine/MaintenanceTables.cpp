/*
 * Builds small tables through the engine and reads them back for comparison. MakeTable has to come
 * first, then one AppendRecord per record; each helper opens its own TDBF_Data, so calls share
 * nothing but the files on disk. The last two functions work on file bytes already read and open
 * nothing.
 */
#include "tests/engine/MaintenanceTables.h"

#include <gtest/gtest.h>

#include "tests/support/TableCreation.h"
#include "tests/support/TableImage.h"

TDateParts FixedMoment(int year, int month, int day) {
  TDateParts parts;
  parts.Year = year;
  parts.Month = month;
  parts.Day = day;
  parts.Hour = 10;
  parts.Minute = 22;
  parts.Second = 5;
  return parts;
}

void MakeTable(const std::string& basePath, const std::vector<TFieldDesign>& fields, bool binary) {
  TDBF_Fields list;
  for (const TFieldDesign& field : fields)
    AddField(list, field.Name, field.Type, field.Length, field.Decimals, binary);
  CreateTableFileWithoutLog(basePath, list, binary);
}

void AppendRecord(const std::string& basePath, const std::vector<std::string>& values,
                  bool deleted) {
  TDBF_Data table(basePath, "rw", 0, true, true);
  // A failed ASSERT leaves just this function; the calling test goes on.
  ASSERT_TRUE(table.IsOpen()) << basePath;
  table.Append(true);
  // An empty value skips its field, which keeps what Append put there. The index is cast to
  // uint8_t, so values must not exceed 256 entries.
  for (size_t i = 0; i < values.size(); ++i)
    if (!values[i].empty()) table.SetFieldByIndex(uint8_t(i), Variant(values[i]));
  table.WriteCurrent(true, deleted);
  table.Close();
}

std::vector<std::string> ReadColumn(const std::string& basePath, uint8_t field) {
  std::vector<std::string> texts;
  TDBF_Data table(basePath, "r", 0, true, true);
  EXPECT_TRUE(table.IsOpen()) << basePath;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    Variant value;
    table.GetFieldByIndex(field, value);
    texts.push_back(VariantToText(value));
  }
  return texts;
}

std::string ReadMarks(const std::string& basePath) {
  std::string marks;
  TDBF_Data table(basePath, "r", 0, true, true);
  EXPECT_TRUE(table.IsOpen()) << basePath;
  for (table.First(true); !table.Eof(); table.Next(true)) marks += table.IsDeleted() ? '*' : ' ';
  return marks;
}

uint32_t HeaderRecordCount(const std::string& fileBytes) { return RecordCountOf(fileBytes); }

std::string RecordsArea(const std::string& fileBytes) {
  // With a header size of 97 and 3 records of 19 bytes this gives the 57 bytes from offset 97;
  // anything behind the last record is left out.
  return fileBytes.substr(Word16At(fileBytes, HeaderSizeAt),
                          size_t(RecordCountOf(fileBytes)) * Word16At(fileBytes, RecordSizeAt));
}
