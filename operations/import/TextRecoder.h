// Text of one code page (or UTF-8) in another, for values that come into a table
// from elsewhere: each character the target has becomes its form there, one it
// lacks (or a byte the source does not define) becomes "?", and the result tells
// whether that happened. The tables are made once through iconv.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TableCodePage.h"
#include "foundation/ByteTable.h"

class TTextRecoder {
public:
  // source and target: 866, 1251, UTF-8 or another code page iconv knows. With
  // then, each byte of a single-byte target is given as its entry there (the
  // program's 1251 bytes of 866 text, say).
  TTextRecoder(TTableCodePage source, TTableCodePage target, const TByteTable* then = nullptr);

  // Replaces out by text in the target; false when a character became "?".
  bool Recode(std::string_view text, std::string& out) const;

private:
  // The next character of text at at (advanced past it); U+FFFD where the source
  // defines none.
  char32_t NextCharacter(std::string_view text, size_t& at) const;
  // Appends c's form in the target; false when the target lacks it.
  bool AppendCharacter(char32_t c, std::string& out) const;

  bool identity_ = false;
  const TByteTable* then_ = nullptr;
  bool sourceUtf8_ = false;
  bool targetUtf8_ = false;
  std::array<char32_t, 256> sourceCharacters_{};
  // The target's byte of each character below U+10000; -1 where it has none.
  std::vector<int16_t> targetBytes_;
};
