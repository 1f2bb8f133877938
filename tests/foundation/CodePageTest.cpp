// The Russian letters between code pages 1251 and 866.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/unitUtils.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

std::string Byte(int c) { return std::string(1, static_cast<char>(c)); }

bool IsLetter1251(int c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }
bool IsLetter866(int c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1); }

TEST(CodePageTest, ConvertsTheExampleBothWays) {
  const std::string win = Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0x2C, 0x20, 0xA8, 0xE6, 0x21});
  const std::string dos = Bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, 0x2C, 0x20, 0xF0, 0xA6, 0x21});
  EXPECT_EQ(Win1251ToDos866(win), dos);
  EXPECT_EQ(Dos866ToWin1251(dos), win);
}

TEST(CodePageTest, AllByteValuesMapLettersOnlyAndRoundTrip) {
  std::set<int> lettersReached;
  for (int c = 0; c < 256; ++c) {
    const std::string dos = Win1251ToDos866(Byte(c));
    ASSERT_EQ(dos.size(), 1u);
    const int d = static_cast<unsigned char>(dos[0]);
    if (IsLetter1251(c)) {
      const int expected = c == 0xA8 ? 0xF0 : c == 0xB8 ? 0xF1 : c >= 0xF0 ? c - 0x10 : c - 0x40;
      EXPECT_EQ(d, expected) << "1251 byte " << c;
      EXPECT_EQ(Dos866ToWin1251(dos), Byte(c)) << "1251 byte " << c;
      lettersReached.insert(d);
    } else {
      EXPECT_EQ(d, c) << "1251 non-letter " << c << " changed";
    }
    const std::string win = Dos866ToWin1251(Byte(c));
    if (!IsLetter866(c)) {
      EXPECT_EQ(win, Byte(c)) << "866 non-letter " << c << " changed";
    }
  }
  EXPECT_EQ(lettersReached.size(), 66u) << "the 66 letters of 1251 must reach 66 distinct 866 letters";
  for (int d : lettersReached) EXPECT_TRUE(IsLetter866(d)) << d;
}

TEST(CodePageTest, KeepsLengthAndZeroBytes) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(Win1251ToDos866(all).size(), 256u);
  EXPECT_EQ(Dos866ToWin1251(all).size(), 256u);
  EXPECT_EQ(Win1251ToDos866(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
