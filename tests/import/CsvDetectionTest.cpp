// The CSV text of the import: the separator and decimal sign found in tables of
// cases, and the RFC 4180 reading of quoted fields.
#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

// Every piece ends behind a line feed outside quotes, the pieces cover the text in
// order, and each piece's first line and line count agree with the text.
TEST(CsvPieces, CutBetweenRecordsAndCountLines) {
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += i % 7 == 0 ? "a,\"two\nlines, \"\"quoted\"\"\"\n" : "b," + std::to_string(i) + "\n";
  for (const size_t pieceBytes : {size_t(1), size_t(10), size_t(64), size_t(1000), size_t(100000)}) {
    SCOPED_TRACE(pieceBytes);
    const std::vector<TCsvPiece> pieces = SplitCsvText(text, pieceBytes, 2, 4);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front().Begin, 0u);
    EXPECT_EQ(pieces.back().End, text.size());
    size_t line = 2;
    for (size_t k = 0; k < pieces.size(); ++k) {
      if (k > 0) {
        EXPECT_EQ(pieces[k].Begin, pieces[k - 1].End);
      }
      EXPECT_EQ(pieces[k].FirstLine, line);
      const std::string_view piece(text.data() + pieces[k].Begin, pieces[k].End - pieces[k].Begin);
      const size_t feeds = size_t(std::count(piece.begin(), piece.end(), '\n'));
      EXPECT_EQ(pieces[k].Lines, feeds);
      line += feeds;
      // Read alone, each piece gives whole records.
      TCsvReader reader(piece, ',');
      std::vector<std::string> fields;
      while (reader.Next(fields)) EXPECT_EQ(fields.size(), 2u);
    }
  }
}

TEST(CsvPieces, EmptyTextIsOnePiece) {
  const std::vector<TCsvPiece> pieces = SplitCsvText("", 10, 1, 2);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].End, 0u);
}

}  // namespace
