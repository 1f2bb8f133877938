// Letter case of code page 1251 and trimming of control characters.
#include "foundation/RussianLocale.h"

#include <array>

#include "foundation/ByteTable.h"

namespace {

// The case pairs (capital, small) of 1251 outside a-z and А..я: Ё and the letters
// of Ukrainian, Belarusian, Serbian and Macedonian (Ђ, Ѓ, Љ, Њ, Ќ, Ћ, Џ, Ў, Ј, Ґ, Є,
// Ї, І, Ѕ).
constexpr std::array<std::array<unsigned char, 2>, 15> OtherPairs{{
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
}};

struct TCaseTables {
  TByteTable upper = IdentityByteTable();
  TByteTable lower = IdentityByteTable();
  TCaseTables() {
    auto pair = [this](int capital, int small) {
      upper[small] = static_cast<unsigned char>(capital);
      lower[capital] = static_cast<unsigned char>(small);
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDF; ++c) pair(c, c + 32);
    for (const auto& p : OtherPairs) pair(p[0], p[1]);
  }
};

const TCaseTables& CaseTables() {
  static const TCaseTables tables;
  return tables;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

unsigned char AnsiUpperChar(unsigned char c) { return CaseTables().upper[c]; }
unsigned char AnsiLowerChar(unsigned char c) { return CaseTables().lower[c]; }
std::string AnsiUpperCase(const std::string& text) { return MapBytes(text, CaseTables().upper); }
std::string AnsiLowerCase(const std::string& text) { return MapBytes(text, CaseTables().lower); }

std::string TrimControlRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsControl(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string TrimControl(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && IsControl(text[begin])) ++begin;
  return TrimControlRight(text.substr(begin));
}
