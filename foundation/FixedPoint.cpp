// Fixed-point text of numbers for the text form of number fields.
#include <cmath>
#include <string>

#include "foundation/Errors.h"
#include "foundation/unitUtils.h"

namespace {

// 10^(decimals + 1) must fit in 64 bits; more decimals are written as zeros.
constexpr uint8_t MaxExactDecimals = 17;

}  // namespace

int64_t PowerInt64(uint8_t exponent, int64_t base) {
  // Unsigned arithmetic: an overflowing power wraps instead of being undefined.
  uint64_t result = 1;
  for (uint8_t i = 0; i < exponent; ++i) result *= static_cast<uint64_t>(base);
  return static_cast<int64_t>(result);
}

void IncrementDigitAt(std::string& text, uint8_t position) {
  if (position == 0) {
    text.insert(text.begin(), '1');
    return;
  }
  if (position > text.size()) return;  // no digit there: nothing to add to
  char& c = text[position - 1];
  switch (c) {
    case ' ': c = '1'; return;
    case '-':
      c = '1';
      if (position == 1) {
        text.insert(text.begin(), '-');
      } else {
        text[position - 2] = '-';
      }
      return;
    case '.': IncrementDigitAt(text, position - 1); return;
    case '9':
      c = '0';
      IncrementDigitAt(text, position - 1);
      return;
    default: ++c; return;
  }
}

std::string FloatToFixed(uint8_t width, uint8_t decimals, long double x) {
  const long double whole = std::trunc(x);
  // -2^63 and 2^63 are exact in long double: the integer part must lie in between.
  if (!std::isfinite(x) || whole < -9223372036854775808.0L || whole >= 9223372036854775808.0L) {
    throw EInvalidOp("Invalid floating point operation");
  }
  std::string s = std::to_string(static_cast<int64_t>(whole));
  if (s == "0" && x < 0) s = "-0";
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  if (decimals == 0) return s;

  const uint8_t exact = decimals < MaxExactDecimals ? decimals : MaxExactDecimals;
  // x - trunc(x) is exact; the product is rounded half to even (the default mode),
  // the extra place absorbs the binary representation error and is then dropped.
  const long double scaled = std::nearbyint((x - whole) * static_cast<long double>(PowerInt64(exact + 1, 10)));
  const int64_t y = static_cast<int64_t>(scaled) / 10;
  std::string t = std::to_string(y < 0 ? -y : y);
  if (t.size() > exact) {
    // The fraction rounded up to a whole.
    IncrementDigitAt(s, static_cast<uint8_t>(s.size()));
    t.assign(exact, '0');
  } else {
    t.insert(0, exact - t.size(), '0');
  }
  return s + "." + t + std::string(decimals - exact, '0');
}
