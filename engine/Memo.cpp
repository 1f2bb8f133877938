// Reading memo texts and the memo file header (LastBlock). The block layouts are
// described in docs/dbt-and-log-format.md; writing is in MemoWrite.cpp.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/MemoFileSteps.h"
#include "engine/MemoLayout.h"

// A LastBlock that could not be read is never guessed: a memo written behind a
// guessed 0 would land on block 1, over another record's text.
uint32_t TDBF_Data::ReadLastBlock() {
  uint8_t bytes[4] = {};
  errno = 0;
  if (MemoFile_->Seek64(0, SeekFromStart) != 0) RaiseMemoError("read memo header", *MemoFile_);
  // A memo file shorter than 4 bytes reads as LastBlock 0: the bytes not read stay 0.
  if (MemoFile_->Read(bytes, 4) < 0) RaiseMemoError("read memo header", *MemoFile_);
  const uint32_t lastBlock = MemoLoadUInt32(bytes);
  // A damaged LastBlock far behind the end of the file would make the next memo
  // start there (a file of up to 2 TB). No block past the end holds text, so the
  // count is taken as at most the blocks the file has, its last one begun included
  // (which keeps files that count the first free block as they are).
  return uint32_t(std::min<uint64_t>(lastBlock, MemoFileBlocks()));
}

uint64_t TDBF_Data::MemoFileBlocks() {
  errno = 0;
  const int64_t size = MemoFile_->Size();
  if (size < 0) RaiseMemoError("measure memo file", *MemoFile_);
  return (uint64_t(size) + MemoBlock_ - 1) / MemoBlock_;
}

void TDBF_Data::WriteLastBlock(uint32_t lastBlock) {
  uint8_t bytes[4];
  MemoStoreUInt32(bytes, lastBlock);
  errno = 0;
  if (MemoFile_->Seek64(0, SeekFromStart) != 0 || MemoFile_->Write(bytes, 4) != 4)
    RaiseMemoError("write memo header", *MemoFile_);
}

// A read ends at the first 0x1A, and also where a damaged file gives no more: at
// the end of the file (only the bytes really read are used), and in the chained
// layout at a next-block number of 0, behind the end of the file or naming a block
// of this chain already read (a loop). Every step reads a block it has not read
// before, so a read never takes more than the file holds. The header's LastBlock
// does not bound a read: files of other programs often count too few blocks (0, or
// fewer than their texts use), and a text is taken from the blocks the record
// points at as far as the file goes. The next memo write repairs the count.
std::string TDBF_Data::ReadMemo(uint32_t block) {
  if (!MemoFile_ || !MemoFile_->IsOpen()) {
    // A memo file that the last open missed is said so, not shown as the number of
    // a block; also after the close, where the window reads its records' memos.
    if (!MemoProblem_.empty()) return ToFileCodePage(MissingMemoCellText());
    return std::to_string(block);
  }
  if (IsFoxProFamily(Family_)) return ReadFoxProMemo(block, nullptr);
  const uint64_t fileBlocks = MemoFileBlocks();
  // Block 0 is the header: a read of it starts behind the last block in use.
  const uint64_t current = block == 0 ? uint64_t(ReadLastBlock()) + 1 : block;
  if (current >= fileBlocks) return std::string();

  std::string text;
  uint8_t data[MemoBlockSize];
  // dBase IV tables: memos that carry their length, in blocks of the header's size.
  if (HasDbase4Memos(Family_) && ReadDbase4Memo(uint32_t(current), text)) return text;
  if (!BinaryFormat_) {
    // Plain layout: consecutive blocks up to the first 0x1A.
    if (MemoFile_->Seek64(int64_t(current * MemoBlockSize), SeekFromStart) < 0) return text;
    for (bool first = true;; first = false) {
      const int32_t got = ReadMemoBlock(data);
      if (got == 0) break;
      // A memo of the dBase IV layout in the .dbt of a table with a dBase III header.
      if (first && IsDbase4MemoStart(data, got) && ReadDbase4Memo(uint32_t(current), text)) return text;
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
  for (uint64_t at = current;;) {
    visited.insert(at);
    if (MemoFile_->Seek64(int64_t(at * MemoBlockSize), SeekFromStart) < 0) break;
    const int32_t got = ReadMemoBlock(data);
    if (got == 0) break;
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
    if (next == 0 || next >= fileBlocks || visited.count(next)) break;
    at = next;
  }
  return text;
}

// Reads the block at the file's position; 0 bytes at the end of the file. A failed
// read raises: a text cut short by it would be stored so by whoever writes it back.
int32_t TDBF_Data::ReadMemoBlock(uint8_t* block) {
  errno = 0;
  const int32_t got = MemoFile_->Read(block, MemoBlockSize);
  if (got < 0) RaiseMemoError("read memo", *MemoFile_);
  return got;
}

// The text always goes to fresh blocks behind everything the file holds, never over
// the old text: until the record refers to the new first block, the old text stays
// whole, whatever happens to this write. LastBlock is raised first (blocks counted
// but not yet written are harmless: no record refers to them), then the text is
// written and flushed to the storage, so a record stored after this call never
// refers to a text that is not on disk. The old blocks become unreferenced space,
// which the memo pack gives back.
uint32_t TDBF_Data::WriteMemo(uint32_t block, const std::string& text) {
  if (!MemoFile_->IsOpen()) {
    // The text would be lost: the record keeps only a block number.
    if (!MemoProblem_.empty()) throw ETableRefusedError(MemoProblem_);
    // Only a table without a memo file keeps its block numbers silently. A memo file
    // that is there but could not be opened (read-only, held by another program)
    // would drop the text while the caller believes it stored.
    if (MemoOpenError_ != 0)
      throw EInOutError("write memo", MemoPath(), SystemErrorText(MemoOpenError_));
    return block;
  }
  if (IsFoxProFamily(Family_)) return WriteFoxProMemo(FoxProTextMemo, text);
  if (HasDbase4Memos(Family_)) return WriteDbase4Memo(text);
  const uint64_t start = std::max<uint64_t>(uint64_t(ReadLastBlock()) + 1, MemoFileBlocks());
  const uint64_t perBlock = BinaryFormat_ ? MemoChainData : MemoBlockSize;
  const uint64_t stored = BinaryFormat_ ? text.size() : text.size() + 1;  // the plain 0x1A
  const uint64_t last = start + (stored + perBlock - 1) / perBlock - 1;
  if (last > UINT32_MAX)
    throw EInOutError("write memo", MemoFile_->Path, "the memo file has no free block number");

  // The MemoWrite line goes to the log at once, before any memo byte is written.
  if (Log_) Log_->Write(RecordPrefix() + "MemoWrite :> {[" + text + "]}\r\n");

  WriteLastBlock(uint32_t(last));
  if (BinaryFormat_)
    WriteChainedMemo(uint32_t(start), text);
  else
    WritePlainMemo(uint32_t(start), text);
  FinishMemoWrite(*MemoFile_, FlushMemoWrites);
  return uint32_t(start);
}
