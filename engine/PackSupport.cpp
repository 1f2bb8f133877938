// Members of the table object that the record and memo packs use: raw reading of
// record blocks and direct access to memo block numbers and the memo file.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/DBF_File.h"
#include "engine/FieldBytes.h"
#include "engine/MemoLayout.h"

uint32_t TDBF_Data::ReadRecordBlock(uint8_t* destination, uint32_t count) {
  DropPendingLog();
  const uint32_t records = RecordCount();
  const uint16_t size = RecordSize();
  if (!IsOpen() || size == 0 || Current_ == 0 || Current_ > records) return 0;
  const uint32_t wanted = std::min(count, records - Current_ + 1);
  const int64_t bytes = int64_t(wanted) * size;
  const int32_t got = DataFile_->Read(destination, int32_t(bytes));
  if (got <= 0) return 0;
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

uint32_t TDBF_Data::MemoBlockOf(const TDBF_Field& field) const {
  const size_t width = StoredWidth(field, BinaryFormat_);
  if (field.Offset == 0 || size_t(field.Offset) + width > Buffer_.size()) return 0;
  const uint8_t* bytes = Buffer_.data() + field.Offset;
  if (BinaryFormat_) return width >= 4 ? MemoLoadUInt32(bytes) : 0;
  const std::string_view stored(reinterpret_cast<const char*>(bytes), width);
  return MemoBlockNumber(stored.substr(0, stored.find('\0')));
}

bool TDBF_Data::StoreMemoBlock(const TDBF_Field& field, uint32_t block) {
  const size_t width = StoredWidth(field, BinaryFormat_);
  if (field.Offset == 0 || size_t(field.Offset) + width > Buffer_.size()) return false;
  uint8_t* bytes = Buffer_.data() + field.Offset;
  if (BinaryFormat_) {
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

bool TDBF_Data::FlushMemoFile() { return MemoFile_ && MemoFile_->IsOpen() && MemoFile_->Flush(); }

void TDBF_Data::CloseMemoFile() {
  if (MemoFile_) MemoFile_->Close();
}

bool TDBF_Data::ReopenMemoFile() {
  if (!MemoFile_) return false;
  return MemoFile_->Open(BasePath_ + ".dbt", Writable_ ? OpenReadWrite : OpenRead);
}
