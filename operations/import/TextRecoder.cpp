// The recoding goes through Unicode characters: ASCII is copied as it is (every code
// page here keeps it), and the rest is decoded and encoded one character at a time.
#include "operations/import/TextRecoder.h"

#include "engine/CodePageIconv.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The character of a complete UTF-8 sequence of up to 4 bytes at at, or Replacement
// (one byte consumed) for anything else.
char32_t DecodeUtf8(std::string_view text, size_t& at) {
  const uint8_t lead = uint8_t(text[at]);
  const size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || at + length > text.size() || lead >= 0xF5) {
    ++at;
    return Replacement;
  }
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = uint8_t(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return Replacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are no characters.
  if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c < 0xE000)) {
    ++at;
    return Replacement;
  }
  at += length;
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The character of one byte of a single-byte code page.
char32_t CharacterOfByte(TTableCodePage codePage, uint8_t byte) {
  const std::string utf8 = CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1), codePage);
  size_t at = 0;
  return utf8.empty() ? Replacement : DecodeUtf8(utf8, at);
}

}  // namespace

TTextRecoder::TTextRecoder(TTableCodePage source, TTableCodePage target, const TByteTable* then)
    : identity_(source == target && source != TableCodePageUtf8 && then == nullptr),
      then_(target == TableCodePageUtf8 ? nullptr : then),
      sourceUtf8_(source == TableCodePageUtf8),
      targetUtf8_(target == TableCodePageUtf8) {
  for (int b = 0x80; b < 256; ++b) {
    if (!sourceUtf8_) sourceCharacters_[size_t(b)] = CharacterOfByte(source, uint8_t(b));
    if (!targetUtf8_) {
      if (targetBytes_.empty()) targetBytes_.assign(0x10000, -1);
      const char32_t c = CharacterOfByte(target, uint8_t(b));
      if (c != Replacement && c < 0x10000 && targetBytes_[c] < 0)
        targetBytes_[c] = int16_t(then_ != nullptr ? (*then_)[size_t(b)] : b);
    }
  }
}

char32_t TTextRecoder::NextCharacter(std::string_view text, size_t& at) const {
  if (sourceUtf8_) return DecodeUtf8(text, at);
  return sourceCharacters_[uint8_t(text[at++])];
}

bool TTextRecoder::AppendCharacter(char32_t c, std::string& out) const {
  if (c == Replacement) {
    out += '?';
    return false;
  }
  if (targetUtf8_) {
    AppendUtf8(c, out);
    return true;
  }
  const int16_t byte = c < 0x10000 ? targetBytes_[c] : int16_t(-1);
  out += byte < 0 ? '?' : char(byte);
  return byte >= 0;
}

bool TTextRecoder::Recode(std::string_view text, std::string& out) const {
  out.clear();
  if (identity_) {
    out.assign(text);
    return true;
  }
  bool complete = true;
  size_t at = 0;
  while (at < text.size()) {
    size_t ascii = at;
    while (ascii < text.size() && uint8_t(text[ascii]) < 0x80) ++ascii;
    out.append(text.substr(at, ascii - at));
    at = ascii;
    if (at >= text.size()) break;
    // A two-byte UTF-8 character (Cyrillic among them) into a single-byte target:
    // straight through the table.
    const uint8_t lead = uint8_t(text[at]);
    if (sourceUtf8_ && !targetUtf8_ && lead >= 0xC2 && lead < 0xE0 && at + 1 < text.size() &&
        (uint8_t(text[at + 1]) & 0xC0) == 0x80) {
      const int16_t byte = targetBytes_[char32_t(lead & 0x1F) << 6 | (uint8_t(text[at + 1]) & 0x3F)];
      out += byte < 0 ? '?' : char(byte);
      complete = complete && byte >= 0;
      at += 2;
      continue;
    }
    complete = AppendCharacter(NextCharacter(text, at), out) && complete;
  }
  return complete;
}
