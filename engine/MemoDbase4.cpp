// The dBase IV layout of .dbt memo files (docs/dbt-and-log-format.md): the block size
// in the header (bytes 20-21), each memo a block that begins with FF FF 08 00 and the
// memo's length, its 8-byte block header included.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/FileSteps.h"
#include "engine/MemoFileSteps.h"
#include "engine/MemoLayout.h"

namespace {

constexpr size_t BlockSizeAt = 20;
constexpr uint32_t MemoHeaderBytes = 8;
// Behind the text, for readers that look for an end mark instead of the length.
constexpr char TextEnd[2] = {0x1F, 0x1A};

}  // namespace

void CreateEmptyDbase4MemoFile(const std::string& path, uint32_t blockBytes) {
  std::unique_ptr<TFileHandle> memo = TFileHandle::NewFile();
  errno = 0;
  if (!memo->CreateNew(path)) RaiseFileError("create memo file", path);
  blockBytes = std::clamp<uint32_t>(blockBytes, MemoHeaderBytes + sizeof TextEnd, 65535);
  const uint32_t headerBlocks = (MemoBlockSize + blockBytes - 1) / blockBytes;
  std::string header(size_t(headerBlocks) * blockBytes, '\0');
  StoreLittleEndian(reinterpret_cast<uint8_t*>(header.data()), 4, headerBlocks);
  StoreLittleEndian(reinterpret_cast<uint8_t*>(header.data()) + BlockSizeAt, 2, blockBytes);
  WriteAllBytes(*memo, path, header.data(), header.size());
  errno = 0;
  if (!memo->Flush()) RaiseFileError("flush", path);
}

// A block size that cannot be read is never guessed: memos written with a guessed
// one would land inside other memos. The memo file is then taken as one that could
// not be opened: reads find none, writes fail.
void TDBF_Data::ReadMemoHeader() {
  MemoBlock_ = MemoBlockSize;
  const bool read = IsFoxProFamily(Family_) ? ReadFoxProMemoHeader()
                    : HasDbase4Memos(Family_)        ? ReadDbase4MemoHeader()
                                                      : true;
  if (read) return;
  MemoOpenError_ = errno != 0 ? errno : EIO;
  MemoFile_->Close();
}

// A file shorter than the header has the default block size of 512.
bool TDBF_Data::ReadDbase4MemoHeader() {
  uint8_t header[BlockSizeAt + 2] = {};
  MemoBlock_ = MemoBlockSize;
  errno = 0;
  if (MemoFile_->Seek64(0, SeekFromStart) != 0) return false;
  const int32_t got = MemoFile_->Read(header, sizeof header);
  if (got < 0) return false;
  const uint32_t size = uint32_t(LoadLittleEndian(header + BlockSizeAt, 2));
  if (got == int32_t(sizeof header) && size >= MemoHeaderBytes + sizeof TextEnd) MemoBlock_ = size;
  return true;
}

// The length is cut to what the file holds: a damaged one never makes a read larger
// than the file.
bool TDBF_Data::ReadDbase4Memo(uint32_t block, std::string& text) {
  if (block == 0) return false;
  const uint64_t offset = uint64_t(block) * MemoBlock_;
  errno = 0;
  const int64_t size = MemoFile_->Size();
  if (size < 0) RaiseMemoError("measure memo file", *MemoFile_);
  if (offset + MemoHeaderBytes > uint64_t(size)) return false;
  uint8_t head[MemoHeaderBytes];
  errno = 0;
  if (MemoFile_->Seek64(int64_t(offset), SeekFromStart) != int64_t(offset) ||
      MemoFile_->Read(head, MemoHeaderBytes) != int32_t(MemoHeaderBytes))
    RaiseMemoError("read memo", *MemoFile_);
  if (!IsDbase4MemoStart(head, int32_t(MemoHeaderBytes))) return false;
  const uint64_t stored = LoadLittleEndian(head + 4, 4);
  const uint64_t length = std::min<uint64_t>(stored > MemoHeaderBytes ? stored - MemoHeaderBytes : 0,
                                             uint64_t(size) - offset - MemoHeaderBytes);
  text.assign(size_t(length), '\0');
  errno = 0;
  if (length > 0 && MemoFile_->Read(text.data(), int32_t(length)) != int32_t(length))
    RaiseMemoError("read memo", *MemoFile_);
  return true;
}

// As the other layouts: fresh blocks behind everything the file holds, the header's
// next free block set behind them first, the memo flushed before a record refers to it.
uint32_t TDBF_Data::WriteDbase4Memo(const std::string& text) {
  const uint64_t blockBytes = MemoBlock_;
  errno = 0;
  const int64_t size = MemoFile_->Size();
  if (size < 0) RaiseMemoError("measure memo file", *MemoFile_);
  const uint64_t start = std::max<uint64_t>((uint64_t(size) + blockBytes - 1) / blockBytes,
                                            (MemoBlockSize + blockBytes - 1) / blockBytes);
  const uint64_t stored = MemoHeaderBytes + text.size() + sizeof TextEnd;
  const uint64_t next = start + (stored + blockBytes - 1) / blockBytes;
  if (next > UINT32_MAX || text.size() > UINT32_MAX - MemoHeaderBytes)
    throw EInOutError("write memo", MemoFile_->Path, "the memo file has no free block number");

  if (Log_) Log_->Write(RecordPrefix() + "MemoWrite :> {[" + text + "]}\r\n");

  WriteLastBlock(uint32_t(next));
  std::string memo(size_t((next - start) * blockBytes), '\0');
  std::memcpy(memo.data(), Dbase4MemoMark, sizeof Dbase4MemoMark);
  StoreLittleEndian(reinterpret_cast<uint8_t*>(memo.data()) + 4, 4, MemoHeaderBytes + text.size());
  std::memcpy(memo.data() + MemoHeaderBytes, text.data(), text.size());
  std::memcpy(memo.data() + MemoHeaderBytes + text.size(), TextEnd, sizeof TextEnd);
  WriteMemoBytesAt(*MemoFile_, start * blockBytes, memo.data(), memo.size());
  FinishMemoWrite(*MemoFile_, FlushMemoWrites);
  return uint32_t(start);
}
