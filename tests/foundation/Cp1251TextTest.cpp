// UTF-8 program texts as code page 1251 bytes.
#include <gtest/gtest.h>

#include "foundation/Cp1251Text.h"

namespace {

TEST(Cp1251Text, EveryCharacterOf1251HasItsByte) {
  EXPECT_EQ(Utf8ToCp1251("Ab1 "), "Ab1 ");
  EXPECT_EQ(Utf8ToCp1251("АЯая"), "\xC0\xDF\xE0\xFF");
  EXPECT_EQ(Utf8ToCp1251("Ёё№«»—\u00a0"), "\xA8\xB8\xB9\xAB\xBB\x97\xA0");
  EXPECT_EQ(Utf8ToCp1251("€Ђ™"), "\x88\x80\x99");
}

// Every byte of the upper half comes back from its character written in UTF-8.
TEST(Cp1251Text, UpperHalfRoundTrips) {
  for (size_t i = 0; i < Cp1251UpperHalf.size(); ++i) {
    const char16_t c = Cp1251UpperHalf[i];
    std::string utf8;
    if (c < 0x800) {
      utf8 += char(0xC0 | (c >> 6));
    } else {
      utf8 += char(0xE0 | (c >> 12));
      utf8 += char(0x80 | ((c >> 6) & 0x3F));
    }
    utf8 += char(0x80 | (c & 0x3F));
    EXPECT_EQ(Utf8ToCp1251(utf8), std::string(1, char(0x80 + i))) << i;
  }
}

TEST(Cp1251Text, WhatIsNot1251BecomesAQuestionMark) {
  EXPECT_EQ(Utf8ToCp1251("a\u4e2db"), "a?b");   // a character 1251 lacks
  EXPECT_EQ(Utf8ToCp1251("\U0001F600"), "?");   // beyond 16 bits
  EXPECT_EQ(Utf8ToCp1251("\x98"), "?");         // 1251's unassigned byte is no UTF-8
  EXPECT_EQ(Utf8ToCp1251("\xD0"), "?");         // a sequence cut short
  EXPECT_EQ(Utf8ToCp1251("\xD0" "a"), "?a");
}

}  // namespace
