/*
 * Converts text through a 256-entry table, indexing by unsigned char so that bytes from 0x80 up
 * never become negative indexes.
 */
#include "foundation/ByteTable.h"

std::string MapBytes(const std::string& text, const TByteTable& table) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return result;
}
