// Small text builders: zero-padded integers and repeated text.
#include "foundation/unitUtils.h"

std::string IntToZeroPadded(uint8_t width, int64_t value) {
  std::string text = std::to_string(value);
  // A sign stays in front of the zeros.
  const size_t digitsAt = value < 0 ? 1 : 0;
  if (text.size() < width) text.insert(digitsAt, width - text.size(), '0');
  return text;
}

std::string RepeatText(const std::string& text, uint16_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (uint16_t i = 0; i < count; ++i) result += text;
  return result;
}
