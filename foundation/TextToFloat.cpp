// Reading numbers written with "," or "." as the decimal separator.
#include <charconv>
#include <string>

#include "foundation/unitUtils.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

long double TextToFloat(const std::string& text) {
  // The accepted form: [blanks][+|-]digits[,digits][(E|e)[+|-]digits][blanks], the
  // first "." read as ",". It is rebuilt in the C form that from_chars reads, which
  // depends on no locale.
  std::string number;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  size_t digits = 0;
  for (; i < n && IsDigit(text[i]); ++i, ++digits) number += text[i];
  if (i < n && (text[i] == ',' || text[i] == '.')) {
    number += '.';
    ++i;
    for (; i < n && IsDigit(text[i]); ++i, ++digits) number += text[i];
  }
  if (digits == 0) return 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    number += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
    size_t exponentDigits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++exponentDigits) number += text[i];
    if (exponentDigits == 0) return 0;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return 0;
  // One separator at most: a second "." or "," (12.5.1, 1.234,5) ended the digits
  // above and was refused as a trailing character.
  long double value = 0;
  const char* begin = number.data();
  const char* end = begin + number.size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  // A magnitude beyond the range of the type (1E99999) is no number of a field: 0.
  if (error != std::errc() || stop != end) return 0;
  return value;
}
