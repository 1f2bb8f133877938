// The other code pages through iconv: every byte's character and back, characters a
// code page lacks, UTF-8 that is not, and letter case in each code page's letters.
#include <gtest/gtest.h>

#include "engine/CodePageIconv.h"

namespace {

// The round trip below turns one byte at a time into a character, so UTF-8 cannot be listed: there
// a byte from 0x80 up is no character by itself. The sample and letter case tests keep their own
// tables, so a code page added here needs rows there too.
const TTableCodePage SingleByte[] = {TableCodePage437,  TableCodePage850,  TableCodePage852,  TableCodePage865,
                                     TableCodePage1250, TableCodePage1252, TableCodePage1253, TableCodePage1254,
                                     TableCodePage1257, TableCodePageKoi8R};

TEST(CodePageIconvTest, EveryDefinedByteComesBackFromItsCharacter) {
  for (TTableCodePage codePage : SingleByte) {
    SCOPED_TRACE(CodePageName(codePage));
    for (int b = 0; b < 256; ++b) {
      const std::string byte(1, char(b));
      const std::string utf8 = CodePageToUtf8(byte, codePage);
      if (utf8 == "\xEF\xBF\xBD") continue;  // a byte the code page leaves undefined (1252's 0x81)
      // Starts as the opposite of the expected answer, so the check below passes only if the call
      // sets it.
      bool complete = false;
      EXPECT_EQ(Utf8ToCodePage(utf8, codePage, &complete), byte) << b;
      EXPECT_TRUE(complete) << b;
    }
  }
}

TEST(CodePageIconvTest, KnownCharactersOfEachCodePage) {
  // The round trip alone would also pass for a wrong table that maps one to one; these rows pin
  // the actual characters. The UTF-8 row must pass through both ways unchanged.
  const struct {
    TTableCodePage CodePage;
    std::string Bytes;
    const char* Utf8;
  } cases[] = {
      {TableCodePage437, "\x81\x9A\xE1", "üÜß"},       {TableCodePage850, "\x90\xD1\xE5", "ÉÐÕ"},
      {TableCodePage852, "\xA5\xE4\xFC", "ąńŘ"},       {TableCodePage865, "\x9B\x9D\x91", "øØæ"},
      {TableCodePage1250, "\x8A\xB9\xE8", "Šąč"},      {TableCodePage1252, "\x80\xC4\xFF", "€Äÿ"},
      {TableCodePage1253, "\xC1\xE1\xF9", "Ααω"},      {TableCodePage1254, "\xD0\xDD\xFE", "Ğİş"},
      {TableCodePage1257, "\xC0\xE0\xFE", "Ąąž"},      {TableCodePageKoi8R, "\xC1\xE2\xA3", "аБё"},
      {TableCodePageUtf8, "Ёжик", "Ёжик"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CodePageName(c.CodePage));
    EXPECT_EQ(CodePageToUtf8(c.Bytes, c.CodePage), c.Utf8);
    EXPECT_EQ(Utf8ToCodePage(c.Utf8, c.CodePage), c.Bytes);
  }
}

TEST(CodePageIconvTest, MissingCharactersAndBrokenUtf8BecomeSubstitutes) {
  bool complete = true;
  // One '?' stands for a whole missing character, not for each of its UTF-8 bytes: Ж takes two
  // bytes and € three, yet the result has four characters.
  EXPECT_EQ(Utf8ToCodePage("aЖb€", TableCodePage437, &complete), "a?b?");
  EXPECT_FALSE(complete);
  EXPECT_EQ(Utf8ToCodePage("Ж", TableCodePageKoi8R, &complete), "\xF6");
  EXPECT_TRUE(complete);
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  EXPECT_EQ(CodePageToUtf8("a\xFF" "b", TableCodePageUtf8), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(CodePageToUtf8("\xD0", TableCodePageUtf8), "\xEF\xBF\xBD");  // cut short
  EXPECT_EQ(CodePageToUtf8("\x81", TableCodePage1252), "\xEF\xBF\xBD");
}

TEST(CodePageIconvTest, LetterCaseOfEachCodePage) {
  const struct {
    TTableCodePage CodePage;
    const char* Small;
    const char* Capital;
  } cases[] = {
      {TableCodePage1252, "äöüéñøæ", "ÄÖÜÉÑØÆ"}, {TableCodePage437, "äöüéñ", "ÄÖÜÉÑ"},
      {TableCodePage850, "àõý", "ÀÕÝ"},           {TableCodePage852, "ąćęłńśźż", "ĄĆĘŁŃŚŹŻ"},
      {TableCodePage1250, "ščřžťďň", "ŠČŘŽŤĎŇ"},  {TableCodePage1253, "αβγωάέ", "ΑΒΓΩΆΈ"},
      {TableCodePage1254, "ğüşöç", "ĞÜŞÖÇ"},      {TableCodePage1257, "ąčęėįšųūž", "ĄČĘĖĮŠŲŪŽ"},
      {TableCodePageKoi8R, "абвёжяю", "АБВЁЖЯЮ"}, {TableCodePage865, "øæå", "ØÆÅ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CodePageName(c.CodePage));
    const std::string small = Utf8ToCodePage(c.Small, c.CodePage);
    const std::string capital = Utf8ToCodePage(c.Capital, c.CodePage);
    // A letter the code page lacks would become '?', which has no letter case, so the loop below
    // would pass without testing that letter.
    ASSERT_EQ(small.find('?'), std::string::npos);
    ASSERT_EQ(capital.find('?'), std::string::npos);
    // Both strings hold one byte per letter in the same order, so index i pairs a letter with its
    // capital: in 1252 ä is E4 and Ä is C4.
    for (size_t i = 0; i < small.size(); ++i) {
      EXPECT_EQ(CodePageUpperChar(c.CodePage, uint8_t(small[i])), uint8_t(capital[i])) << i;
      EXPECT_EQ(CodePageLowerChar(c.CodePage, uint8_t(capital[i])), uint8_t(small[i])) << i;
    }
    // Digits, signs and box drawing keep their bytes.
    for (char c2 : std::string("09 .,-+"))
      EXPECT_EQ(CodePageUpperChar(c.CodePage, uint8_t(c2)), uint8_t(c2));
  }
  // 437's ß has no capital in 437: it stays.
  EXPECT_EQ(CodePageUpperChar(TableCodePage437, 0xE1), 0xE1);
  EXPECT_EQ(CodePageUpperChar(TableCodePageUtf8, 'q'), 'Q');
  // 0xD0 begins a two-byte character in UTF-8; changing it alone would give another character or a
  // broken one.
  EXPECT_EQ(CodePageUpperChar(TableCodePageUtf8, 0xD0), 0xD0);
}

}  // namespace

#include "engine/DBF_File.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// The record search compares letters in the table's code page: 1250's "ł" is "Ł",
// where the rules of 1251 (whose 0xB3 is "і") would not find it.
TEST(CodePageIconvTest, RecordSearchComparesTheCodePagesLetterCase) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  const std::string name = Utf8ToCodePage("ŁÓDŹ", TableCodePage1250);
  const std::vector<TFieldDef> fields = {{"NAME", 'C', 8, 0}};
  // The name takes four bytes in 1250, so four spaces fill the field's width of 8. It has to be
  // the second record for the record number checked below.
  WriteFileBytes(base + ".dbf", TableImage(fields, {"abc     ", name + std::string(8 - name.size(), ' ')}, false));
  for (const auto& [codePage, found] : {std::pair{uint8_t(TableCodePage1250), true}, std::pair{uint8_t(0), false}}) {
    TDBF_Data table(base, "r", 0, true, true);
    table.CodePage = codePage;
    // The bytes sought are the same in both runs; only the table's code page differs. The first
    // letter is sought as B3 and stored as A3: a pair in 1250, but in 1251 the capital of B3 is
    // B2.
    EXPECT_EQ(table.FindValue("NAME", Utf8ToCodePage("łódź", TableCodePage1250), 1, TrimValue | IgnoreCase), found)
        << int(codePage);
    if (found) {
      EXPECT_EQ(table.RecNo(), 2u);
    }
  }
}

}  // namespace
