// FindValue, GetMatchText and TextMatches: values compare in their stored text form.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/TempDir.h"

namespace {

// 1251 bytes: "ПРИВЕТСТВИЕ" and "привет".
const std::string GreetingCaps = "\xCF\xD0\xC8\xC2\xC5\xD2\xD1\xD2\xC2\xC8\xC5";
const std::string GreetingLower = "\xEF\xF0\xE8\xE2\xE5\xF2";

struct TRecordSearchTest : ::testing::Test {
  TTempDir dir;
  std::string base = dir.Path("t");
  TClockGuard clock{[] { return FixedMoment(); }};

  // Records 1..10: NAME "N<i>" except 3 (Cyrillic caps), 6 (blank) and 8 (deleted "N3");
  // SUM i * 1,5; DAY 2024-03-<i>.
  void SetUp() override {
    MakeTable(base, {{"NAME", 'C', 12, 0}, {"SUM", 'N', 8, 2}, {"DAY", 'D', 8, 0}});
    for (int i = 1; i <= 10; ++i) {
      std::string name = "N" + std::to_string(i);
      if (i == 3) name = GreetingCaps;
      if (i == 6) name = "";
      if (i == 8) name = "N3";
      AppendRecord(base, {name, std::to_string(i) + ",5", "202403" + IntToZeroPadded(2, i)}, i == 8);
    }
  }
};

TEST_F(TRecordSearchTest, FindsFirstMatchFromStartAndStandsOnIt) {
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.FindValue("name", "N3", 1, TrimValue));
  EXPECT_EQ(table.RecNo(), 8u);
  EXPECT_TRUE(table.IsDeleted());  // the buffer holds the match
  EXPECT_TRUE(table.FindValue("NAME", "N3", 8, TrimValue));
  EXPECT_EQ(table.RecNo(), 8u);  // the start record itself is examined
  EXPECT_FALSE(table.RawText);
}

TEST_F(TRecordSearchTest, MatchOptionsGiveTheStoredTextResults) {
  struct TCase {
    const char* field;
    std::string text;
    uint32_t start;
    MatchOptions options;
    uint32_t expected;  // 0: no match
  } cases[] = {
      {"NAME", "N3", 1, TrimValue | SkipDeleted, 0},
      {"NAME", "N3", 1, Context | SkipDeleted, 0},
      {"NAME", "N2", 1, 0, 0},                      // stored with trailing blanks
      {"NAME", "  N2  ", 1, TrimValue, 2},          // the search text is always trimmed
      {"NAME", "N2          ", 1, 0, 0},            // ... so equality needs TrimValue
      {"NAME", "", 1, Context, 0},                  // an empty pattern never occurs
      {"NAME", "", 1, TrimValue, 6},                // equality with a blank value
      {"NAME", GreetingLower, 1, IgnoreCase | Context, 3},
      {"NAME", GreetingLower, 1, Context, 0},
      {"SUM", "4.50", 1, 0, 0},                     // blanks on the left
      {"SUM", "4.50", 1, TrimValue, 4},
      {"SUM", "4.50", 1, Context, 4},
      {"DAY", "20240307", 1, 0, 7},                 // a date compares as its digits
      {"NAME", "N3", 9, TrimValue, 0},              // the match lies before the start
      {"NOSUCH", "", 1, 0, 1},                      // an unknown field reads as empty
      {"NOSUCH", "x", 1, Context, 0},
  };
  for (const TCase& c : cases) {
    TDBF_Data table(base, "rw", 0, true, true);
    const bool found = table.FindValue(c.field, c.text, c.start, c.options);
    EXPECT_EQ(found ? table.RecNo() : 0u, c.expected)
        << c.field << " '" << c.text << "' from " << c.start << " options " << int(c.options);
  }
}

TEST_F(TRecordSearchTest, NoMatchPositionsForAppending) {
  WriteFileBytes(base + ".log", "");
  TDBF_Data table(base, "rw", 0, true, true);
  table.RawText = true;
  EXPECT_FALSE(table.FindValue("NAME", "absent", 5, 0));
  EXPECT_TRUE(table.RawText);
  EXPECT_EQ(table.RecNo(), 11u);
  EXPECT_EQ(table.PendingLogText(), "14.03.2009 10:22:05 11|||Insert\r\n");
  EXPECT_EQ(table.RecordBuffer()[1], ' ');
  table.SetFieldByName("NAME", Variant("NEW"));
  table.WriteCurrent(true, false);
  EXPECT_EQ(table.RecordCount(), 11u);
}

TEST_F(TRecordSearchTest, StartOutsideTheTableExaminesNothing) {
  for (uint32_t start : {0u, 11u, 4000000000u}) {
    TDBF_Data table(base, "rw", 0, true, true);
    EXPECT_FALSE(table.FindValue("NAME", "", start, TrimValue)) << start;
    EXPECT_EQ(table.RecNo(), 11u) << start;
  }
}

TEST_F(TRecordSearchTest, EmptyTableAndMissingBufferFindNothing) {
  TDBF_Data noBuffer(base, "rw", 0, false, true);
  EXPECT_FALSE(noBuffer.FindValue("NAME", "", 1, TrimValue));
  const std::string empty = dir.Path("empty");
  MakeTable(empty, {{"NAME", 'C', 5, 0}});
  TDBF_Data table(empty, "rw", 0, true, true);
  EXPECT_FALSE(table.FindValue("NAME", "", 1, TrimValue));
  EXPECT_EQ(table.RecNo(), 1u);
}

TEST_F(TRecordSearchTest, GetMatchTextTrimsAndUpperCases) {
  TDBF_Data table(base, "r", 0, true, true);
  table.GoToRecord(3);
  table.RawText = true;
  const std::vector<std::string> names = {"sum", "name", "nosuch"};
  EXPECT_EQ(table.GetMatchText(names, 0, 0), "    3.50");
  EXPECT_EQ(table.GetMatchText(names, 0, TrimValue), "3.50");
  EXPECT_EQ(table.GetMatchText(names, 1, TrimValue | IgnoreCase), GreetingCaps);
  EXPECT_EQ(table.GetMatchText(names, 2, 0), "");
  EXPECT_EQ(table.GetMatchText(names, 3, 0), "");
}

// The same two file bytes: under CodePage 1 they are 866's "░" and "└" (the program's
// 0x80 and 0x90, 1251's "Ђ" and "ђ"), which letter case must keep apart; under
// CodePage 0 they are 1251's "Ђ" and "ђ", one letter in two cases.
TEST(RecordSearchCaseTest, LetterCaseFollowsTheCodePage) {
  struct TCase {
    uint8_t codePage;
    std::string fileBytes[2];
    std::string search;
    uint32_t expected;
  } cases[] = {
      {1, {"\xB0", "\xC0"}, "\x90", 2},
      {1, {"\xB0", "\xC0"}, "\x80", 1},
      {0, {"\x80", "\x90"}, "\x90", 1},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeTable(base, {{"NAME", 'C', 4, 0}});
    for (const std::string& bytes : c.fileBytes) {
      TDBF_Data table(base, "rw", 0, true, true);
      table.CodePage = 0;
      table.Append(true);
      table.SetFieldByIndex(0, Variant(bytes));
      table.WriteCurrent(true, false);
      table.Close();
    }
    TDBF_Data table(base, "r", 0, true, true);
    table.CodePage = c.codePage;
    EXPECT_TRUE(table.FindValue("NAME", c.search, 1, IgnoreCase | Context)) << int(c.codePage);
    EXPECT_EQ(table.RecNo(), c.expected) << int(c.codePage);
  }
}

TEST(TextMatchesTest, ContextIsSubstringAndOtherwiseEquality) {
  EXPECT_TRUE(TDBF_Data::TextMatches("BC", "ABCD", Context));
  EXPECT_FALSE(TDBF_Data::TextMatches("", "ABCD", Context));
  EXPECT_FALSE(TDBF_Data::TextMatches("BC", "ABCD", 0));
  EXPECT_TRUE(TDBF_Data::TextMatches("", "", 0));
  EXPECT_FALSE(TDBF_Data::TextMatches("abc", "ABC", IgnoreCase));  // callers upper-case
}

}  // namespace
