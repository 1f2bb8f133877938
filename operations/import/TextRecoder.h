// Text of one code page (or UTF-8) in another, for values that come into a table
// from elsewhere: each character the target has becomes its form there, one it
// lacks (or a byte the source does not define) becomes "?", and the result tells
// whether that happened. The tables are made once through iconv.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/TableCodePage.h"

class TTextRecoder {
public:
  // source and target: 866, 1251, UTF-8 or another code page iconv knows.
  TTextRecoder(TTableCodePage source, TTableCodePage target);

  // Replaces out by text in the target; false when a character became "?".
  bool Recode(std::string_view text, std::string& out) const;

private:
  // The next character of text at at (advanced past it); U+FFFD where the source
  // defines none.
  char32_t NextCharacter(std::string_view text, size_t& at) const;
  // Appends c's form in the target; false when the target lacks it.
  bool AppendCharacter(char32_t c, std::string& out) const;

  bool identity_ = false;
  bool sourceUtf8_ = false;
  bool targetUtf8_ = false;
  std::array<char32_t, 256> sourceCharacters_{};
  std::unordered_map<char32_t, uint8_t> targetBytes_;
};
