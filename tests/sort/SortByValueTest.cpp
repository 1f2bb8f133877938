// The order of whole-table sorts by value: numbers, dates and logicals of both table
// formats, blanks, and today's order of character fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "foundation/RussianLocale.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"
#include "operations/BufSort.h"

namespace {

// Records A to H: numbers of several widths, negatives and blanks, dates across
// months and years (a blank and the 00000000 of other programs among them),
// logicals of every letter, Russian names with Ё and ё (stored in code page 866).
const std::vector<TFieldDef> kFields = {{"ID", 'C', 1},   {"QTY", 'N', 5},   {"PRICE", 'N', 8, 2},
                                        {"BORN", 'D', 8}, {"OK", 'L', 1},    {"NAME", 'C', 6}};
const std::vector<std::vector<std::string>> kRows = {
    {"A", "    3", "   -1.25", "19500101", "T", "Ёлка  "},
    {"B", "  102", "  -10.00", "19780501", "F", "Ель   "},
    {"C", "     ", "    2.50", "19510202", " ", "ель   "},
    {"D", "   12", "        ", "        ", "?", "Яков  "},
    {"E", "   -7", "   -2.50", "20241231", "t", "Абв   "},
    {"F", "    0", "  100.00", "00000000", "N", "абв   "},
    {"G", "   15", "    0.00", "20250101", "Y", "ёж    "},
    {"H", "  105", "   12.00", "19501231", "F", "Жук   "},
};

std::vector<std::string> Records() {
  std::vector<std::string> records;
  for (const auto& row : kRows) {
    std::string record = " ";
    for (const std::string& value : row) record += Utf8To866(value);
    records.push_back(record);
  }
  return records;
}

// The ID letters of the data file's records in their order.
std::string Letters(const std::string& dataPath) {
  const std::string bytes = ReadFileBytes(dataPath);
  std::string letters;
  for (uint32_t n = 1; n <= RecordCountOf(bytes); ++n) letters += RecordBytes(bytes, n)[1];
  return letters;
}

struct TOrderCase {
  const char* Name;
  std::vector<std::string> Keys;
  bool Descending;
  const char* Order;  // equal keys in the order of the exchange pass
};

class SortByValue : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(SortByValue, TextFormatTableSortsByTheFieldValues) {
  const TOrderCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("t");
  WriteFileBytes(base + ".dbf", TableImage(TextFormatVersion, kFields, Records(), 0, 1, 1));
  // The order without writing, as the window and the command line take it.
  const std::vector<uint32_t> numbers = SortedRecordNumbers(
      base, {c.Keys[0], c.Keys.size() > 1 ? c.Keys[1] : "", "", ""}, c.Descending);
  std::string unwritten;
  for (uint32_t number : numbers) unwritten += kRows[number - 1][0];
  EXPECT_EQ(unwritten, c.Order);
  CBufSort sort;
  sort.Load(base, c.Keys[0], c.Keys.size() > 1 ? c.Keys[1] : "", "", "");
  sort.Sort(c.Descending, nullptr);
  sort.WriteBack(base);
  EXPECT_EQ(Letters(base + ".dbf"), c.Order);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortByValue,
    ::testing::Values(
        // Today's text order gave 0, 102, 105, 12, 15, 3.
        TOrderCase{"QuantityAscending", {"QTY"}, false, "CEFADGBH"},
        TOrderCase{"QuantityDescending", {"QTY"}, true, "HBGDAFEC"},
        // Today's text order gave -1.25, -10.0, -2.5.
        TOrderCase{"PriceAscending", {"PRICE"}, false, "DBEAGCHF"},
        TOrderCase{"PriceDescending", {"PRICE"}, true, "FHCGAEBD"},
        // Today's text order sorted by the day of the month.
        TOrderCase{"DateAscendingWithEqualBlanks", {"BORN"}, false, "DFAHCBEG"},
        TOrderCase{"DateDescendingWithEqualBlanks", {"BORN"}, true, "GEBCHADF"},
        TOrderCase{"LogicalAscendingWithEquals", {"OK"}, false, "CDBFHAGE"},
        TOrderCase{"LogicalDescendingWithEquals", {"OK"}, true, "AEGFBHCD"},
        // Ё, ё, then А..Я, then а..я: the byte order of code page 1251, as today.
        TOrderCase{"NameAscending", {"NAME"}, false, "AGEBHDFC"},
        TOrderCase{"NameDescending", {"NAME"}, true, "CFDHBEGA"},
        TOrderCase{"LogicalThenQuantity", {"OK", "QTY"}, false, "CDFBHEAG"}),
    [](const ::testing::TestParamInfo<TOrderCase>& info) { return std::string(info.param.Name); });

// Binary-format numbers (8-byte integers, 6-byte reals, doubles), dates, times,
// date-times and logicals sort by value too, texts (zero-padded, short strings) as
// their trimmed texts.
TEST(SortByValueBinary, BinaryFormatFieldsSortByValue) {
  TTempDir dir;
  const std::string base = dir.Path("b");
  TDBF_Fields fields;
  AddField(fields, "ID", 'C', 1, 0, true);
  AddField(fields, "CNT", 'N', 20, 0, true);
  AddField(fields, "AMT", 'N', 10, 2, true);
  AddField(fields, "RATE", 'F', 15, 4, true);
  AddField(fields, "DAY", 'D', 8, 0, true);
  AddField(fields, "YES", 'L', 1, 0, true);
  AddField(fields, "TXT", 'C', 6, 0, true);
  AddField(fields, "SHORT", 'P', 5, 0, true);
  AddField(fields, "TM", 'T', 8, 0, true);
  AddField(fields, "STAMP", 'd', 8, 0, true);
  CreateTableFileWithoutLog(base, fields, true);
  const struct {
    const char* Id;
    int64_t Count;
    double Amount, Rate;
    int Year, Month, Day;
    bool Yes;
    const char *Text, *Short, *Time, *Stamp;
  } rows[] = {{"A", -5, 3.5, 0.25, 2024, 3, 1, true, "b", "zz", "12:00:00", "01.03.2024 10:00:00"},
              {"B", 100, -2.25, -1e9, 1999, 12, 31, false, "a", "m", "08:30:00", "01.03.2024 09:00:00"},
              {"C", 7, 0, 12.5, 2024, 2, 29, true, "ab", "", "23:59:59", "01.01.1999 23:00:00"},
              {"D", -1000, 1e6, -0.5, 1900, 1, 1, false, "", "ma", "00:00:01", "01.01.2030"}};
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    for (const auto& row : rows) {
      table.Append(true);
      table.SetFieldByName("ID", Variant(row.Id));
      table.SetFieldByName("CNT", Variant(row.Count));
      table.SetFieldByName("AMT", Variant(row.Amount));
      table.SetFieldByName("RATE", Variant(row.Rate));
      table.SetFieldByName("DAY", Variant::FromDateTime(EncodeDate(row.Year, row.Month, row.Day)));
      table.SetFieldByName("YES", Variant(row.Yes));
      table.SetFieldByName("TXT", Variant(row.Text));
      table.SetFieldByName("SHORT", Variant(row.Short));
      table.SetFieldByName("TM", Variant(row.Time));
      table.SetFieldByName("STAMP", Variant(row.Stamp));
      table.WriteCurrent(false, false);
    }
  }
  const struct {
    const char* Field;
    bool Descending;
    const char* Order;
  } cases[] = {{"CNT", false, "DACB"}, {"CNT", true, "BCAD"}, {"AMT", false, "BCAD"},
               {"RATE", false, "BDAC"}, {"DAY", false, "DBCA"}, {"DAY", true, "ACBD"},
               {"YES", false, "BDCA"}, {"TXT", false, "DBCA"}, {"SHORT", false, "CBDA"},
               {"TM", false, "DBAC"},  {"STAMP", false, "CBAD"}, {"STAMP", true, "DABC"}};
  for (const auto& c : cases) {
    const std::vector<uint32_t> numbers = SortedRecordNumbers(base, {c.Field, "", "", ""}, c.Descending);
    std::string order;
    for (uint32_t number : numbers) order += rows[number - 1].Id;
    EXPECT_EQ(order, c.Order) << c.Field << (c.Descending ? " descending" : " ascending");
  }
}

}  // namespace
