// Constants and little-endian helpers of the memo file's block layouts, shared by
// the memo reader and writer (docs/dbt-and-log-format.md).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t MemoBlockSize = 512;
// Chained layout: data bytes per block; the next block's number follows them.
inline constexpr uint32_t MemoChainData = 508;
inline constexpr uint8_t MemoEndByte = 0x1A;

inline uint32_t MemoLoadUInt32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

inline void MemoStoreUInt32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}
