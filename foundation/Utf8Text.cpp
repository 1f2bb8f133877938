// UTF-8 and code page 1251 through the C library's iconv.
#include "foundation/Utf8Text.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Converts text; an input sequence that cannot be converted is replaced by "?" and
// passed over one byte at a time (a UTF-8 character then gives several "?" when
// iconv cannot tell where it ends, which does not happen for valid UTF-8).
std::string Convert(std::string_view text, const char* to, const char* from) {
  iconv_t converter = iconv_open(to, from);
  if (converter == iconv_t(-1)) return std::string(text);
  std::string result;
  result.reserve(text.size() * 2);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buffer[256];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    result.append(buffer, size_t(out - buffer));
    if (done != size_t(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL: one byte that does not convert.
    result += '?';
    ++in;
    --inLeft;
    // A UTF-8 character whose first byte could not be converted: its continuation
    // bytes belong to it.
    if (std::string_view(from) == "UTF-8")
      while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
        ++in;
        --inLeft;
      }
  }
  iconv_close(converter);
  return result;
}

}  // namespace

std::string Utf8ToWin1251(std::string_view text) { return Convert(text, "CP1251", "UTF-8"); }

std::string Win1251ToUtf8(std::string_view text) { return Convert(text, "UTF-8", "CP1251"); }
