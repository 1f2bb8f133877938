// Filter expressions: a table of expressions with their results on one record, a
// table of wrong ones with the position and what was expected there, and the letter
// case of 866 and 1251 text.
#include <gtest/gtest.h>

#include "operations/FilterExpression.h"
#include "tests/support/CyrillicText.h"

namespace {

// NAME C(12) "Иванов" + blanks, QTY N 12.5, BORN D 1990-04-07, PAID L true, NOTE
// memo "первая строка", SPARE N blank, GONE D blank; record 17, marked deleted.
class TSampleRecord : public TFilterRecord {
public:
  static std::vector<TFilterField> Fields() {
    return {{"NAME", TFilterType::Text}, {"QTY", TFilterType::Number}, {"BORN", TFilterType::Date},
            {"PAID", TFilterType::Logical}, {"NOTE", TFilterType::Text}, {"SPARE", TFilterType::Number},
            {"GONE", TFilterType::Date}, {Utf8To1251("ГОРОД"), TFilterType::Text}};
  }
  void FieldValue(int field, TFilterValue& value) const override {
    ++reads[size_t(field)];
    value = TFilterValue();
    value.Type = Fields()[size_t(field)].Type;
    switch (field) {
      case 0: value.Text = Utf8To1251("Иванов") + "      "; break;
      case 1: value.Number = 12.5; break;
      case 2: value.Date = 19900407; break;
      case 3: value.Flag = true; break;
      case 4: value.Text = Utf8To1251("первая строка"); break;
      case 5:
      case 6: value.Blank = true; break;
      default: value.Text = Utf8To1251("Ёлкино"); break;
    }
  }
  uint32_t RecordNumber() const override { return 17; }
  bool Deleted() const override { return true; }
  mutable std::vector<int> reads = std::vector<int>(8, 0);
};

struct TResultCase {
  const char* Expression;  // UTF-8
  bool Result;
};

class TFilterResultTest : public ::testing::TestWithParam<TResultCase> {};

TEST_P(TFilterResultTest, GivesItsResult) {
  const TFilterExpression expression(Utf8To1251(GetParam().Expression), TSampleRecord::Fields(), false);
  EXPECT_EQ(expression.Matches(TSampleRecord()), GetParam().Result) << GetParam().Expression;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TFilterResultTest,
    ::testing::ValuesIn(std::vector<TResultCase>{
        // Texts: = is a prefix test without the right side's trailing blanks, ==
        // the whole text, < > by bytes with blanks padding the shorter.
        {"NAME = \"Иванов\"", true},
        {"NAME = \"Ив\"", true},
        {"NAME = \"Иванов   \"", true},
        {"NAME = \"\"", true},
        {"NAME = \"Иванова\"", false},
        {"NAME == \"Иванов\"", false},
        {"TRIM(NAME) == \"Иванов\"", true},
        {"NAME <> 'Петров'", true},
        {"NAME # [Ив]", false},
        {"NAME != \"Пе\"", true},
        {"NAME < \"Петров\"", true},
        {"NAME > \"Иванов\"", false},
        {"NAME >= \"Иванов\"", true},
        {"\"ван\" $ NAME", true},
        {"\"ВАН\" $ NAME", false},
        {"\"ВАН\" $ UPPER(NAME)", true},
        {"\"строка\" $ NOTE .AND. LEN(NOTE) = 13", true},
        // Numbers, dates, logicals.
        {"QTY = 12.5", true},
        {"QTY > 12 .AND. QTY < 13", true},
        {"QTY >= -1", true},
        {"BORN = {^1990-04-07}", true},
        {"BORN < {^1990-04-08} .AND. BORN > CTOD(\"06.04.1990\")", true},
        {"BORN = CTOD(\" 7.4.1990 \")", true},
        {"YEAR(BORN) = 1990 .AND. MONTH(BORN) = 4 .AND. DAY(BORN) = 7", true},
        {"DTOS(BORN) = \"19900407\"", true},
        {"PAID", true},
        {"PAID = .F.", false},
        {".NOT. PAID", false},
        {"!PAID .OR. QTY = 12.5", true},
        {"PAID .and. .t.", true},
        // Blank values and EMPTY.
        {"EMPTY(SPARE) .AND. EMPTY(GONE) .AND. GONE = {}", true},
        {"EMPTY(NAME)", false},
        {"EMPTY(\"   \") .AND. EMPTY(0) .AND. EMPTY(.F.)", true},
        {"GONE < {^0001-01-01}", true},
        {"DTOS(GONE) = \"        \"", true},
        {"CTOD(\"31.02.1990\") = {}", true},
        // Text functions.
        {"SUBSTR(NAME, 2, 3) == \"ван\"", true},
        {"SUBSTR(NAME, 5) == \"ов      \"", true},
        {"SUBSTR(NAME, 40) == \"\"", true},
        {"LEFT(NAME, 2) == \"Ив\" .AND. RIGHT(TRIM(NAME), 2) == \"ов\"", true},
        {"RIGHT(NAME, 99) == NAME", true},
        {"ALLTRIM(\"  а б  \") == \"а б\" .AND. LTRIM(\"  а \") == \"а \"", true},
        {"LEN(TRIM(NAME)) = 6 .AND. LEN(NAME) = 12", true},
        {"LOWER(NAME) = \"иванов\"", true},
        {"UPPER(ГОРОД) == \"ЁЛКИНО\"", true},
        {"VAL(\" 12,5кг\") = 12.5 .AND. VAL(\"x\") = 0 .AND. VAL(\"-3.25\") = -3.25", true},
        {"STR(QTY, 6, 1) == \"  12.5\"", true},
        {"STR(QTY) == \"        13\"", true},
        {"STR(123456, 3) == \"***\"", true},
        // Record functions, precedence and parentheses.
        {"DELETED() .AND. RECNO() = 17", true},
        {"QTY = 1 .OR. QTY = 12.5 .AND. PAID", true},
        {"(QTY = 1 .OR. QTY = 12.5) .AND. .NOT. PAID", false},
        {".NOT. QTY = 1", true},
        {"name = \"Ив\" .and. город = \"Ёл\"", true},
    }));

struct TErrorCase {
  const char* Expression;  // UTF-8, one byte per character in code page 1251
  int Position;
  const char* Expected;
};

class TFilterErrorTest : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(TFilterErrorTest, NamesThePositionAndWhatWasExpected) {
  const TErrorCase& c = GetParam();
  try {
    TFilterExpression(Utf8To1251(c.Expression), TSampleRecord::Fields(), false);
    FAIL() << c.Expression << " parsed";
  } catch (const TFilterError& error) {
    EXPECT_EQ(error.Position, c.Position) << c.Expression;
    EXPECT_EQ(error.Expected, c.Expected) << c.Expression;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TFilterErrorTest,
    ::testing::ValuesIn(std::vector<TErrorCase>{
        {"", 1, "значение, поле или функция"},
        {"NAME =", 7, "значение, поле или функция"},
        {"NAMES = \"a\"", 1, "имя поля"},
        {"FOO(NAME)", 1, "имя функции"},
        {"NAME = 5", 8, "текст"},
        {"QTY = \"5\"", 7, "число"},
        {"BORN > 1990", 8, "дата"},
        {"QTY $ NAME", 7, "текст слева от $"},
        {"NAME", 1, "логическое выражение"},
        {"PAID .AND. QTY", 12, "логическое значение"},
        {".NOT. NAME", 7, "логическое значение"},
        {"(PAID", 6, ")"},
        {"PAID)", 5, "конец выражения или оператор"},
        {"NAME = \"Ив", 11, "закрывающая \""},
        {"BORN = {^1990-02-30}", 8, "дата {^гггг-мм-дд}"},
        {"BORN = {^1990-02-03", 20, "закрывающая }"},
        {"PAID .ANDX. PAID", 6, ".AND., .OR., .NOT., .T. или .F."},
        {"SUBSTR(NAME) = \"a\"", 12, ","},
        {"SUBSTR(NAME, 1, 2, 3) = \"a\"", 18, ")"},
        {"LEFT(NAME; 2) = \"a\"", 10, ","},
        {"SUBSTR(NAME, 1; 2) = \"a\"", 15, ", или )"},
        {"YEAR(NAME) = 1", 6, "дата"},
        {"RECNO(1) = 1", 7, ")"},
        {"PAID & PAID", 6, "конец выражения или оператор"},
        {"NAME = ;", 8, "значение, поле или функция"},
        {"QTY = -\"1\"", 8, "число"},
    }));

TEST(FilterErrorTextTest, SaysPositionAndExpectation) {
  EXPECT_EQ(FilterErrorText({7, ")"}), "Позиция 7: ожидается )");
}

// Only the fields an expression names are read, and .AND./.OR. read their right
// side only when it decides.
TEST(FilterExpressionTest, ReadsOnlyTheFieldsItNeeds) {
  const TFilterExpression expression("QTY = 1 .AND. NAME = \"x\" .OR. PAID", TSampleRecord::Fields(), false);
  EXPECT_EQ(expression.UsedFields(), (std::vector<int>{0, 1, 3}));
  TSampleRecord record;
  EXPECT_TRUE(expression.Matches(record));
  EXPECT_EQ(record.reads, (std::vector<int>{0, 1, 0, 1, 0, 0, 0, 0}));
}

// UPPER and LOWER follow the table's code page: in 866 text the 1251 bytes that
// stand for 866's box drawing keep their value, in 1251 text they are letters.
TEST(FilterExpressionTest, LetterCaseFollowsTheTableCodePage) {
  // 0x80 is "Ђ" in 1251 (lower case 0x90 "ђ") and "░" of 866 in 1251 bytes.
  const std::vector<TFilterField> fields = {{"T", TFilterType::Text}};
  const std::string expression = "LOWER(\"\x80\xC0\") == \"\x90\xE0\"";
  const std::string same = "LOWER(\"\x80\xC0\") == \"\x80\xE0\"";
  const TSampleRecord record;
  EXPECT_TRUE(TFilterExpression(expression, fields, false).Matches(record));
  EXPECT_FALSE(TFilterExpression(same, fields, false).Matches(record));
  EXPECT_TRUE(TFilterExpression(same, fields, true).Matches(record));
  EXPECT_FALSE(TFilterExpression(expression, fields, true).Matches(record));
  // Field names compare in either case of the table's code page.
  const std::vector<TFilterField> cyrillic = {{Utf8To1251("Ёж"), TFilterType::Logical}};
  EXPECT_NO_THROW(TFilterExpression(Utf8To1251("ёЖ"), cyrillic, true));
  EXPECT_NO_THROW(TFilterExpression(Utf8To1251("ЁЖ"), cyrillic, false));
}

}  // namespace
