// Strict number readers: the whole text must be the number.
#include "engine/ValueParse.h"

#include <charconv>
#include <limits>
#include <string>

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
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  std::string canonical;  // the number with "." as separator
  if (i < n && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
  size_t digits = 0;
  for (; i < n && IsDigit(text[i]); ++i, ++digits) canonical += text[i];
  if (i < n && text[i] == ',') {
    canonical += '.';
    for (++i; i < n && IsDigit(text[i]); ++i, ++digits) canonical += text[i];
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    canonical += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
    size_t exponentDigits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++exponentDigits) canonical += text[i];
    if (exponentDigits == 0) return false;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;
  // from_chars does not depend on the process locale (the UI sets one).
  const char* first = canonical.data();
  if (*first == '+') ++first;
  double parsed = 0;
  const auto [end, error] = std::from_chars(first, canonical.data() + canonical.size(), parsed);
  // A magnitude outside the double range counts as unreadable.
  if (error != std::errc() || end != canonical.data() + canonical.size()) return false;
  value = parsed;
  return true;
}
