// The byte pairing between Windows 1251 and DOS 866 (the table is in CodePage.h).
#include "foundation/CodePage.h"

#include <array>

#include "foundation/RussianLocale.h"
#include "foundation/unitUtils.h"

namespace {

struct TPairing {
  TByteTable toWin{};  // 866 byte -> 1251 byte
  TByteTable toDos{};  // 1251 byte -> 866 byte
};

constexpr TPairing MakePairing() {
  TPairing p;
  std::array<bool, 256> winTaken{};
  std::array<bool, 256> dosTaken{};
  // Enters a pair in both directions at once, which keeps the tables inverse to each other, and
  // marks both bytes as taken for the filling loop below.
  auto pair = [&](int dos, int win) {
    p.toWin[dos] = static_cast<unsigned char>(win);
    p.toDos[win] = static_cast<unsigned char>(dos);
    dosTaken[dos] = winTaken[win] = true;
  };
  for (int c = 0; c < 0x80; ++c) pair(c, c);
  for (int c = 0x80; c <= 0xAF; ++c) pair(c, c + 0x40);  // А..Я, а..п
  for (int c = 0xE0; c <= 0xEF; ++c) pair(c, c + 0x10);  // р..я
  pair(0xF0, 0xA8);                                      // Ё
  pair(0xF1, 0xB8);                                      // ё
  // The characters both code pages have: Є є Ї ї Ў ў ° · № ¤ and the no-break space.
  constexpr int shared[][2] = {{0xF2, 0xAA}, {0xF3, 0xBA}, {0xF4, 0xAF}, {0xF5, 0xBF},
                               {0xF6, 0xA1}, {0xF7, 0xA2}, {0xF8, 0xB0}, {0xFA, 0xB7},
                               {0xFC, 0xB9}, {0xFD, 0xA4}, {0xFF, 0xA0}};
  for (const auto& s : shared) pair(s[0], s[1]);
  // The rest of each side in ascending order.
  int win = 0x80;
  // Each pair takes one byte from either side, so equally many are left on both and win cannot run
  // past the table. Taken bytes are skipped: 0xB0-0xCF go to 0x80-0x9F, then 0xD0 goes to 0xA3,
  // because 0xA0-0xA2 already have partners.
  for (int dos = 0x80; dos < 0x100; ++dos) {
    if (dosTaken[dos]) continue;
    while (winTaken[win]) ++win;
    pair(dos, win);
  }
  return p;
}

constexpr TPairing Pairing = MakePairing();

constexpr bool LeavesAscii(const TByteTable& table) {
  for (int c = 0; c < 0x80; ++c)
    if (table[c] != c) return false;
  return true;
}
static_assert(LeavesAscii(Pairing.toWin) && LeavesAscii(Pairing.toDos), "the tables promise ASCII unchanged");

// The last range runs on past р..я through 0xF7 to take in Ё, Є, Ї and Ў with their small forms;
// 0xF8, the degree sign, is the first byte outside it.
bool IsDos866Letter(unsigned char dos) {
  return (dos >= 'A' && dos <= 'Z') || (dos >= 'a' && dos <= 'z') || (dos >= 0x80 && dos <= 0xAF) ||
         (dos >= 0xE0 && dos <= 0xF7);
}

struct TDos866Case {
  TByteTable upper{};
  TByteTable lower{};
  TDos866Case() {
    for (int c = 0; c < 256; ++c) {
      const auto b = static_cast<unsigned char>(c);
      // The tables are indexed by 1251 bytes, but the letter test looks at the 866 partner. 0xE0
      // (а) has partner 0xA0, a letter, and changes case; 0x83 has partner 0xB3, a box line, and
      // stays as it is.
      const bool letter = IsDos866Letter(Pairing.toDos[b]);
      upper[b] = letter ? AnsiUpperChar(b) : b;
      lower[b] = letter ? AnsiLowerChar(b) : b;
    }
  }
};

// Built once, at the first call; the language makes other threads calling at that moment wait
// until the tables are complete.
const TDos866Case& Dos866Case() {
  static const TDos866Case tables;
  return tables;
}

}  // namespace

unsigned char Win1251ToDos866Char(unsigned char c) { return Pairing.toDos[c]; }
unsigned char Dos866ToWin1251Char(unsigned char c) { return Pairing.toWin[c]; }
const TByteTable& Win1251ToDos866Table() { return Pairing.toDos; }
const TByteTable& Dos866ToWin1251Table() { return Pairing.toWin; }

// As the pairing is one to one, converting there and back restores every byte, box drawing
// included.
std::string Win1251ToDos866(const std::string& text) { return MapBytes(text, Pairing.toDos); }
std::string Dos866ToWin1251(const std::string& text) { return MapBytes(text, Pairing.toWin); }

// Expects bytes already converted to 1251. A raw 866 0xA0 (а) would be looked up as the 1251
// no-break space and stay unchanged.
std::string Dos866TextUpperCase(const std::string& text) { return MapBytes(text, Dos866Case().upper); }
unsigned char Dos866TextUpperChar(unsigned char c) { return Dos866Case().upper[c]; }
std::string Dos866TextLowerCase(const std::string& text) { return MapBytes(text, Dos866Case().lower); }
unsigned char Dos866TextLowerChar(unsigned char c) { return Dos866Case().lower[c]; }
