// The fast number and date text paths of the codec give exactly what the general
// helpers give, or decline.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/FastNumberText.h"
#include "foundation/RussianLocale.h"
#include "foundation/unitUtils.h"

namespace {

TEST(FastNumberText, DecimalReadingEqualsTextToFloatOrDeclines) {
  std::vector<std::string> texts = {"   -1.50", "12,5", "0", "-0.00", "        ", "", "+7",
                                    "1.", ".5", "12.5.1", "1e5", "abc", " 3 ", "9999999999999999999",
                                    "99999999999999999999", "0.1", "123456789.123456789",
                                    "4.35", "2.675", "-0,000001"};
  // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int64_t whole = int64_t(random() % 2000000000000ULL) - 1000000000000LL;
    const int decimals = int(random() % 7);
    std::string text = std::to_string(whole);
    if (decimals > 0) {
      // The digits are cut or padded with zeros on the right to the chosen count: "42" with four
      // decimals becomes "4200", and "1234567" with two becomes "12".
      std::string fraction = std::to_string(random() % 10000000);
      fraction.resize(size_t(decimals), '0');
      text += "." + fraction;
    }
    texts.push_back(std::string(random() % 3, ' ') + text);
  }
  for (const std::string& text : texts) {
    double fast = 0;
    // Declining is a valid answer here, so only accepted texts are compared; the loop at the end
    // names those that must be declined.
    if (!FastDecimalToDouble(text.data(), text.size(), fast)) continue;
    const double general = double(TextToFloat(text));
    // Comparing bits tells -0.0 from 0.0, which == would treat as equal, so "-0.00" has to keep
    // its sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(general)) << "[" << text << "]";
  }
  double unused = 0;
  for (const char* declined : {"1.", "12.5.1", "1e5", "abc", "99999999999999999999"})
    EXPECT_FALSE(FastDecimalToDouble(declined, std::strlen(declined), unused)) << declined;
}

TEST(FastNumberText, DoubleTextEqualsFloatToTextOrDeclines) {
  std::vector<double> values = {12.5, -1.5, 3, 0.1, 0.1 + 0.2, 1e-5, 1.5e-5, 9.99e-6, 123456789012345.0,
                                999999999999999.0, 1e15, 1e20, 0.000123, 4.35, -2.675, 1.0 / 3};
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(double(int64_t(random() % 2000000000LL) - 1000000000LL) / 100.0);
    // A whole number below 2^53 scaled by 2^-70 to 2^9 gives values with many digits and widely
    // spread sizes, unlike the two-decimal values above.
    values.push_back(std::ldexp(double(random() % (1ULL << 53)), int(random() % 80) - 70));
  }
  int taken = 0;
  for (double value : values) {
    std::string fast;
    if (!FastDoubleToText(value, fast)) continue;
    ++taken;
    EXPECT_EQ(fast, FloatToText(value)) << value;
  }
  // Without this count the test would pass even if the fast path declined each value and nothing
  // was compared.
  EXPECT_GT(taken, 20000);  // the two-decimal values all take the fast path
}

TEST(FastNumberText, DateTimeTextEqualsDateTimeToText) {
  std::mt19937_64 random(3);
  std::vector<double> values = {EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31), 0, -0.5, 45356.5,
                                EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999)};
  for (int i = 0; i < 20000; ++i) {
    // Day -693593 is 1 January of year 1, counted from 30.12.1899, so the random days start at the
    // first date in the list above.
    const double day = double(int64_t(random() % 2900000) - 693593);
    values.push_back(day);
    // Adds a time of day in whole milliseconds, as a fraction of the 86400000 in a day.
    values.push_back(day + double(random() % 86400000) / 86400000.0);
  }
  for (double value : values) EXPECT_EQ(DateTimeText(value), DateTimeToText(value)) << value;
}

}  // namespace
