// The byte pairing between code pages 1251 and 866, and the letter case of 866 text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/CodePage.h"
#include "foundation/RussianLocale.h"
#include "foundation/unitUtils.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

std::string Byte(int c) { return std::string(1, static_cast<char>(c)); }

int ToDos(int c) { return static_cast<unsigned char>(Win1251ToDos866(Byte(c))[0]); }
int ToWin(int c) { return static_cast<unsigned char>(Dos866ToWin1251(Byte(c))[0]); }

bool IsLetter866(int c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF7); }

TEST(CodePageTest, ConvertsTheExampleBothWays) {
  const std::string win = Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0x2C, 0x20, 0xA8, 0xE6, 0x21});
  const std::string dos = Bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, 0x2C, 0x20, 0xF0, 0xA6, 0x21});
  EXPECT_EQ(Win1251ToDos866(win), dos);
  EXPECT_EQ(Dos866ToWin1251(dos), win);
}

TEST(CodePageTest, RussianLettersKeepTheirMapping) {
  for (int c = 0xC0; c <= 0xFF; ++c) EXPECT_EQ(ToDos(c), c >= 0xF0 ? c - 0x10 : c - 0x40) << c;
  EXPECT_EQ(ToDos(0xA8), 0xF0);
  EXPECT_EQ(ToDos(0xB8), 0xF1);
}

// Each direction is the inverse of the other on every byte, so no two bytes meet.
TEST(CodePageTest, RoundTripsAllByteValuesBothWays) {
  std::set<int> images;
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(ToWin(ToDos(c)), c) << "1251 byte " << c;
    EXPECT_EQ(ToDos(ToWin(c)), c) << "866 byte " << c;
    images.insert(ToDos(c));
    if (c < 0x80) {
      EXPECT_EQ(ToDos(c), c) << "ASCII " << c;
    }
  }
  EXPECT_EQ(images.size(), 256u);
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(Dos866ToWin1251(Win1251ToDos866(all)), all);
  EXPECT_EQ(Win1251ToDos866(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// The characters both code pages have go to their own byte: the byte of "№" in 866
// is 0xFC, in 1251 0xB9.
TEST(CodePageTest, SharedCharactersGoToTheirOwnBytes) {
  const int pairs[][2] = {{0xFC, 0xB9} /* № */, {0xF8, 0xB0} /* ° */, {0xFA, 0xB7} /* · */,
                          {0xFD, 0xA4} /* ¤ */, {0xFF, 0xA0} /* no-break space */,
                          {0xF2, 0xAA} /* Є */, {0xF3, 0xBA} /* є */, {0xF4, 0xAF} /* Ї */,
                          {0xF5, 0xBF} /* ї */, {0xF6, 0xA1} /* Ў */, {0xF7, 0xA2} /* ў */};
  for (const auto& p : pairs) {
    EXPECT_EQ(ToWin(p[0]), p[1]) << "866 byte " << p[0];
    EXPECT_EQ(ToDos(p[1]), p[0]) << "1251 byte " << p[1];
  }
}

// Box drawing and ∙ √ ■ get the 1251 bytes of characters 866 does not have, in order.
TEST(CodePageTest, BoxDrawingTakesTheFreeBytesInOrder) {
  EXPECT_EQ(ToWin(0xB0), 0x80);  // ░
  EXPECT_EQ(ToWin(0xB9), 0x89);  // ╣
  EXPECT_EQ(ToWin(0xC4), 0x94);  // ─
  EXPECT_EQ(ToWin(0xFE), 0xBE);  // ■
  int previous = 0;
  for (int d = 0x80; d < 0x100; ++d) {
    if (IsLetter866(d) || d == 0xF8 || d == 0xFA || d == 0xFC || d == 0xFD || d == 0xFF) continue;
    const int w = ToWin(d);
    EXPECT_GT(w, previous) << "866 byte " << d;
    EXPECT_LT(w, 0xC0) << "866 byte " << d << " took a Russian letter";
    previous = w;
  }
}

// Cyrillic letters change case; the bytes of 866's signs never do, though some are
// 1251 letters (0x80 "Ђ" and 0x90 "ђ" stand for "░" and "▐").
TEST(CodePageTest, CaseOf866TextLeavesSignsApart) {
  const std::string upper = Dos866ToWin1251(Bytes({0x8F, 0x90, 0x88, 0x82, 0x85, 0x92, 0xF0, 0xF6}));
  const std::string lower = Dos866ToWin1251(Bytes({0xAF, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, 0xF1, 0xF7}));
  EXPECT_EQ(Dos866TextLowerCase(upper + "AbC"), lower + "abc");
  EXPECT_EQ(Dos866TextUpperCase(lower + "AbC"), upper + "ABC");
  int caseOf1251 = 0;
  for (int d = 0x80; d < 0x100; ++d) {
    if (IsLetter866(d)) continue;
    const std::string sign = Byte(ToWin(d));
    EXPECT_EQ(Dos866TextLowerCase(sign), sign) << "866 byte " << d;
    EXPECT_EQ(Dos866TextUpperCase(sign), sign) << "866 byte " << d;
    if (AnsiLowerCase(sign) != sign || AnsiUpperCase(sign) != sign) ++caseOf1251;
  }
  EXPECT_GT(caseOf1251, 0) << "no sign byte is a 1251 letter: the case above proves nothing";
}

}  // namespace
