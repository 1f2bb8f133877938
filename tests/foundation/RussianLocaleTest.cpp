// Letter case of 1251 bytes, trimming and the general number format.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "foundation/RussianLocale.h"

namespace {

// Capital -> small letter of code page 1251.
std::map<int, int> CasePairs() {
  // These pairs follow no common distance and are listed one by one. The Latin letters and 0xC0 to
  // 0xDF, added below, lie 0x20 under their small letters, as 0xC0 does under 0xE0.
  std::map<int, int> pairs = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
                              {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
                              {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
  for (int c = 'A'; c <= 'Z'; ++c) pairs[c] = c + 0x20;
  for (int c = 0xC0; c <= 0xDF; ++c) pairs[c] = c + 0x20;
  return pairs;
}

TEST(RussianLocaleTest, CaseOfEvery1251Byte) {
  const auto pairs = CasePairs();
  // The inverse map is complete because no two capitals share a small letter.
  std::map<int, int> smallToCapital;
  for (const auto& [capital, small] : pairs) smallToCapital[small] = capital;
  for (int c = 0; c < 256; ++c) {
    const auto uc = static_cast<unsigned char>(c);
    // A byte that is no small letter stays as it is, so capitals, digits and signs map to
    // themselves; the lower case mirrors this.
    const int upper = smallToCapital.count(c) ? smallToCapital[c] : c;
    const int lower = pairs.count(c) ? pairs.at(c) : c;
    EXPECT_EQ(AnsiUpperChar(uc), upper) << "byte " << c;
    EXPECT_EQ(AnsiLowerChar(uc), lower) << "byte " << c;
  }
}

TEST(RussianLocaleTest, CasesWholeTexts) {
  // "abc Ёжик" in 1251.
  const std::string mixed = "abc \xA8\xE6\xE8\xEA 1-\xB9";
  // 0xA8 is a capital already and stays, 0xE6 becomes 0xC6, and 0xB9 is a sign without case.
  EXPECT_EQ(AnsiUpperCase(mixed), "ABC \xA8\xC6\xC8\xCA 1-\xB9");
  EXPECT_EQ(AnsiLowerCase(mixed), "abc \xB8\xE6\xE8\xEA 1-\xB9");
  // The length is given so that the zero byte is part of the text; the letter after it must be
  // changed too.
  EXPECT_EQ(AnsiUpperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(RussianLocaleTest, TrimsControlCharactersAndBlanks) {
  // Bytes up to 32 go from both ends, while the blank between the letters stays.
  EXPECT_EQ(TrimControl("\t\r\n ab c\x01 "), "ab c");
  // Only the right end is trimmed, so the leading blanks remain.
  EXPECT_EQ(TrimControlRight("  ab \x1f"), "  ab");
  EXPECT_EQ(TrimControl(std::string("\0 x\0", 4)), "x");
  EXPECT_EQ(TrimControl("   "), "");
  EXPECT_EQ(TrimControl("\xA8"), "\xA8") << "bytes above 32 are text";
}

TEST(RussianLocaleTest, FloatToTextUsesGeneralFormat) {
  struct TCase {
    double value;
    const char* expected;
  };
  // Numbers are rounded to 15 significant digits, which turns 0.1 + 0.2 into 0,3. Plain notation
  // holds for up to 15 digits before the comma, so 1e15 with its 16 gets an exponent; on the small
  // side 0,00001 is still plain and 1,2345E-6 is not. Negative zero loses its sign.
  const TCase cases[] = {
      {12.5, "12,5"},
      {3, "3"},
      {-1234.5, "-1234,5"},
      {0, "0"},
      {-0.0, "0"},
      {0.1 + 0.2, "0,3"},
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},
      {1.5e20, "1,5E20"},
      {1e-7, "1E-7"},
      {-2.5e-10, "-2,5E-10"},
      {0.00001, "0,00001"},
      {0.000012345, "0,000012345"},
      {0.0000012345, "1,2345E-6"},
      {0.0001234, "0,0001234"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {9.9999999999999999e14, "1E15"},
      {123456789012345678.0, "1,23456789012346E17"},
      {1.7976931348623157e308, "1,79769313486232E308"},
      {5e-324, "4,94065645841247E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  // Comparing texts lets NaN take part, which would not equal itself as a number.
  for (const auto& c : cases) EXPECT_EQ(FloatToText(c.value), c.expected) << c.value;
}

}  // namespace
