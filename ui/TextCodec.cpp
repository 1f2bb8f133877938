// Code page 1251 bytes <-> Unicode, for 1251 text and for 866 text carried in 1251
// bytes. Bytes below 0x80 are ASCII in both; the upper halves come from
// foundation/Cp1251Text.h (0x98, which has no character in 1251, is carried as U+0098
// so that every byte survives a round trip) and the 866 table below.
#include "ui/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "engine/CodePageIconv.h"
#include "foundation/CodePage.h"
#include "foundation/Cp1251Text.h"

namespace {

using THalf = std::array<char16_t, 128>;

// Characters of 866 bytes 0xB0-0xDF (box drawing, shades, blocks): 1251 has none.
constexpr std::array<char16_t, 48> Dos866Drawing = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
};

// The character of an 866 byte that 1251 does not have, else 0.
char16_t Dos866Only(unsigned char dos) {
  if (dos >= 0xB0 && dos <= 0xDF) return Dos866Drawing[dos - 0xB0];
  if (dos == 0xF9) return 0x2219;  // ∙
  if (dos == 0xFB) return 0x221A;  // √
  if (dos == 0xFE) return 0x25A0;  // ■
  return 0;
}

using TReverse = std::array<std::pair<char16_t, char>, 128>;

// One code page as the program carries it: the character of each 1251 byte's upper
// half, and the same sorted by character for the way back.
struct TCodec {
  THalf upper{};
  TReverse reverse{};

  explicit TCodec(const THalf& characters) : upper(characters) {
    for (std::size_t i = 0; i < upper.size(); ++i) reverse[i] = {upper[i], static_cast<char>(0x80 + i)};
    std::sort(reverse.begin(), reverse.end());
  }

  // The byte of a character, or nothing when the code page lacks it.
  const std::pair<char16_t, char>* Find(char16_t c) const {
    auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<char16_t, char>{c, '\0'},
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    return it != reverse.end() && it->first == c ? &*it : nullptr;
  }
};

// 866 text in 1251 bytes: the pairing gives each 866 character that 1251 has its own
// 1251 byte, and the others the bytes of 1251 characters that 866 lacks.
THalf Dos866In1251Bytes() {
  THalf half = Cp1251UpperHalf;
  for (int b = 0x80; b < 0x100; ++b)
    if (const char16_t only = Dos866Only(Win1251ToDos866Char(static_cast<unsigned char>(b))))
      half[static_cast<std::size_t>(b - 0x80)] = only;
  return half;
}

const TCodec& CodecOf(TTableCodePage codePage) {
  static const TCodec win1251(Cp1251UpperHalf);
  static const TCodec dos866(Dos866In1251Bytes());
  return codePage == TableCodePage866 ? dos866 : win1251;
}

}  // namespace

QString FromTableText(std::string_view bytes, TTableCodePage codePage) {
  if (IsOtherCodePage(codePage)) {
    const std::string utf8 = CodePageToUtf8(bytes, codePage);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  }
  const THalf& upper = CodecOf(codePage).upper;
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (char b : bytes) {
    const auto u = static_cast<std::uint8_t>(b);
    *out++ = QChar(u < 0x80 ? char16_t(u) : upper[u - 0x80]);
  }
  return text;
}

std::string ToTableText(const QString& text, TTableCodePage codePage) {
  if (IsOtherCodePage(codePage)) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCodePage(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), codePage);
  }
  const TCodec& codec = CodecOf(codePage);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A character beyond the 16-bit range is one "?", not two.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      bytes.push_back('?');
      ++i;
      continue;
    }
    const char16_t u = c.unicode();
    if (u < 0x80) {
      bytes.push_back(static_cast<char>(u));
    } else {
      const auto* found = codec.Find(u);
      bytes.push_back(found ? found->second : '?');
    }
  }
  return bytes;
}

bool TableCodePageHas(QChar character, TTableCodePage codePage) {
  if (IsOtherCodePage(codePage)) {
    bool complete = false;
    const QByteArray utf8 = QString(character).toUtf8();
    Utf8ToCodePage(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), codePage, &complete);
    return complete;
  }
  return character.unicode() < 0x80 || CodecOf(codePage).Find(character.unicode()) != nullptr;
}

QString FromCp1251(std::string_view bytes) { return FromTableText(bytes, TableCodePage1251); }

std::string ToCp1251(const QString& text) { return ToTableText(text, TableCodePage1251); }
