// The Russian letters between Windows 1251 and DOS 866; other bytes pass unchanged.
#include "foundation/unitUtils.h"

namespace {

unsigned char ToDos866(unsigned char c) {
  if (c >= 0xC0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x40);  // А..Я, а..п
  if (c >= 0xF0) return static_cast<unsigned char>(c - 0x10);                // р..я
  if (c == 0xA8) return 0xF0;                                                 // Ё
  if (c == 0xB8) return 0xF1;                                                 // ё
  return c;
}

unsigned char ToWin1251(unsigned char c) {
  if (c >= 0x80 && c <= 0xAF) return static_cast<unsigned char>(c + 0x40);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c + 0x10);
  if (c == 0xF0) return 0xA8;
  if (c == 0xF1) return 0xB8;
  return c;
}

template <typename TMap>
std::string MapBytes(const std::string& text, TMap map) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(map(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::string Win1251ToDos866(const std::string& text) { return MapBytes(text, ToDos866); }

std::string Dos866ToWin1251(const std::string& text) { return MapBytes(text, ToWin1251); }
