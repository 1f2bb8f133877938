// Storing a memo text in the two block layouts at fresh blocks (WriteMemo chooses
// them behind everything the file holds and keeps LastBlock).
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/DBF_File.h"
#include "engine/MemoFileSteps.h"
#include "engine/MemoLayout.h"

// Consecutive blocks from start, each with 508 data bytes and the next block's
// number. A last piece of exactly 508 bytes fills the data area and ends the chain
// with next block 0, without an 0x1A (the reader accepts both forms).
void TDBF_Data::WriteChainedMemo(uint32_t start, const std::string& text) {
  uint8_t block[MemoBlockSize];
  uint64_t current = start;
  for (size_t done = 0; done < text.size(); done += MemoChainData, ++current) {
    const size_t piece = std::min<size_t>(text.size() - done, MemoChainData);
    const bool lastPiece = done + piece == text.size();
    std::memset(block, 0, MemoBlockSize);
    std::memcpy(block, text.data() + done, piece);
    if (piece < MemoChainData) block[piece] = MemoEndByte;
    MemoStoreUInt32(block + MemoChainData, lastPiece ? 0 : uint32_t(current + 1));
    WriteMemoBytesAt(*MemoFile_, current * MemoBlockSize, block, MemoBlockSize);
  }
}

// The text and one 0x1A from the start block on; the file may end inside the last
// block.
void TDBF_Data::WritePlainMemo(uint32_t start, const std::string& text) {
  std::string stored = text;
  stored += char(MemoEndByte);
  WriteMemoBytesAt(*MemoFile_, uint64_t(start) * MemoBlockSize, stored.data(), stored.size());
}
