// Strict number readers: the whole text must be the number.
#include "engine/ValueParse.h"

#include <charconv>
#include <limits>
#include <string>

#include "foundation/NumberScan.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseWholeNumber(std::string_view text, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  // Accumulated as a negative number so that the most negative value fits.
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    const int digit = text[i] - '0';
    if (result < (std::numeric_limits<int64_t>::min() + digit) / 10) return false;
    result = result * 10 - digit;
  }
  if (!negative) {
    if (result == std::numeric_limits<int64_t>::min()) return false;
    result = -result;
  }
  value = result;
  return true;
}

bool ParseLocaleNumber(std::string_view text, double& value) {
  std::string canonical;  // the number with "." as separator
  if (!ScanDecimalNumber(text, false, canonical)) return false;
  // from_chars does not depend on the process locale (the UI sets one).
  double parsed = 0;
  const char* end = canonical.data() + canonical.size();
  const auto [stop, error] = std::from_chars(canonical.data(), end, parsed);
  // A magnitude outside the double range counts as unreadable.
  if (error != std::errc() || stop != end) return false;
  value = parsed;
  return true;
}
