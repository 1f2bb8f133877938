// Storing memo texts in the two block layouts. Both leave the blocks of an old,
// longer text behind unreferenced; only the memo pack gives them back.
#include <cstring>
#include <unordered_set>

#include "engine/DBF_File.h"
#include "engine/MemoLayout.h"

namespace {

void WriteAt(TFileHandle& file, uint64_t offset, const void* bytes, size_t count) {
  // A memo byte that did not reach the file would leave the record pointing at
  // garbage: the caller has not changed the record yet, so report it.
  if (file.Seek64(int64_t(offset), SeekFromStart) != int64_t(offset) ||
      file.Write(bytes, int32_t(count)) != int32_t(count))
    throw EInOutError("write memo", file.Path, "the memo text could not be written");
}

// Reads the block at the number into block (zero bytes where the file has none);
// the number of bytes read.
int32_t ReadBlock(TFileHandle& file, uint64_t number, uint8_t* block) {
  std::memset(block, 0, MemoBlockSize);
  if (file.Seek64(int64_t(number * MemoBlockSize), SeekFromStart) < 0) return 0;
  const int32_t got = file.Read(block, MemoBlockSize);
  return got < 0 ? 0 : got;
}

}  // namespace

// The chain from start is rewritten in place as far as it goes, and grows by new
// blocks behind lastBlock. A next-block number of the old chain is reused only when
// it is in use (at most lastBlock) and not yet part of the new chain, so a damaged
// chain (a loop, a number past the end) cannot make the text overwrite itself.
// A last piece of exactly 508 bytes fills the data area and ends the chain with next
// block 0, without an 0x1A (the reader accepts both forms).
void TDBF_Data::WriteChainedMemo(uint32_t start, uint32_t& lastBlock, const std::string& text) {
  if (lastBlock < start) lastBlock = start;
  std::unordered_set<uint32_t> used{start};
  uint8_t block[MemoBlockSize];
  uint32_t current = start;
  size_t done = 0;
  for (;;) {
    const int32_t got = ReadBlock(*MemoFile_, current, block);
    uint32_t next = got == int32_t(MemoBlockSize) ? MemoLoadUInt32(block + MemoChainData) : 0;
    const size_t left = text.size() - done;
    std::memset(block, 0, MemoBlockSize);
    if (left > MemoChainData) {
      std::memcpy(block, text.data() + done, MemoChainData);
      done += MemoChainData;
      if (next == 0 || next > lastBlock || used.count(next)) {
        if (lastBlock == UINT32_MAX)
          throw EInOutError("write memo", MemoFile_->Path, "the memo file has no free block number");
        next = ++lastBlock;
      }
      used.insert(next);
    } else {
      std::memcpy(block, text.data() + done, left);
      if (left < MemoChainData) block[left] = MemoEndByte;
      done = text.size();
      next = 0;
    }
    MemoStoreUInt32(block + MemoChainData, next);
    WriteAt(*MemoFile_, uint64_t(current) * MemoBlockSize, block, MemoBlockSize);
    if (next == 0) return;
    current = next;
  }
}

// The text and one 0x1A stay at start when they are shorter than the blocks the old
// text there spans; otherwise they go behind lastBlock. The bytes behind the 0x1A
// keep what they held.
uint32_t TDBF_Data::WritePlainMemo(uint32_t start, uint32_t& lastBlock, const std::string& text) {
  // Blocks of the text now at start: up to one holding an 0x1A or beginning with a
  // zero byte; the end of the file counts as such a block.
  uint64_t oldBlocks = 0;
  uint8_t block[MemoBlockSize];
  for (uint64_t number = start;; ++number) {
    const int32_t got = ReadBlock(*MemoFile_, number, block);
    ++oldBlocks;
    if (got <= 0 || block[0] == 0 || std::memchr(block, MemoEndByte, size_t(got))) break;
    if (got < int32_t(MemoBlockSize)) {
      ++oldBlocks;  // the rest of this block and the end of the file
      break;
    }
  }

  std::string stored = text;
  stored += char(MemoEndByte);
  const uint64_t length = stored.size();
  if (length < oldBlocks * MemoBlockSize) {
    WriteAt(*MemoFile_, uint64_t(start) * MemoBlockSize, stored.data(), stored.size());
    const uint64_t grown = start > lastBlock ? uint64_t(lastBlock) + length / MemoBlockSize + 1
                                             : std::max<uint64_t>(lastBlock, start + oldBlocks - 1);
    if (grown > UINT32_MAX)
      throw EInOutError("write memo", MemoFile_->Path, "the memo file has no free block number");
    lastBlock = uint32_t(grown);
    return start;
  }
  const uint64_t first = uint64_t(lastBlock) + 1;
  const uint64_t grown = uint64_t(lastBlock) + (length + MemoBlockSize - 1) / MemoBlockSize;
  if (grown > UINT32_MAX)
    throw EInOutError("write memo", MemoFile_->Path, "the memo file has no free block number");
  WriteAt(*MemoFile_, first * MemoBlockSize, stored.data(), stored.size());
  lastBlock = uint32_t(grown);
  return uint32_t(first);
}
