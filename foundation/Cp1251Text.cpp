// UTF-8 to code page 1251 for the program's own texts.
#include "foundation/Cp1251Text.h"

#include <array>
#include <cstdint>

namespace {

// Characters of 1251 bytes 0x80-0xBF (0x98 has none); 0xC0-0xFF are А-я in order.
constexpr std::array<char16_t, 64> UpperHalfSigns = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char Cp1251Of(uint32_t c) {
  if (c < 0x80) return char(c);
  if (c >= 0x410 && c <= 0x44F) return char(0xC0 + (c - 0x410));
  for (size_t i = 0; i < UpperHalfSigns.size(); ++i)
    if (UpperHalfSigns[i] != 0 && UpperHalfSigns[i] == c) return char(0x80 + i);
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
