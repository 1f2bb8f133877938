/*
 * Converts UTF-8 test texts to single-byte code pages, one code point at a time. Both converters
 * share the decoder, which moves the index past each sequence, and then map ranges by offset.
 */
#include "tests/support/CyrillicText.h"

#include <cstdint>
#include <stdexcept>

namespace {

// Code point of the UTF-8 sequence at i; advances i.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto byte = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[k])); };
  const uint32_t c = byte(i);
  if (c < 0x80) return i += 1, c;
  // The index moves first, so byte(i - 1) is the trail byte: D0 90 gives 0x10 << 6 | 0x10 = 0x410.
  if ((c & 0xE0) == 0xC0) return i += 2, ((c & 0x1F) << 6) | (byte(i - 1) & 0x3F);
  if ((c & 0xF0) == 0xE0)
    return i += 3, ((c & 0x0F) << 12) | ((byte(i - 2) & 0x3F) << 6) | (byte(i - 1) & 0x3F);
  throw std::invalid_argument("unexpected UTF-8 in a test text");
}

}  // namespace

std::string Utf8To1251(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t c = NextCodePoint(utf8, i);
    // The letters 0x410 to 0x44F are contiguous in 1251, so one offset serves both cases: 0x440
    // becomes 0xF0.
    if (c < 0x80) out += char(c);
    else if (c >= 0x410 && c <= 0x44F) out += char(0xC0 + (c - 0x410));
    else if (c == 0x401) out += char(0xA8);
    else if (c == 0x451) out += char(0xB8);
    else if (c == 0x2116) out += char(0xB9);
    else throw std::invalid_argument("character outside the test's 1251 subset");
  }
  return out;
}

std::string Utf8To866(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t c = NextCodePoint(utf8, i);
    // Lower case needs two ranges here: 0x43F maps to 0xAF, but the next letter, 0x440, jumps to
    // 0xE0.
    if (c < 0x80) out += char(c);
    else if (c >= 0x410 && c <= 0x42F) out += char(0x80 + (c - 0x410));       // А-Я
    else if (c >= 0x430 && c <= 0x43F) out += char(0xA0 + (c - 0x430));       // а-п
    else if (c >= 0x440 && c <= 0x44F) out += char(0xE0 + (c - 0x440));       // р-я
    else if (c == 0x401) out += char(0xF0);
    else if (c == 0x451) out += char(0xF1);
    else if (c == 0x2116) out += char(0xFC);
    else throw std::invalid_argument("character outside the test's 866 subset");
  }
  return out;
}
