// Constants and number helpers of the memo file's block layouts, shared by
// the memo reader and writer (docs/dbt-and-log-format.md).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/BinaryNumbers.h"

inline constexpr uint32_t MemoBlockSize = 512;
// Chained layout: data bytes per block; the next block's number follows them.
inline constexpr uint32_t MemoChainData = 508;
inline constexpr uint8_t MemoEndByte = 0x1A;

// The dBase IV layout: a memo's first block begins with FF FF 08 00, then its length.
inline constexpr uint8_t Dbase4MemoMark[4] = {0xFF, 0xFF, 0x08, 0x00};
inline bool IsDbase4MemoStart(const uint8_t* block, int32_t got) {
  return got >= 8 && block[0] == Dbase4MemoMark[0] && block[1] == Dbase4MemoMark[1] &&
         block[2] == Dbase4MemoMark[2] && block[3] == Dbase4MemoMark[3];
}

// The memo file's 32-bit numbers (block numbers), read and written by BinaryNumbers.
inline uint32_t MemoLoadUInt32(const uint8_t* bytes) {
  return static_cast<uint32_t>(LoadLittleEndian(bytes, 4));
}

inline void MemoStoreUInt32(uint8_t* bytes, uint32_t value) { StoreLittleEndian(bytes, 4, value); }
