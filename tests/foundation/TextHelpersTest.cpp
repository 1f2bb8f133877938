// TextToFloat, IntToZeroPadded and RepeatText.
#include <gtest/gtest.h>

#include <string>

#include "foundation/unitUtils.h"

namespace {

TEST(TextHelpersTest, TextToFloatReadsOnlyTheNumberForm) {
  struct TCase {
    const char* text;
    long double expected;
  };
  // A comma or a point may separate the decimals, but only one of them once: "1.234,5" gives 0.
  // Blanks around the number are dropped, a tab is not. Text of another form and a value too large
  // for the type both give 0, just as a real zero would.
  const TCase cases[] = {
      {"12.5", 12.5L},   {"12,5", 12.5L}, {" -12.5 ", -12.5L}, {"1.5e2", 150},    {"1,5E+2", 150},
      {"2E-2", 0.02L},   {" 7 ", 7},      {"7,", 7},           {",5", 0.5L},      {"+3", 3},
      {"007", 7},        {"1.234,5", 0},  {"12.5.1", 0},       {"", 0},           {"abc", 0},
      {"1 000", 0},      {"-", 0},        {".", 0},            {"1e", 0},         {"1e+", 0},
      {"\t7", 0},        {"7x", 0},       {"--1", 0},          {"1e99999", 0},    {"   ", 0},
      {"12345678901234567890", 12345678901234567890.0L},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToFloat(c.text), c.expected) << "'" << c.text << "'";
}

TEST(TextHelpersTest, IntToZeroPaddedPadsToWidth) {
  EXPECT_EQ(IntToZeroPadded(4, 9), "0009");
  // The width is a minimum: longer numbers are not cut.
  EXPECT_EQ(IntToZeroPadded(2, 123), "123");
  EXPECT_EQ(IntToZeroPadded(0, 0), "0");
  EXPECT_EQ(IntToZeroPadded(8, 20240131), "20240131");
  // The sign counts towards the width, so -5 in three places gets one zero.
  EXPECT_EQ(IntToZeroPadded(3, -5), "-05") << "the sign stays in front";
}

TEST(TextHelpersTest, RepeatTextRepeats) {
  EXPECT_EQ(RepeatText(" ", 0), "");
  EXPECT_EQ(RepeatText("ab", 3), "ababab");
  EXPECT_EQ(RepeatText("", 5), "");
  EXPECT_EQ(RepeatText(std::string(1, '\0'), 512), std::string(512, '\0'));
}

}  // namespace
