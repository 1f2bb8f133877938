// The iconv conversions of the other code pages, and their letter case, which is
// Unicode's simple case mapping of the letters they hold (Latin, Greek, Cyrillic),
// made into a byte table per code page once.
#include "engine/CodePageIconv.h"

#include "engine/LetterCase.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Converts all of input from one iconv code set to another; a sequence the source
// does not define becomes the substitute and is passed over (one byte), a character
// the target lacks becomes it too. Complete tells whether neither happened.
std::string Convert(std::string_view input, const char* to, const char* from, std::string_view substitute,
                    bool& complete) {
  complete = true;
  iconv_t converter = iconv_open(to, from);
  if (converter == iconv_t(-1)) {
    complete = false;
    return std::string(input);
  }
  std::string output;
  output.resize(input.size() * 4 + 8);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char* out = output.data();
  size_t outLeft = output.size();
  while (inLeft > 0) {
    if (iconv(converter, &in, &inLeft, &out, &outLeft) != size_t(-1)) break;
    if (errno == E2BIG) {
      const size_t used = size_t(out - output.data());
      output.resize(output.size() * 2);
      out = output.data() + used;
      outLeft = output.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: a byte the source does not define, or a sequence cut short.
    complete = false;
    if (outLeft < substitute.size()) {
      const size_t used = size_t(out - output.data());
      output.resize(output.size() * 2);
      out = output.data() + used;
      outLeft = output.size() - used;
    }
    for (char c : substitute) *out++ = c;
    outLeft -= substitute.size();
    ++in;
    --inLeft;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(converter);
  output.resize(size_t(out - output.data()));
  return output;
}

// A single-byte code page's characters: each byte's (Replacement where none) and
// its UTF-8 form, each character's byte, and the letter case of every byte.
struct TPageTables {
  std::array<char32_t, 256> Character{};
  std::array<std::string, 256> Utf8;
  std::unordered_map<char32_t, unsigned char> Byte;
  std::array<unsigned char, 256> Upper{};
  std::array<unsigned char, 256> Lower{};
};

char32_t FromUtf32(const std::string& wide, size_t at) {
  return char32_t(uint8_t(wide[at]) | uint8_t(wide[at + 1]) << 8 | uint8_t(wide[at + 2]) << 16 |
                  char32_t(uint8_t(wide[at + 3])) << 24);
}

TPageTables MakePageTables(TTableCodePage codePage) {
  TPageTables tables;
  const char* name = IconvNameOf(codePage);
  for (int b = 0; b < 256; ++b) {
    bool complete = false;
    const std::string one(1, char(b));
    const std::string wide = Convert(one, "UTF-32LE", name, "", complete);
    const char32_t c = complete && wide.size() == 4 ? FromUtf32(wide, 0) : Replacement;
    tables.Character[size_t(b)] = c;
    tables.Utf8[size_t(b)] = c == Replacement ? std::string("\xEF\xBF\xBD") : Convert(one, "UTF-8", name, "", complete);
    if (c != Replacement) tables.Byte.emplace(c, (unsigned char)(b));
  }
  const auto byteOf = [&](char32_t c, int fallback) {
    const auto found = tables.Byte.find(c);
    return found != tables.Byte.end() ? found->second : (unsigned char)(fallback);
  };
  for (int b = 0; b < 256; ++b) {
    const char32_t c = tables.Character[size_t(b)];
    tables.Upper[size_t(b)] = c == Replacement ? (unsigned char)(b) : byteOf(UnicodeUpperOf(c), b);
    tables.Lower[size_t(b)] = c == Replacement ? (unsigned char)(b) : byteOf(UnicodeLowerOf(c), b);
  }
  return tables;
}

const TPageTables& PageTables(TTableCodePage codePage) {
  static std::array<TPageTables, 256> tables;
  static std::array<std::once_flag, 256> made;
  std::call_once(made[codePage], [&] { tables[codePage] = MakePageTables(codePage); });
  return tables[codePage];
}

}  // namespace

const char* IconvNameOf(TTableCodePage codePage) {
  switch (codePage) {
    case TableCodePage1251: return "CP1251";
    case TableCodePage866: return "CP866";
    case TableCodePage437: return "CP437";
    case TableCodePage850: return "CP850";
    case TableCodePage852: return "CP852";
    case TableCodePage865: return "CP865";
    case TableCodePage1250: return "CP1250";
    case TableCodePage1252: return "CP1252";
    case TableCodePage1253: return "CP1253";
    case TableCodePage1254: return "CP1254";
    case TableCodePage1257: return "CP1257";
    case TableCodePageKoi8R: return "KOI8-R";
    case TableCodePageUtf8: return "UTF-8";
  }
  return "CP866";
}

std::string CodePageToUtf8(std::string_view bytes, TTableCodePage codePage) {
  if (codePage == TableCodePageUtf8) {
    bool complete = false;
    return Convert(bytes, "UTF-8", "UTF-8", "\xEF\xBF\xBD", complete);
  }
  const TPageTables& tables = PageTables(codePage);
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char b : bytes) text += tables.Utf8[uint8_t(b)];
  return text;
}

std::string Utf8ToCodePage(std::string_view utf8, TTableCodePage codePage, bool* complete) {
  bool all = false;
  if (codePage == TableCodePageUtf8) {
    std::string text = Convert(utf8, "UTF-8", "UTF-8", "?", all);
    if (complete) *complete = all;
    return text;
  }
  // Each character in turn: an invalid UTF-8 byte, and a character the code page
  // lacks, become "?".
  const std::string wide = Convert(utf8, "UTF-32LE", "UTF-8", std::string("?\0\0\0", 4), all);
  const TPageTables& tables = PageTables(codePage);
  std::string bytes;
  bytes.reserve(wide.size() / 4);
  for (size_t at = 0; at + 4 <= wide.size(); at += 4) {
    const auto found = tables.Byte.find(FromUtf32(wide, at));
    if (found == tables.Byte.end()) all = false;
    bytes += found != tables.Byte.end() ? char(found->second) : '?';
  }
  if (complete) *complete = all;
  return bytes;
}

unsigned char CodePageUpperChar(TTableCodePage codePage, unsigned char c) {
  if (codePage == TableCodePageUtf8) return c >= 'a' && c <= 'z' ? (unsigned char)(c - 32) : c;
  return PageTables(codePage).Upper[c];
}

unsigned char CodePageLowerChar(TTableCodePage codePage, unsigned char c) {
  if (codePage == TableCodePageUtf8) return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c;
  return PageTables(codePage).Lower[c];
}
