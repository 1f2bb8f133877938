// Unicode's simple case mapping of the letters of Latin-1, Latin Extended-A, Greek
// and Cyrillic, and the letter case of UTF-8 text through it.
#include "engine/LetterCase.h"

#include <cstdint>
#include <utility>

// Ranges are tested in order and the first match returns. A character that matches none comes back
// unchanged, such as 0xDF, which lies just below the range starting at 0xE0.
char32_t UnicodeUpperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  // The capital lies outside Latin-1, so the distance of 32 does not apply; 0xFF - 32 would give
  // 0xDF.
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A: pairs, even capitals, except the runs that pair odd with even.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 0 ? c - 1 : c;
    if (c == 0x131) return U'I';
    // These stand outside the pairs; without this line the parity rule would turn 0x149 into 0x148
    // and 0x17F into 0x17E.
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return c % 2 == 1 ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  // Final sigma shares its capital with 0x3C3, so lowering that capital gives 0x3C3, not 0x3C2.
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 37;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 63;
  if (c == 0x3CA || c == 0x3CB) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c == 0x491) return 0x490;
  return c;
}

char32_t UnicodeLowerOf(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Must come before the Latin Extended-A block, whose parity rule would turn 0x178 into 0x179.
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c == 0x130) return U'i';
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return c % 2 == 0 ? c + 1 : c;
  }
  // 0x3A2 is an unassigned gap; adding 32 would give final sigma.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c == 0x3AA || c == 0x3AB) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c == 0x490) return 0x491;
  return c;
}

namespace {

// The character of the UTF-8 sequence at text[at] and its length; a byte that begins
// no whole, shortest sequence is itself (length 1, no character: 0xFFFFFFFF).
std::pair<char32_t, size_t> DecodeAt(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return uint8_t(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  // 0xC0 and 0xC1 are left out because they could begin only overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || at + length > text.size()) return {0xFFFFFFFF, 1};
  // Keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4.
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    // Length 1 makes the caller look at the following byte afresh: in E2 41 the E2 is kept and the
    // "A" is still mapped.
    if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFFFFFF, 1};
    c = c << 6 | (byte(at + i) & 0x3F);
  }
  const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
  // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates and values beyond
  // Unicode's last code point.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0xFFFFFFFF, 1};
  return {c, length};
}

// Writes the shortest form, the only one DecodeAt accepts, so an unmapped character keeps its
// bytes. 0x178 becomes C5 B8.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string MapUtf8(std::string_view text, char32_t (*map)(char32_t)) {
  std::string out;
  // Enough for the whole result: neither mapping lengthens a character's encoding.
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto [c, length] = DecodeAt(text, at);
    if (c == 0xFFFFFFFF) out += text[at];
    else AppendUtf8(out, map(c));
    at += length;
  }
  return out;
}

}  // namespace

std::string Utf8UpperCase(std::string_view text) { return MapUtf8(text, UnicodeUpperOf); }
std::string Utf8LowerCase(std::string_view text) { return MapUtf8(text, UnicodeLowerOf); }
