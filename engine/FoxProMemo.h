// The .fpt memo file of the FoxPro families (docs/foxpro-format.md): a 512-byte
// header with the next free block and the block size, then memos that each begin at
// a block with their kind and length. Its numbers are big-endian.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t FoxMemoHeaderBytes = 512;
inline constexpr size_t FoxMemoNextFreeAt = 0;
inline constexpr size_t FoxMemoBlockSizeAt = 6;
// In front of each memo: its kind (4 bytes) and the length of its data (4 bytes).
inline constexpr uint32_t FoxMemoBlockHeaderBytes = 8;

uint64_t LoadBigEndian(const uint8_t* bytes, unsigned size);
void StoreBigEndian(uint8_t* bytes, unsigned size, uint64_t value);

// Creates (or empties) path as an .fpt memo file without memos for blocks of
// blockBytes (1-65535): the header, whose next free block is the first behind it,
// flushed to the storage. Raises EInOutError when it cannot be made.
void CreateEmptyFoxProMemoFile(const std::string& path, uint32_t blockBytes);
