// Letter case of UTF-8 text beyond ASCII (Latin-1, Latin Extended-A, Greek,
// Cyrillic), and the record search and the grid search of a UTF-8 table comparing
// letters by it.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "engine/LetterCase.h"
#include "operations/GridSearch.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// A small letter and its capital: each the other's case.
struct TLetterPair {
  const char* Small;
  const char* Capital;
};
const TLetterPair Pairs[] = {
    {"abcxyz", "ABCXYZ"},
    {"àéîõüýþ", "ÀÉÎÕÜÝÞ"},   // Latin-1
    {"ÿ", "Ÿ"},               // U+00FF and U+0178
    {"āčďęğłńőřšűźżž", "ĀČĎĘĞŁŃŐŘŠŰŹŻŽ"},  // Latin Extended-A, both pairings
    {"ĺľŀ", "ĹĽĿ"},
    {"αβγδωάέήίόύώϊϋ", "ΑΒΓΔΩΆΈΉΊΌΎΏΪΫ"},  // Greek, with the accented vowels
    {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
    {"ёђѓєѕіїјљњћќѝўџґ", "ЁЂЃЄЅІЇЈЉЊЋЌЍЎЏҐ"},
};

TEST(LetterCaseTest, PairsChangeCaseBothWays) {
  for (const TLetterPair& pair : Pairs) {
    EXPECT_EQ(Utf8UpperCase(pair.Small), pair.Capital) << pair.Small;
    EXPECT_EQ(Utf8LowerCase(pair.Capital), pair.Small) << pair.Capital;
  }
}

// Letters whose case goes one way only, and characters without case.
TEST(LetterCaseTest, OneWayLettersAndCharactersWithoutCase) {
  const struct {
    const char* Text;
    const char* Upper;
    const char* Lower;
  } cases[] = {
      {"ı", "I", "ı"},           // dotless i: its capital is ASCII, one byte shorter
      {"İ", "İ", "i"},
      {"ς", "Σ", "ς"},           // final sigma
      {"ßĸŉ", "ßĸŉ", "ßĸŉ"},     // no single capital
      {"×÷µ№ 1,5 €", "×÷µ№ 1,5 €", "×÷µ№ 1,5 €"},
      {"中文 😀", "中文 😀", "中文 😀"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8UpperCase(c.Text), c.Upper) << c.Text;
    EXPECT_EQ(Utf8LowerCase(c.Text), c.Lower) << c.Text;
  }
}

// Bytes that are no UTF-8 stay as they are; the letters around them change.
TEST(LetterCaseTest, BytesThatAreNoUtf8AreKept) {
  const struct {
    std::string Text;
    std::string Upper;
  } cases[] = {
      {"\x80" "я", "\x80" "Я"},              // a stray continuation byte
      {"я\xD0", "Я\xD0"},                    // cut short
      {"\xC0\xB1" "a", "\xC0\xB1" "A"},      // overlong
      {"\xED\xA0\x80" "ä", "\xED\xA0\x80" "Ä"},  // a surrogate
      {"\xFF\xF5\x80\x80\x80", "\xFF\xF5\x80\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8UpperCase(c.Text), c.Upper);
}

// A UTF-8 table's record search ignores letter case beyond ASCII; with case kept,
// the other case is not found.
TEST(LetterCaseTest, RecordSearchOfAUtf8TableComparesItsLetters) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  const std::vector<std::string> names = {"ПЁТР", "ÉCOLE", "ΣΟΦΊΑ", "ŁÓDŹ"};
  std::vector<std::string> records;
  for (const std::string& name : names) records.push_back(name + std::string(16 - name.size(), ' '));
  WriteFileBytes(base + ".dbf", TableImage({{"NAME", 'C', 16, 0}}, records, false));
  const struct {
    const char* Typed;
    uint32_t Equal;    // the record found as the whole value, 0: none
    uint32_t Context;  // the record found as a part of it
  } cases[] = {{"пётр", 1, 1}, {"école", 2, 2}, {"σοφία", 3, 3}, {"łódź", 4, 4},
               {"ёт", 0, 1},   {"οφ", 0, 3},     {"пётрр", 0, 0}};
  for (const auto& c : cases) {
    for (const MatchOptions context : {MatchOptions(0), MatchOptions(Context)}) {
      TDBF_Data table(base, "r", 0, true, true);
      table.CodePage = TableCodePageUtf8;
      const bool found = table.FindValue("NAME", c.Typed, 1, TrimValue | IgnoreCase | context);
      EXPECT_EQ(found ? table.RecNo() : 0u, context ? c.Context : c.Equal) << c.Typed << " context " << int(context);
      TDBF_Data kept(base, "r", 0, true, true);
      kept.CodePage = TableCodePageUtf8;
      EXPECT_FALSE(kept.FindValue("NAME", c.Typed, 1, TrimValue | context)) << c.Typed;
    }
  }
}

// The search dialog's cells of a UTF-8 table: the cases of a letter may begin with
// different bytes ("Р" D0 A0, "р" D1 80).
TEST(LetterCaseTest, GridSearchOfAUtf8TableComparesItsLetters) {
  TGridSearchOptions options;
  options.CodePage = TableCodePageUtf8;
  EXPECT_EQ(PrepareSearchText("  ПЁТР Σ ÉÀ  ", options), "пётр σ éà");
  const std::vector<std::string> cells = {"Иванов", "  ПЁТР  ", "ΣΟΦΊΑ", "ÉCOLE"};
  const TGridCellText cellText = [&](int, int row) { return std::string_view(cells[size_t(row - 1)]); };
  const struct {
    const char* Typed;
    TGridMatchMode Mode;
    int Row;  // 0: none
  } cases[] = {{"пётр", TGridMatchMode::Equal, 2}, {"рр", TGridMatchMode::Context, 0},
               {"тр", TGridMatchMode::Right, 2},   {"σοφ", TGridMatchMode::Left, 3},
               {"col", TGridMatchMode::Middle, 4}, {"ÉCOLE", TGridMatchMode::Equal, 4}};
  for (const auto& c : cases) {
    TGridSearch search;
    search.Options = options;
    search.Options.Mode = c.Mode;
    search.Pattern = PrepareSearchText(c.Typed, search.Options);
    search.Ticked = {true};
    const std::optional<TGridCell> found = FindNextCell(search, 1, 1, int(cells.size()) + 1, cellText);
    EXPECT_EQ(found ? found->Row : 0, c.Row) << c.Typed;
    // The same walk over the cells' bytes a row at a time.
    const TGridRowCells rowCells = [&](int row, std::span<const int>, std::span<TGridCellBytes> out) {
      out[0] = TGridCellBytes{cells[size_t(row - 1)], nullptr};
    };
    const std::optional<TGridCell> byRows = FindNextCell(search, 1, 1, int(cells.size()) + 1, rowCells);
    EXPECT_EQ(byRows ? byRows->Row : 0, c.Row) << c.Typed;
  }
}

}  // namespace
