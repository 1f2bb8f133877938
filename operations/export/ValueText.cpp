// The text forms of export values shared by the writers.
#include <cstring>

#include "operations/export/ExportWriter.h"

namespace {

// Collects digits from the last to the first, then appends them reversed. Width is a minimum: 5 at
// width 2 gives "05", 12345 at width 4 stays whole. Negative values become 0, and width must not
// exceed the 12 places.
void AppendDigits(std::string& out, int value, int width) {
  char digits[12];
  int size = 0;
  unsigned rest = unsigned(value < 0 ? 0 : value);
  do {
    digits[size++] = char('0' + rest % 10);
    rest /= 10;
  } while (rest > 0 || size < width);
  while (size > 0) out += digits[--size];
}

}  // namespace

void AppendNumber(std::string& out, std::string_view digits, bool russian) {
  if (!russian) {
    out.append(digits);
    return;
  }
  const size_t point = digits.find('.');
  out.append(digits.substr(0, point));
  // Without this test npos + 1 would wrap to 0 and a whole number would be appended twice. "12.50"
  // becomes "12,50".
  if (point != std::string_view::npos) {
    out += ',';
    out.append(digits.substr(point + 1));
  }
}

void AppendDate(std::string& out, const TExportValue& value, bool russian) {
  if (russian) {
    AppendDigits(out, value.Day, 2);
    out += '.';
    AppendDigits(out, value.Month, 2);
    out += '.';
    AppendDigits(out, value.Year, 4);
    return;
  }
  AppendDigits(out, value.Year, 4);
  out += '-';
  AppendDigits(out, value.Month, 2);
  out += '-';
  AppendDigits(out, value.Day, 2);
}

void AppendDateTime(std::string& out, const TExportValue& value, bool russian, char separator) {
  AppendDate(out, value, russian);
  // The Russian form has its own space; separator counts only for the ISO form.
  out += russian ? ' ' : separator;
  AppendDigits(out, value.Hour, 2);
  out += ':';
  AppendDigits(out, value.Minute, 2);
  out += ':';
  AppendDigits(out, value.Second, 2);
}

// Encodes the stretches between escaped bytes as wholes and puts replacements in unencoded. Splits
// fall only at ASCII bytes, so no multi-byte UTF-8 character is cut.
void AppendEscaped(std::string& out, std::string_view bytes, const TTextEncoder& encoder, const TEscapes& escapes) {
  size_t run = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t c = uint8_t(bytes[i]);
    // The range test comes first, since escapes is consulted only for ASCII bytes.
    if (c >= 128 || escapes[c] == nullptr) continue;
    encoder.Append(out, bytes.substr(run, i - run));
    out.append(escapes[c]);
    run = i + 1;
  }
  encoder.Append(out, bytes.substr(run));
}
