// Reading and writing memos of .fpt files.
#include "engine/FoxProMemo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/FileSteps.h"
#include "engine/MemoFileSteps.h"

namespace {

// Header block size 0 is the files' way of saying one byte per block.
uint32_t BlockBytesOf(const uint8_t* header) {
  return std::max<uint32_t>(1, uint32_t(LoadBigEndian(header + FoxMemoBlockSizeAt, 2)));
}

}  // namespace

uint64_t LoadBigEndian(const uint8_t* bytes, unsigned size) {
  uint64_t value = 0;
  for (unsigned i = 0; i < size && i < 8; ++i) value = (value << 8) | bytes[i];
  return value;
}

void StoreBigEndian(uint8_t* bytes, unsigned size, uint64_t value) {
  for (unsigned i = 0; i < size && i < 8; ++i) bytes[size - 1 - i] = uint8_t(value >> (8 * i));
}

void CreateEmptyFoxProMemoFile(const std::string& path, uint32_t blockBytes) {
  std::unique_ptr<TFileHandle> memo = TFileHandle::NewFile();
  errno = 0;
  if (!memo->CreateNew(path)) RaiseFileError("create memo file", path);
  uint8_t header[FoxMemoHeaderBytes] = {};
  blockBytes = std::clamp<uint32_t>(blockBytes, 1, 65535);
  StoreBigEndian(header + FoxMemoNextFreeAt, 4, (FoxMemoHeaderBytes + blockBytes - 1) / blockBytes);
  StoreBigEndian(header + FoxMemoBlockSizeAt, 2, blockBytes);
  WriteAllBytes(*memo, path, header, sizeof header);
  errno = 0;
  if (!memo->Flush()) RaiseFileError("flush", path);
}

bool TDBF_Data::ReadFoxProMemoHeader() {
  uint8_t header[8] = {};
  MemoBlock_ = 64;
  errno = 0;
  if (MemoFile_->Seek64(0, SeekFromStart) != 0) return false;
  const int32_t got = MemoFile_->Read(header, 8);
  if (got < 0) return false;
  if (got == 8) MemoBlock_ = BlockBytesOf(header);
  return true;
}

// A memo whose block lies inside the header or behind the end of the file reads as
// no data; a length beyond the end of the file is cut to what the file holds, so a
// damaged length never makes a read larger than the file.
std::string TDBF_Data::ReadFoxProMemo(uint32_t block, uint32_t* kind) {
  if (kind) *kind = FoxProTextMemo;
  if (!MemoFile_->IsOpen() || block == 0) return std::string();
  const uint64_t offset = uint64_t(block) * MemoBlock_;
  errno = 0;
  const int64_t size = MemoFile_->Size();
  if (size < 0) RaiseMemoError("measure memo file", *MemoFile_);
  if (offset < FoxMemoHeaderBytes || offset + FoxMemoBlockHeaderBytes > uint64_t(size)) return std::string();
  uint8_t head[FoxMemoBlockHeaderBytes];
  errno = 0;
  if (MemoFile_->Seek64(int64_t(offset), SeekFromStart) != int64_t(offset) ||
      MemoFile_->Read(head, FoxMemoBlockHeaderBytes) != int32_t(FoxMemoBlockHeaderBytes))
    RaiseMemoError("read memo", *MemoFile_);
  if (kind) *kind = uint32_t(LoadBigEndian(head, 4));
  const uint64_t length = std::min<uint64_t>(LoadBigEndian(head + 4, 4),
                                             uint64_t(size) - offset - FoxMemoBlockHeaderBytes);
  std::string data(size_t(length), '\0');
  errno = 0;
  if (length > 0 && MemoFile_->Read(data.data(), int32_t(length)) != int32_t(length))
    RaiseMemoError("read memo", *MemoFile_);
  return data;
}

// As the .dbt writer: the memo goes to fresh blocks behind everything the file
// holds, the next free block is set behind it first, the memo written whole (up to
// the end of its last block) and flushed before the record may refer to it.
uint32_t TDBF_Data::WriteFoxProMemo(uint32_t kind, const std::string& bytes) {
  uint8_t header[8] = {};
  errno = 0;
  if (MemoFile_->Seek64(0, SeekFromStart) != 0 || MemoFile_->Read(header, 8) != 8)
    RaiseMemoError("read memo header", *MemoFile_);
  const uint64_t blockBytes = MemoBlock_;
  errno = 0;
  const int64_t size = MemoFile_->Size();
  if (size < 0) RaiseMemoError("measure memo file", *MemoFile_);
  // Behind everything the file holds; the header's next free block is not trusted
  // beyond the file's end: a damaged one would put the memo terabytes out.
  const uint64_t start = std::max<uint64_t>((uint64_t(size) + blockBytes - 1) / blockBytes,
                                            (FoxMemoHeaderBytes + blockBytes - 1) / blockBytes);
  const uint64_t stored = FoxMemoBlockHeaderBytes + bytes.size();
  const uint64_t next = start + (stored + blockBytes - 1) / blockBytes;
  if (next > UINT32_MAX || bytes.size() > UINT32_MAX)
    throw EInOutError("write memo", MemoFile_->Path, "the memo file has no free block number");

  if (Log_) Log_->Write(RecordPrefix() + "MemoWrite :> {[" + bytes + "]}\r\n");

  StoreBigEndian(header + FoxMemoNextFreeAt, 4, next);
  WriteMemoBytesAt(*MemoFile_, 0, header, 4);
  std::string memo(size_t((next - start) * blockBytes), '\0');
  StoreBigEndian(reinterpret_cast<uint8_t*>(memo.data()), 4, kind);
  StoreBigEndian(reinterpret_cast<uint8_t*>(memo.data()) + 4, 4, bytes.size());
  std::memcpy(memo.data() + FoxMemoBlockHeaderBytes, bytes.data(), bytes.size());
  WriteMemoBytesAt(*MemoFile_, start * blockBytes, memo.data(), memo.size());
  FinishMemoWrite(*MemoFile_, FlushMemoWrites);
  return uint32_t(start);
}

uint32_t TDBF_Data::MemoKindAt(uint32_t block) {
  if (!IsFoxProFamily(Family_)) return FoxProTextMemo;
  uint32_t kind = FoxProTextMemo;
  ReadFoxProMemo(block, &kind);
  return kind;
}

uint32_t TDBF_Data::WriteMemoOfKind(uint32_t kind, const std::string& bytes) {
  if (!IsFoxProFamily(Family_)) return WriteMemo(0, bytes);
  if (!MemoFile_->IsOpen()) {
    if (MemoOpenError_ != 0) throw EInOutError("write memo", MemoPath(), SystemErrorText(MemoOpenError_));
    return 0;
  }
  return WriteFoxProMemo(kind, bytes);
}
