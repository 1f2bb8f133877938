// Reading memo texts and the memo file header (LastBlock). The block layouts are
// described in docs/dbt-and-log-format.md; writing is in MemoWrite.cpp.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/MemoLayout.h"

uint32_t TDBF_Data::ReadLastBlock() {
  uint8_t bytes[4] = {};
  // A memo file shorter than 4 bytes reads as LastBlock 0: the bytes not read stay 0.
  if (MemoFile_->Seek64(0, SeekFromStart) == 0) MemoFile_->Read(bytes, 4);
  const uint32_t lastBlock = MemoLoadUInt32(bytes);
  // A damaged LastBlock far behind the end of the file would make the next memo
  // start there (a file of up to 2 TB). No block past the end holds text, so the
  // count is taken as at most the blocks the file has, its last one begun included
  // (which keeps files that count the first free block as they are).
  const int64_t size = MemoFile_->Size();
  if (size < 0) return lastBlock;
  const uint64_t fileBlocks = (uint64_t(size) + MemoBlockSize - 1) / MemoBlockSize;
  return uint32_t(std::min<uint64_t>(lastBlock, fileBlocks));
}

void TDBF_Data::WriteLastBlock(uint32_t lastBlock) {
  uint8_t bytes[4];
  MemoStoreUInt32(bytes, lastBlock);
  if (MemoFile_->Seek64(0, SeekFromStart) != 0 || MemoFile_->Write(bytes, 4) != 4)
    throw EInOutError("write memo header", MemoFile_->Path, "the header could not be written");
}

// A read ends at the first 0x1A, and also where a damaged file gives no more: at
// the end of the file (only the bytes really read are used), and in the chained
// layout at a next-block number of 0, above LastBlock or naming a block of this
// chain already read (a loop). Every step reads a block it has not read before, so
// a read never takes more than the file holds.
std::string TDBF_Data::ReadMemo(uint32_t block) {
  if (!MemoFile_ || !MemoFile_->IsOpen()) return std::to_string(block);
  const uint32_t lastBlock = ReadLastBlock();
  if (lastBlock < block) return std::string();
  // Block 0 is the header: a read of it starts behind the last block in use.
  uint64_t current = block == 0 ? uint64_t(lastBlock) + 1 : block;

  std::string text;
  uint8_t data[MemoBlockSize];
  if (!BinaryFormat_) {
    // Plain layout: consecutive blocks up to the first 0x1A.
    if (MemoFile_->Seek64(int64_t(current * MemoBlockSize), SeekFromStart) < 0) return text;
    for (;;) {
      const int32_t got = MemoFile_->Read(data, MemoBlockSize);
      if (got <= 0) break;
      const void* end = std::memchr(data, MemoEndByte, size_t(got));
      if (end) {
        text.append(reinterpret_cast<const char*>(data),
                    size_t(static_cast<const uint8_t*>(end) - data));
        return text;
      }
      text.append(reinterpret_cast<const char*>(data), size_t(got));
      if (got < int32_t(MemoBlockSize)) break;
    }
    return text;
  }

  // Chained layout: 508 data bytes and the next block's number per block.
  std::unordered_set<uint64_t> visited;
  for (;;) {
    visited.insert(current);
    if (MemoFile_->Seek64(int64_t(current * MemoBlockSize), SeekFromStart) < 0) break;
    const int32_t got = MemoFile_->Read(data, MemoBlockSize);
    if (got <= 0) break;
    const size_t dataBytes = std::min<size_t>(size_t(got), MemoChainData);
    const void* end = std::memchr(data, MemoEndByte, dataBytes);
    if (end) {
      text.append(reinterpret_cast<const char*>(data),
                  size_t(static_cast<const uint8_t*>(end) - data));
      return text;
    }
    text.append(reinterpret_cast<const char*>(data), dataBytes);
    // A block cut short by the end of the file ends the memo.
    if (got < int32_t(MemoBlockSize)) break;
    const uint32_t next = MemoLoadUInt32(data + MemoChainData);
    // A full data area with next block 0 is a last piece of exactly 508 bytes.
    if (next == 0 || next > lastBlock || visited.count(next)) break;
    current = next;
  }
  return text;
}

uint32_t TDBF_Data::WriteMemo(uint32_t block, const std::string& text) {
  if (!MemoFile_ || !MemoFile_->IsOpen()) return block;
  uint32_t lastBlock = ReadLastBlock();
  if (lastBlock == UINT32_MAX)
    throw EInOutError("write memo", MemoFile_->Path, "the memo file has no free block number");
  const uint32_t start = (block == 0 || block > lastBlock) ? lastBlock + 1 : block;

  // The MemoWrite line goes to the log at once, before any memo byte is written.
  if (Log_) Log_->Write(RecordPrefix() + "MemoWrite :> {[" + text + "]}\r\n");

  uint32_t first = start;
  if (BinaryFormat_)
    WriteChainedMemo(start, lastBlock, text);
  else
    first = WritePlainMemo(start, lastBlock, text);
  WriteLastBlock(lastBlock);
  return first;
}
