/*
 * Checks and rewrites a number in one pass from left to right: accepted parts are appended to
 * canonical at once, so a late failure leaves it half built.
 */
#include "foundation/NumberScan.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ScanDecimalNumber(std::string_view text, bool acceptPoint, std::string& canonical) {
  canonical.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') canonical += '-';
    ++i;
  }
  size_t digits = 0;
  for (; i < n && IsDigit(text[i]); ++i, ++digits) canonical += text[i];
  if (i < n && (text[i] == ',' || (acceptPoint && text[i] == '.'))) {
    canonical += '.';
    for (++i; i < n && IsDigit(text[i]); ++i, ++digits) canonical += text[i];
  }
  // Digits on both sides of the separator count together, so ",5" becomes ".5" and "5," becomes
  // "5.", while a lone separator fails.
  if (digits == 0) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    canonical += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
    size_t exponentDigits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++exponentDigits) canonical += text[i];
    // An exponent mark needs digits after it: "12e" and "12e-" fail.
    if (exponentDigits == 0) return false;
  }
  while (i < n && text[i] == ' ') ++i;
  // A second separator (12.5.1, 1.234,5) ended the digits above and stands here.
  return i == n;
}
