// A table of one byte for each of the 256 byte values, for the conversions and the
// letter case of the code pages, applied to text one byte at a time.
#pragma once

#include <array>
#include <string>

using TByteTable = std::array<unsigned char, 256>;

// The table that gives every byte itself.
constexpr TByteTable IdentityByteTable() {
  TByteTable table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  return table;
}

// text with each byte replaced by its entry in table.
std::string MapBytes(const std::string& text, const TByteTable& table);
