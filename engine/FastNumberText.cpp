// Exactness: a mantissa below 2^64 and a power of ten up to 10^27 are exact in the
// x87 long double, so one division gives the correctly rounded long double, as does
// the helper's from_chars; both then round to double the same way. For formatting,
// a double that is the nearest one to a decimal of at most 15 significant digits
// prints as that decimal at 15 digits, which is what FloatToText writes.
#include "engine/FastNumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/RussianLocale.h"

namespace {

constexpr bool HasExtendedLongDouble = std::numeric_limits<long double>::digits >= 64;

long double PowerOfTen(int k) {
  long double p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

}  // namespace

bool FastDecimalToDouble(const char* text, size_t size, double& value) {
  if (!HasExtendedLongDouble) return false;
  size_t i = 0;
  while (i < size && text[i] == ' ') ++i;
  if (i == size) {
    value = 0;  // blanks only: no number, which the helper reads as 0
    return true;
  }
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    mantissa = mantissa * 10 + uint64_t(text[i] - '0');
  if (digits == 0) return false;
  if (i < size && (text[i] == '.' || text[i] == ',')) {
    ++i;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, ++decimals)
      mantissa = mantissa * 10 + uint64_t(text[i] - '0');
    if (decimals == 0) return false;
  }
  while (i < size && text[i] == ' ') ++i;
  if (i != size || digits > 19) return false;
  if (decimals == 0 && mantissa < (uint64_t(1) << 53)) {
    // A whole number below 2^53 is exact in double and in long double.
    value = negative ? -double(mantissa) : double(mantissa);
    return true;
  }
  static const long double powers[] = {PowerOfTen(0),  PowerOfTen(1),  PowerOfTen(2),
                                       PowerOfTen(3),  PowerOfTen(4),  PowerOfTen(5),
                                       PowerOfTen(6),  PowerOfTen(7),  PowerOfTen(8),
                                       PowerOfTen(9),  PowerOfTen(10), PowerOfTen(11),
                                       PowerOfTen(12), PowerOfTen(13), PowerOfTen(14),
                                       PowerOfTen(15), PowerOfTen(16), PowerOfTen(17),
                                       PowerOfTen(18), PowerOfTen(19)};
  const long double magnitude = (long double)(mantissa) / powers[decimals];
  value = double(negative ? -magnitude : magnitude);
  return true;
}

bool FastDoubleToText(double value, std::string& text) {
  if (!std::isfinite(value) || value == 0) return false;
  const double magnitude = std::fabs(value);
  if (magnitude < 1e-5 || magnitude >= 1e15) return false;
  static const double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  for (int k = 0; k <= 15; ++k) {
    const double product = magnitude * powers[k];
    if (product >= 1e15) return false;
    // Rounded by an integer conversion (inline, unlike nearbyint); ties do not matter,
    // they are far from a whole number.
    const double scaled = double(int64_t(product + 0.5));
    if (scaled >= 1e15) return false;
    // The nearest double to m / 10^k, times 10^k, lies within two units of the last
    // place of m: a product farther from a whole number needs no division to reject.
    if (std::fabs(product - scaled) > product * 4.5e-16) continue;
    if (scaled / powers[k] != magnitude) continue;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, uint64_t(scaled)).ptr;
    const int count = int(end - digits);
    // At most 15 digits (scaled < 10^15); the decimal exponent must be one that
    // FloatToText writes in fixed notation.
    if (count - 1 - k < -5) return false;
    // Written into one buffer and handed over at once.
    char out[40];
    char* at = out;
    if (value < 0) *at++ = '-';
    if (count <= k) {
      *at++ = '0';
      *at++ = DecimalSeparator;
      for (int z = count; z < k; ++z) *at++ = '0';
      at = std::copy(digits, end, at);
    } else {
      at = std::copy(digits, end - k, at);
      if (k > 0) {
        *at++ = DecimalSeparator;
        at = std::copy(end - k, end, at);
      }
    }
    text.assign(out, size_t(at - out));
    return true;
  }
  return false;
}
