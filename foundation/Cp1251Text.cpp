// UTF-8 to code page 1251 for the program's own texts.
#include "foundation/Cp1251Text.h"

#include <cstdint>

namespace {

char Cp1251Of(uint32_t c) {
  if (c < 0x80) return char(c);
  if (c >= 0x410 && c <= 0x44F) return char(0xC0 + (c - 0x410));  // А-я, the common case
  for (size_t i = 0; i < Cp1251UpperHalf.size(); ++i)
    if (Cp1251UpperHalf[i] == c) return char(0x80 + i);
  return '?';
}

// The code point of the UTF-8 sequence at i (advancing i past it); 0xFFFD for a byte
// that starts no sequence or a sequence cut short.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[k])); };
  const uint32_t lead = byte(i++);
  if (lead < 0x80) return lead;
  size_t more = 0;
  uint32_t c = 0;
  if ((lead & 0xE0) == 0xC0) more = 1, c = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) more = 2, c = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) more = 3, c = lead & 0x07;
  else return 0xFFFD;
  for (; more > 0; --more) {
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(i++) & 0x3F);
  }
  return c;
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) out += Cp1251Of(NextCodePoint(utf8, i));
  return out;
}
