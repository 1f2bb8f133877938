// What each text format writes for one small table, byte for byte: quoting and
// escapes, numbers as their stored digits, blanks, odd values as their stored text,
// the deleted records, the chosen fields, the encodings and the Russian form.
#include <gtest/gtest.h>

#include "operations/export/ExportValues.h"
#include "tests/export/ExportFixture.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TempDir.h"

namespace {

// One export and the exact bytes it must give. Name becomes part of the gtest test name, so it has
// to be unique and made of letters, digits or underscores. Expected holds UTF-8 unless the case
// converts it itself.
struct TFormatCase {
  const char* Name;
  TExportOptions Options;
  bool Cp1251Table;
  std::string Expected;
};

// The starting point of each case; the helpers below take the options by value and return them
// changed, so they can be nested around this call.
TExportOptions Options(TExportFormat format, TDeletedRecords deleted = TDeletedRecords::Skip) {
  TExportOptions options;
  options.Format = format;
  options.Deleted = deleted;
  return options;
}

TExportOptions WithEncoding(TExportOptions options, TExportEncoding encoding) {
  options.Encoding = encoding;
  return options;
}

// Sets the encoding along with the form, so the CSV case expects 1251 bytes with semicolons,
// decimal commas and dates such as 05.03.2024. The HTML case passes through here too, yet expects
// UTF-8 bytes and a matching charset line: HTML takes the form but not the encoding.
TExportOptions Russian(TExportOptions options) {
  options.Russian = true;
  options.Encoding = TExportEncoding::Cp1251;
  return options;
}

// Names are matched without regard to case and the columns follow the list, not the table: {"ok",
// "Name"} gives the header OK,NAME.
TExportOptions WithFields(TExportOptions options, std::vector<std::string> fields) {
  options.Fields = std::move(fields);
  return options;
}

// Record numbers start at 1 and the rows follow the list. The deleted choice and the filter still
// apply to listed records: {3, 2, 1} with the filter OK loses record 3, whose OK is F, and record
// 2, which is deleted, leaving record 1. An empty list exports no rows, only the header, while
// options that never set Records export the whole table.
TExportOptions WithRecords(TExportOptions options, std::vector<uint32_t> records, std::string where = {}) {
  options.Records = std::move(records);
  options.Where = std::move(where);
  return options;
}

// The expected texts are assembled from shared pieces, so a change in how one value is written
// shows in every CSV case that holds it. JSON and SQL leave readable numbers bare but quote
// "*******", since a bare one would not parse as a number.
std::vector<TFormatCase> FormatCases() {
  const std::string head = "NAME,SUM,DAY,OK,NOTE\r\n";
  // The name is quoted for its comma and quotes, with each inner quote doubled; the memo is quoted
  // for its line break, which stays as the stored CR LF.
  const std::string first = "\"Ёж, \"\"я\"\"\",12.50,2024-03-05,true,\"a\r\nb\"\r\n";
  // The stored "-.50" gains a zero before its point, and the blank date, the "?" logical and the
  // blank memo all become empty cells.
  const std::string deleted = "del,-0.50,,,\r\n";
  // "x;y" stays unquoted because the separator here is a comma; the Russian form separates with
  // semicolons and therefore quotes it. 20241340 has no month 13, so it keeps its stored digits
  // instead of gaining dashes.
  const std::string odd = "x;y,*******,20241340,false,\r\n";
  return {
      {"CsvSkipsDeleted", Options(TExportFormat::Csv), false, head + first + odd},
      {"CsvFromCp1251Table", Options(TExportFormat::Csv), true, head + first + odd},
      {"CsvIncludesDeleted", Options(TExportFormat::Csv, TDeletedRecords::Include), false,
       "_DELETED," + head + "false," + first + "true," + deleted + "false," + odd},
      {"CsvOnlyDeleted", Options(TExportFormat::Csv, TDeletedRecords::Only), false, head + deleted},
      {"CsvChosenFieldsInTheirOrder", WithFields(Options(TExportFormat::Csv), {"ok", "Name"}), false,
       "OK,NAME\r\ntrue,\"Ёж, \"\"я\"\"\"\r\nfalse,x;y\r\n"},
      {"CsvInTheGivenRecordOrder", WithRecords(Options(TExportFormat::Csv), {3, 1, 2}), false, head + odd + first},
      {"CsvGivenOrderWithTheDeleted", WithRecords(Options(TExportFormat::Csv, TDeletedRecords::Include), {2, 3, 1}),
       false, "_DELETED," + head + "true," + deleted + "false," + odd + "false," + first},
      {"CsvGivenOrderPassesOverNumbersPastTheEnd",
       WithRecords(Options(TExportFormat::Csv, TDeletedRecords::Include), {0, 3, 9, 4, 1}), false,
       "_DELETED," + head + "false," + odd + "false," + first},
      {"CsvGivenOrderAndFilter", WithRecords(Options(TExportFormat::Csv), {3, 2, 1}, "OK"), false, head + first},
      {"CsvNoGivenRecords", WithRecords(Options(TExportFormat::Csv), {}), false, head},
      {"CsvInCp1251", WithEncoding(Options(TExportFormat::Csv), TExportEncoding::Cp1251), false,
       Utf8To1251(head + first + odd)},
      {"CsvInCp866", WithEncoding(Options(TExportFormat::Csv), TExportEncoding::Cp866), true,
       Utf8To866(head + first + odd)},
      {"CsvRussianForm", Russian(Options(TExportFormat::Csv)), false,
       Utf8To1251("NAME;SUM;DAY;OK;NOTE\r\n\"Ёж, \"\"я\"\"\";12,50;05.03.2024;true;\"a\r\nb\"\r\n"
                  "\"x;y\";*******;20241340;false;\r\n")},
      {"Tsv", Options(TExportFormat::Tsv), false,
       "NAME\tSUM\tDAY\tOK\tNOTE\r\n\"Ёж, \"\"я\"\"\"\t12.50\t2024-03-05\ttrue\t\"a\r\nb\"\r\n"
       "x;y\t*******\t20241340\tfalse\t\r\n"},
      {"Json", Options(TExportFormat::Json, TDeletedRecords::Include), false,
       "[\n{\"_DELETED\":false,\"NAME\":\"Ёж, \\\"я\\\"\",\"SUM\":12.50,\"DAY\":\"2024-03-05\",\"OK\":true,"
       "\"NOTE\":\"a\\r\\nb\"},\n"
       "{\"_DELETED\":true,\"NAME\":\"del\",\"SUM\":-0.50,\"DAY\":null,\"OK\":null,\"NOTE\":null},\n"
       "{\"_DELETED\":false,\"NAME\":\"x;y\",\"SUM\":\"*******\",\"DAY\":\"20241340\",\"OK\":false,\"NOTE\":null}\n]\n"},
      {"JsonWithoutRecords", WithFields(Options(TExportFormat::Json, TDeletedRecords::Only), {"OK"}), false,
       "[\n{\"OK\":null}\n]\n"},
      {"Jsonl", Options(TExportFormat::Jsonl), false,
       "{\"NAME\":\"Ёж, \\\"я\\\"\",\"SUM\":12.50,\"DAY\":\"2024-03-05\",\"OK\":true,\"NOTE\":\"a\\r\\nb\"}\n"
       "{\"NAME\":\"x;y\",\"SUM\":\"*******\",\"DAY\":\"20241340\",\"OK\":false,\"NOTE\":null}\n"},
      {"Sql", Options(TExportFormat::Sql, TDeletedRecords::Include), false,
       "BEGIN;\nCREATE TABLE \"t\" (\"_DELETED\" BOOLEAN, \"NAME\" VARCHAR(12), \"SUM\" NUMERIC(8,2), \"DAY\" DATE, "
       "\"OK\" BOOLEAN, \"NOTE\" TEXT);\n"
       "INSERT INTO \"t\" VALUES (FALSE, 'Ёж, \"я\"', 12.50, '2024-03-05', TRUE, 'a\r\nb');\n"
       "INSERT INTO \"t\" VALUES (TRUE, 'del', -0.50, NULL, NULL, NULL);\n"
       "INSERT INTO \"t\" VALUES (FALSE, 'x;y', '*******', '20241340', FALSE, NULL);\nCOMMIT;\n"},
      {"HtmlRussianForm", Russian(Options(TExportFormat::Html)), false,
       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>t</title>\n"
       "<style>td { white-space: pre-wrap; vertical-align: top; }</style>\n</head>\n<body>\n<table>\n<thead>\n"
       "<tr><th>NAME</th><th>SUM</th><th>DAY</th><th>OK</th><th>NOTE</th></tr>\n</thead>\n<tbody>\n"
       "<tr><td>Ёж, &quot;я&quot;</td><td>12,50</td><td>05.03.2024</td><td>true</td><td>a\r\nb</td></tr>\n"
       "<tr><td>x;y</td><td>*******</td><td>20241340</td><td>false</td><td></td></tr>\n"
       "</tbody>\n</table>\n</body>\n</html>\n"},
  };
}

class TExportFormatTest : public ::testing::TestWithParam<TFormatCase> {};

// Each case gets its own folder, so no output of another case can be compared by mistake. The
// table is always written as "t", which is where the SQL table name and the HTML title in the
// expected texts come from.
TEST_P(TExportFormatTest, WritesTheExpectedBytes) {
  const TFormatCase& c = GetParam();
  TTempDir dir;
  const TExportRun run = ExportSmallTable(dir.Dir().string(), SmallExportTable(c.Cp1251Table), c.Options);
  EXPECT_EQ(run.Output, c.Expected);
}

// Without this naming function gtest would number the cases, and a failure would not tell which
// format broke.
INSTANTIATE_TEST_SUITE_P(Formats, TExportFormatTest, ::testing::ValuesIn(FormatCases()),
                         [](const ::testing::TestParamInfo<TFormatCase>& info) { return info.param.Name; });

// The odd number and date of the third record are counted once each; the deleted
// record's are not looked at when it is left out.
TEST(ExportWarningsTest, CountsEveryValueWrittenAsStored) {
  // The two values are "*******" and 20241340, both in record 3. The second export writes the same
  // "t" and "out" again, so it also runs over an existing output file; its two records are 1 and
  // 3.
  TTempDir dir;
  EXPECT_EQ(ExportSmallTable(dir.Dir().string(), SmallExportTable(false), Options(TExportFormat::Csv)).Result.Unreadable,
            2u);
  EXPECT_EQ(ExportSmallTable(dir.Dir().string(), SmallExportTable(false), Options(TExportFormat::Csv)).Result.Records,
            2u);
}

TEST(ExportWarningsTest, NamesAFieldTheTableLacks) {
  TTempDir dir;
  EXPECT_THROW(
      ExportSmallTable(dir.Dir().string(), SmallExportTable(false), WithFields(Options(TExportFormat::Csv), {"NOPE"})),
      ENoSuchField);
  // A refused export must not leave an empty or half-written output behind that could pass for a
  // finished one.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out")));
}

}  // namespace
