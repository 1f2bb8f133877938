// The CSV text of the import: the separator and decimal sign found in tables of
// cases, and the RFC 4180 reading of quoted fields.
#include <gtest/gtest.h>

#include "foundation/Errors.h"
#include "operations/import/CsvText.h"

namespace {

struct TDetectionCase {
  const char* Name;
  const char* Text;
  bool Russian;
  char Separator;
  char Decimal;
};

const TDetectionCase DetectionCases[] = {
    {"PlainExport", "NAME,SUM,DAY\r\nA,12.50,2024-03-05\r\nB,-7.25,\r\n", false, ',', '.'},
    {"RussianExport", "NAME;SUM;DAY\r\nA;12,50;05.03.2024\r\nB;-7,25;\r\n", false, ';', ','},
    {"Tabs", "NAME\tSUM\nA\t1.5\nB\t2\n", false, '\t', '.'},
    // A quoted field holding the other separators does not mislead the count.
    {"QuotedSeparators", "NAME;CITY\n\"a;b, c\";d, e\nf;\"g\nh\"\n", false, ';', ','},
    {"CommaDecimalsQuotedInCommaFile", "NAME,SUM\nA,\"1,5\"\nB,\"2,25\"\n", false, ',', ','},
    {"PointDecimalsInSemicolonFile", "NAME;SUM\nA;1.5\nB;2.25\n", false, ';', '.'},
    {"NoNumbersSemicolon", "A;B\n1;2\n", false, ';', ','},
    {"NoNumbersComma", "A,B\n1,2\n", false, ',', '.'},
    {"HeaderOnly", "A;B;C\r\n", false, ';', ','},
    {"OneColumn", "NAME\nx\ny\n", false, ',', '.'},
    {"OneColumnRussian", "NAME\nx\ny\n", true, ';', ','},
    // Dates and times are no decimal numbers.
    {"DatesAreNoNumbers", "A;B\n05.03.2024;12:30\n", false, ';', ','},
    // The header has as many fields with ";" as the rows: a name with a comma does
    // not make "," the separator.
    {"CommaInHeaderName", "NAME, FULL;SUM\nA;1,5\n", false, ';', ','},
    {"Empty", "", false, ',', '.'},
};

class TCsvDetection : public testing::TestWithParam<TDetectionCase> {};

TEST_P(TCsvDetection, FindsSeparatorAndDecimalSign) {
  const TDetectionCase& c = GetParam();
  const TCsvDialect dialect = DetectCsvDialect(c.Text, c.Russian);
  EXPECT_EQ(dialect.Separator, c.Separator);
  EXPECT_EQ(dialect.Decimal, c.Decimal);
}

INSTANTIATE_TEST_SUITE_P(Cases, TCsvDetection, testing::ValuesIn(DetectionCases),
                         [](const testing::TestParamInfo<TDetectionCase>& info) { return info.param.Name; });

std::vector<std::vector<std::string>> ReadAll(const std::string& text, char separator) {
  TCsvReader reader(text, separator);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  while (reader.Next(fields)) records.push_back(fields);
  return records;
}

using TRecords = std::vector<std::vector<std::string>>;

TEST(CsvReader, ReadsQuotedFieldsWithSeparatorsQuotesAndLineBreaks) {
  EXPECT_EQ(ReadAll("a,\"b,c\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",,\"\"\r\nlast,x", ','),
            (TRecords{{"a", "b,c", "say \"hi\""}, {"two\r\nlines", "", ""}, {"last", "x"}}));
}

TEST(CsvReader, LineEndsAndEmptyLines) {
  EXPECT_EQ(ReadAll("a;b\n\nc;d\r\n", ';'), (TRecords{{"a", "b"}, {""}, {"c", "d"}}));
  EXPECT_EQ(ReadAll("a\rb\r", ','), (TRecords{{"a"}, {"b"}}));
}

TEST(CsvReader, AQuoteInsideAnUnquotedFieldStays) {
  EXPECT_EQ(ReadAll("5\" disk,x\n", ','), (TRecords{{"5\" disk", "x"}}));
}

TEST(CsvReader, CountsLinesOfQuotedLineBreaks) {
  TCsvReader reader("h\n\"a\nb\nc\"\nd\n", ',');
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.Next(fields));
  ASSERT_TRUE(reader.Next(fields));
  EXPECT_EQ(reader.Line(), 2u);
  ASSERT_TRUE(reader.Next(fields));
  EXPECT_EQ(reader.Line(), 5u);
  EXPECT_EQ(fields, std::vector<std::string>{"d"});
}

TEST(CsvReader, AQuoteLeftOpenIsAnError) {
  TCsvReader reader("h\nok\n\"never closed\nmore", ',');
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.Next(fields));
  ASSERT_TRUE(reader.Next(fields));
  EXPECT_THROW(reader.Next(fields), EDbfError);
}

}  // namespace
