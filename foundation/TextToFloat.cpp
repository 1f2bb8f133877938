// Reading numbers written with "," or "." as the decimal separator.
#include <charconv>
#include <string>

#include "foundation/NumberScan.h"
#include "foundation/unitUtils.h"

long double TextToFloat(const std::string& text) {
  // The first "." counts as ","; from_chars depends on no locale.
  std::string number;
  if (!ScanDecimalNumber(text, true, number)) return 0;
  long double value = 0;
  const char* begin = number.data();
  const char* end = begin + number.size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  // A magnitude beyond the range of the type (1E99999) is no number of a field: 0.
  if (error != std::errc() || stop != end) return 0;
  return value;
}
