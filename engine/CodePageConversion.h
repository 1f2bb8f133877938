// The byte conversion that a TDBF_Data CodePage setting makes between the bytes of
// the files and the program's: 1 reads 866 as 1251 and writes 1251 as 866, 2 the
// reverse, every other value leaves the bytes as they are (no table).
#pragma once

#include <cstdint>

#include "foundation/CodePage.h"

// The table from file bytes to program bytes; null when the bytes stay.
inline const TByteTable* FileToProgramTable(uint8_t codePage) {
  if (codePage == 1) return &Dos866ToWin1251Table();
  if (codePage == 2) return &Win1251ToDos866Table();
  return nullptr;
}

// The table from program bytes to file bytes; null when the bytes stay.
inline const TByteTable* ProgramToFileTable(uint8_t codePage) {
  if (codePage == 1) return &Win1251ToDos866Table();
  if (codePage == 2) return &Dos866ToWin1251Table();
  return nullptr;
}
