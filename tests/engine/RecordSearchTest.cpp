// FindValue, GetMatchText and TextMatches: values compare in their stored text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "foundation/RussianLocale.h"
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

// FindValue as its steps state it: from the start record on, the first record
// (not passed over as deleted) whose GetMatchText matches the trimmed, perhaps
// upper-cased pattern; 0 for none.
uint32_t LiteralFind(TDBF_Data& table, const std::string& fieldName, const std::string& text,
                     uint32_t start, MatchOptions options) {
  std::string pattern = TrimControl(text);
  if (options & IgnoreCase) pattern = AnsiUpperCase(pattern);
  table.RawText = true;
  for (uint32_t n = start; n <= table.RecordCount(); ++n) {
    table.GoToRecord(n);
    if ((options & SkipDeleted) && table.IsDeleted()) continue;
    if (TDBF_Data::TextMatches(pattern, table.GetMatchText({fieldName}, 0, options), options)) return n;
  }
  return 0;
}

// The record bytes are matched, in blocks, only where the codec gives their stored
// text; the results must be those of the steps, also with a record cache (the walk
// through the codec) and with each code page setting. Record 1 holds a zero byte
// inside NAME ("N1", zero, "X"): the codec's text ends at it.
TEST_F(TRecordSearchTest, MatchOnRecordBytesGivesTheResultsOfTheSteps) {
  std::string bytes = ReadFileBytes(base + ".dbf");
  const size_t name1 = bytes.find("N1 ");
  ASSERT_NE(name1, std::string::npos);
  bytes.replace(name1 + 2, 2, std::string("\0X", 2));
  WriteFileBytes(base + ".dbf", bytes);

  const std::vector<std::string> patterns = {"N3", "n3", "N1", "X", GreetingLower, GreetingCaps,
                                             "", "  ", "3", "5", "2024", "N", "4.50"};
  for (const char* fieldName : {"NAME", "SUM", "DAY", "NOSUCH"}) {
    for (const std::string& pattern : patterns) {
      for (MatchOptions options = 0; options < 16; ++options) {
        for (uint8_t codePage : {0, 1, 2}) {
          for (uint32_t start : {1u, 4u, 10u}) {
            uint32_t expected = 0;
            ar_buf expectedBuffer;
            {
              TDBF_Data literal;  // closed before the search opens the table
              literal.CodePage = codePage;
              ASSERT_TRUE(literal.Open(base, "r", 0, true, true));
              expected = LiteralFind(literal, fieldName, pattern, start, options);
              expectedBuffer = literal.RecordBuffer();
            }
            for (uint16_t cacheBlock : {0, 3}) {
              TDBF_Data table;
              table.CodePage = codePage;
              table.CacheBlock = cacheBlock;
              ASSERT_TRUE(table.Open(base, "r", 0, true, true));
              const bool found = table.FindValue(fieldName, pattern, start, options);
              ASSERT_EQ(found ? table.RecNo() : 0u, expected)
                  << fieldName << " '" << pattern << "' options " << int(options) << " code page "
                  << int(codePage) << " from " << start << " cache " << cacheBlock;
              if (found) {
                EXPECT_EQ(table.RecordBuffer(), expectedBuffer);
              }
              EXPECT_FALSE(table.RawText);
            }
          }
        }
      }
    }
  }
  TDBF_Data table(base, "r", 0, true, true);
  EXPECT_TRUE(table.FindValue("NAME", "N1", 1, TrimValue));
  EXPECT_EQ(table.RecNo(), 1u);
  EXPECT_FALSE(table.FindValue("NAME", "X", 1, Context));
}

// Blocks grow as the scan goes on: matches at the edges of blocks, far from the
// start and in the last record are all found, each from the record after the last.
TEST(RecordSearchBlocksTest, EveryMatchIsFoundAcrossGrowingBlocks) {
  TTempDir dir;
  const std::string base = dir.Path("long");
  TClockGuard clock{[] { return FixedMoment(); }};
  MakeTable(base, {{"CODE", 'C', 4, 0}});
  const std::vector<uint32_t> hits = {1, 2, 3, 4, 7, 8, 15, 16, 17, 255, 256, 600, 1023, 1024, 1500};
  for (uint32_t n = 1; n <= 1500; ++n)
    AppendRecord(base, {std::find(hits.begin(), hits.end(), n) != hits.end() ? "HIT" : "MISS"}, false);
  TDBF_Data table(base, "r", 0, true, true);
  std::vector<uint32_t> found;
  for (uint32_t start = 1; start <= table.RecordCount() && table.FindValue("CODE", "hit", start, TrimValue | IgnoreCase);
       start = table.RecNo() + 1) {
    found.push_back(table.RecNo());
    EXPECT_EQ(table.RecordBuffer()[1], 'H') << table.RecNo();
  }
  EXPECT_EQ(found, hits);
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
