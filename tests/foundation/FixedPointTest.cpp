// FloatToFixed, IncrementDigitAt and PowerInt64.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/Errors.h"
#include "foundation/unitUtils.h"

namespace {

// The tables here fix how numbers become fixed-point text, digit by digit. In each TFixedCase,
// width is the least length of the part before the point, sign included: width 5 turns -0.5 into
// three blanks, "-0" and ".50". Longer numbers are not cut. IncrementDigitAt, the carry on such
// text, and PowerInt64 are then tested on their own.
struct TFixedCase {
  uint8_t width, decimals;
  long double x;
  const char* expected;
};

TEST(FixedPointTest, FormatsRoundsAndCarries) {
  // Extra digits are cut, so 2.345 gives 2.34, unless the rest is almost a full unit of the last
  // place: 0.9996 leaves 0.96 of a hundredth and becomes 1.00, while -9.96 leaves 0.6 of a tenth
  // and stays -9.9.
  const TFixedCase cases[] = {
      {8, 2, 3.14159, "       3.14"},
      {5, 2, -0.5, "   -0.50"},
      {1, 2, -2.345, "-2.34"},
      {1, 2, 2.345, "2.34"},
      {3, 0, 12.7, " 12"},
      {0, 0, -0.4, "-0"},
      {0, 0, -0.0, "0"},
      {3, 2, 0.9996, "  1.00"},
      {1, 2, 9.9996, "10.00"},
      {2, 1, -9.996, "-10.0"},
      {2, 1, -9.96, "-9.9"},
      {0, 2, -0.9996, "-1.00"},
      {1, 2, 1.9999, "2.00"},
      {1, 2, 0.29, "0.29"},
      {1, 3, 0.001, "0.001"},
      {10, 4, 123.45, "       123.4500"},
      {1, 0, 9223372036854775807.0L - 0.5L, "9223372036854775806"},
      {1, 0, -9223372036854775808.0L, "-9223372036854775808"},
      {1, 17, 0.5, "0.50000000000000000"},
      // More than 17 decimals: the first 17 fraction digits, then zeros.
      {1, 20, 0.5, "0.50000000000000000000"},
      {1, 30, 1.25, "1.250000000000000000000000000000"},
      {1, 20, 0.12345678901234567890123L, "0.12345678901234567000"},
      {1, 20, std::nextafter(1.0L, 0.0L), "1.00000000000000000000"},
      {2, 18, -9.5, "-9.500000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToFixed(c.width, c.decimals, c.x), c.expected)
        << "width " << int(c.width) << " decimals " << int(c.decimals) << " x " << static_cast<double>(c.x);
  }
}

TEST(FixedPointTest, IntegerPartBeyond64BitsOrNotFiniteThrows) {
  // The range is lopsided: -2^63 still formats in the table above, but +2^63 does not fit.
  const long double bad[] = {9223372036854775808.0L, -9223372036854775809.0L, 1e30L,
                             std::numeric_limits<long double>::infinity(),
                             -std::numeric_limits<long double>::infinity(),
                             std::numeric_limits<long double>::quiet_NaN()};
  for (long double x : bad) EXPECT_THROW(FloatToFixed(10, 2, x), EInvalidOp) << static_cast<double>(x);
}

TEST(FixedPointTest, IncrementDigitAtCarriesLeftward) {
  struct TCase {
    const char* text;
    uint8_t position;
    const char* expected;
  };
  // Positions count from 1. In "1.99" at 4 both nines turn to 0, the point is skipped and 1
  // becomes 2. A carry past the first digit uses a leading blank if there is one, else the text
  // grows.
  const TCase cases[] = {
      {"1.99", 4, "2.00"}, {"1.99", 3, "2.09"}, {" 9.9", 3, "10.9"}, {"  9", 3, " 10"},
      {"9", 1, "10"},      {"-9", 2, "-10"},    {" -9", 3, "-10"},   {"12", 0, "112"},
      {"-0", 2, "-1"},     {"19", 1, "29"},     {"12", 5, "12"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    IncrementDigitAt(text, c.position);
    EXPECT_EQ(text, c.expected) << "'" << c.text << "' at " << int(c.position);
  }
}

// The exponent comes first and the base second, so (3, 10) is 1000.
TEST(FixedPointTest, PowerInt64MultipliesRepeatedly) {
  EXPECT_EQ(PowerInt64(0, 10), 1);
  EXPECT_EQ(PowerInt64(0, 0), 1);
  EXPECT_EQ(PowerInt64(3, 10), 1000);
  EXPECT_EQ(PowerInt64(18, 10), 1000000000000000000LL);
  EXPECT_EQ(PowerInt64(3, -2), -8);
  EXPECT_EQ(PowerInt64(63, 2), std::numeric_limits<int64_t>::min()) << "wraps like 64-bit multiplication";
}

}  // namespace
