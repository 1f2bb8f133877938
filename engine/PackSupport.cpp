// Members of the table object that the packs and the replace step use: raw reading
// of record blocks and of the header area, direct access to memo block numbers and
// the memo file, and letting go of replaced files.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/FieldBytes.h"
#include "engine/FileSteps.h"
#include "engine/MemoBlockField.h"
#include "engine/MemoLayout.h"

uint32_t TDBF_Data::ReadRecordBlock(uint8_t* destination, uint32_t count) {
  DropPendingLog();
  const uint32_t records = RecordCount();
  const uint16_t size = RecordSize();
  if (!IsOpen() || size == 0 || Current_ == 0 || Current_ > records) return 0;
  const uint32_t wanted = std::min(count, records - Current_ + 1);
  const int64_t bytes = int64_t(wanted) * size;
  const int32_t got = ReadDataBytes(destination, int32_t(bytes));
  // The record count was fitted to the file at open: a file that ends sooner now
  // lost records, which must not pass for the end of the table.
  if (got == 0) RaiseFileError("read records (the data file ended early)", DataFile_->Path);
  uint32_t whole = uint32_t(got) / size;
  // A record cut short by the end of the file (a copy broken off) is the table's
  // last record: it is taken as ReadRecord gives it, its missing bytes as spaces.
  const int32_t partial = got - int32_t(whole * size);
  if (partial > 0) {
    std::memset(destination + size_t(got), ' ', size_t(size - partial));
    ++whole;
  }
  for (uint32_t i = 0; i < whole; ++i) {
    uint8_t& mark = destination[size_t(i) * size];
    if (mark == EndOfData) mark = ' ';
  }
  Current_ += whole;
  // The cursor and the file agree again: the file stands at record Current.
  if (partial > 0) DataFile_->Seek64(RecordOffset(Current_), SeekFromStart);
  return whole;
}

uint32_t MemoBlockIn(const uint8_t* record, size_t recordBytes, const TDBF_Field& field,
                     bool binary) {
  const size_t width = StoredWidth(field, binary);
  if (field.Offset == 0 || size_t(field.Offset) + width > recordBytes) return 0;
  const uint8_t* bytes = record + field.Offset;
  if (binary) return width >= 4 ? MemoLoadUInt32(bytes) : 0;
  const std::string_view stored(reinterpret_cast<const char*>(bytes), width);
  return MemoBlockNumber(stored.substr(0, stored.find('\0')));
}

bool StoreMemoBlockIn(uint8_t* record, size_t recordBytes, const TDBF_Field& field, bool binary,
                      uint32_t block) {
  const size_t width = StoredWidth(field, binary);
  if (field.Offset == 0 || size_t(field.Offset) + width > recordBytes) return false;
  uint8_t* bytes = record + field.Offset;
  if (binary) {
    if (width < 4) return false;
    MemoStoreUInt32(bytes, block);
    return true;
  }
  // Right-aligned decimal text over the field's width, blanks for none.
  const std::string digits = block == 0 ? std::string() : std::to_string(block);
  if (digits.size() > width) return false;
  std::memset(bytes, ' ', width);
  std::memcpy(bytes + width - digits.size(), digits.data(), digits.size());
  return true;
}

uint32_t TDBF_Data::MemoBlockOf(const TDBF_Field& field) const {
  return MemoBlockIn(Buffer_.data(), Buffer_.size(), field, MemoBlocksBinary());
}

bool TDBF_Data::StoreMemoBlock(const TDBF_Field& field, uint32_t block) {
  return StoreMemoBlockIn(Buffer_.data(), Buffer_.size(), field, MemoBlocksBinary(), block);
}

std::vector<uint8_t> TDBF_Data::ReadHeaderArea() {
  std::vector<uint8_t> area(HeaderSize());
  std::memcpy(area.data(), Header_, sizeof Header_);
  const int32_t rest = int32_t(area.size() - sizeof Header_);
  errno = 0;
  if (DataFile_->Seek64(sizeof Header_, SeekFromStart) != int64_t(sizeof Header_) ||
      DataFile_->Read(area.data() + sizeof Header_, rest) != rest)
    RaiseFileError("read table header", DataFile_->Path);
  DataFile_->Seek64(RecordOffset(std::max<uint32_t>(1, Current_)), SeekFromStart);
  return area;
}

void TDBF_Data::ReleaseFiles() {
  DataFile_->Close();
  MemoFile_->Close();
  Log_.reset();
  Buffer_.clear();
}

bool TDBF_Data::IsMemoFileOpen() const { return MemoFile_ && MemoFile_->IsOpen(); }

bool TDBF_Data::OpenMemoFileAt(const std::string& path) {
  if (!MemoFile_ || !MemoFile_->Open(path, OpenReadWrite)) return false;
  ReadMemoHeader();
  return true;
}

bool TDBF_Data::FlushMemoFile() { return MemoFile_ && MemoFile_->IsOpen() && MemoFile_->Flush(); }

void TDBF_Data::CloseMemoFile() {
  if (MemoFile_) MemoFile_->Close();
}

bool TDBF_Data::ReopenMemoFile() {
  if (!MemoFile_) return false;
  if (!MemoFile_->Open(MemoPath(), Writable_ ? OpenReadWrite : OpenRead)) return false;
  ReadMemoHeader();
  return true;
}
