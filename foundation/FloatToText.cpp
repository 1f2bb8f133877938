// General format of floating point numbers with the fixed decimal separator.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "foundation/RussianLocale.h"

namespace {

constexpr int SignificantDigits = 15;
// Fixed notation for decimal exponents in this range, scientific outside it.
constexpr int MinFixedExponent = -5;
constexpr int MaxFixedExponent = SignificantDigits - 1;

}  // namespace

std::string FloatToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  // d.dddddddddddddde±x, rounded to 15 significant digits; to_chars needs no locale.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, SignificantDigits - 1);
  const std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  const int exponent = std::atoi(text.c_str() + e + 1);
  digits.erase(digits.find_last_not_of('0') + 1);

  std::string out = value < 0 ? "-" : "";
  if (exponent < MinFixedExponent || exponent > MaxFixedExponent) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += DecimalSeparator + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent < 0) return out + "0" + DecimalSeparator + std::string(-exponent - 1, '0') + digits;
  const size_t wholeDigits = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= wholeDigits) return out + digits + std::string(wholeDigits - digits.size(), '0');
  return out + digits.substr(0, wholeDigits) + DecimalSeparator + digits.substr(wholeDigits);
}
