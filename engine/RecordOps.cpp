// Record operations on the table object's buffer: placing the cursor on a new
// record, blanking and clearing the buffer, and the deletion mark. None of them
// writes the data file; WriteCurrent/WriteRecord store the buffer and flush the
// queued log lines.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/DBF_File.h"
#include "engine/Dbase7Numbers.h"
#include "foundation/Clock.h"

namespace {

const uint8_t Space = 0x20;

// Today's date as the eight digits YYYYMMDD of a plain date field.
std::string TodayDigits() {
  const TDateParts today = NowParts();
  return IntToZeroPadded(4, today.Year) + IntToZeroPadded(2, today.Month) +
         IntToZeroPadded(2, today.Day);
}

}  // namespace

void TDBF_Data::Append(bool blank) {
  if (!Writable_) return;
  const uint32_t count = RecordCount();
  // With the record cache the cached write places the record itself.
  if (CacheBlock == 0) DataFile_->Seek64(RecordOffset(count + 1), SeekFromStart);
  Current_ = count + 1;
  QueueLogLine("Insert");
  if (blank && !Buffer_.empty()) BlankRecord();
}

void TDBF_Data::BlankRecord() {
  if (Buffer_.empty()) return;
  std::fill(Buffer_.begin(), Buffer_.end(), Space);
  // Only the record's own bytes are touched; the open refuses fields past the
  // record end, the clamp keeps a list set by SetFieldList within the buffer too.
  const size_t recordEnd = std::min<size_t>(RecordSize(), Buffer_.size());
  const std::string today = TodayDigits();
  for (const TDBF_Field& field : Fields_.Items) {
    const size_t begin = field.Offset;
    if (begin >= recordEnd) continue;
    const size_t width = std::min<size_t>(StoredWidth(field, BinaryFormat_), recordEnd - begin);
    if (width == 0) continue;
    uint8_t* bytes = Buffer_.data() + begin;
    if (BinaryFormat_) {
      if (field.FieldType != 'C') std::memset(bytes, 0, width);
      continue;
    }
    if (StoreFamilyBinaryBlank(field, bytes, width)) continue;
    switch (field.FieldType) {
      case 'D':
        // A narrower field gets the first digits; a wider one keeps spaces behind.
        std::memcpy(bytes, today.data(), std::min(width, today.size()));
        break;
      case 'L':
        bytes[0] = 'F';
        break;
      case 'N':
        bytes[width - 1] = '0';
        break;
      default:
        break;
    }
  }
  ClearNullFlags();
}

// The FoxPro and dBase 7 binary fields have no blank of spaces: a new record holds
// their zero. False for every other field.
bool TDBF_Data::StoreFamilyBinaryBlank(const TDBF_Field& field, uint8_t* bytes, size_t width) const {
  if (IsFoxProBinaryType(Family_, field.FieldType)) {
    std::memset(bytes, 0, width);
    return true;
  }
  if (IsDbase7BinaryType(Family_, field.FieldType)) {
    StoreDbase7Blank(bytes, width, field.FieldType);
    return true;
  }
  return false;
}

// No field of a new record is null.
void TDBF_Data::ClearNullFlags() {
  const size_t recordEnd = std::min<size_t>(RecordSize(), Buffer_.size());
  if (NullFlagsWidth_ > 0 && NullFlagsOffset_ < recordEnd)
    std::memset(Buffer_.data() + NullFlagsOffset_, 0, std::min<size_t>(NullFlagsWidth_, recordEnd - NullFlagsOffset_));
}

void TDBF_Data::ClearRecord(bool spaces) {
  if (Buffer_.empty()) return;
  if (!spaces) {
    BlankRecord();
    return;
  }
  std::fill(Buffer_.begin() + 1, Buffer_.end(), BinaryFormat_ ? 0x00 : Space);
  Buffer_[0] = Space;
  const size_t recordEnd = std::min<size_t>(RecordSize(), Buffer_.size());
  for (const TDBF_Field& field : Fields_.Items)
    if (field.Offset < recordEnd)
      StoreFamilyBinaryBlank(field, Buffer_.data() + field.Offset,
                             std::min<size_t>(StoredWidth(field, BinaryFormat_), recordEnd - field.Offset));
  ClearNullFlags();
}

void TDBF_Data::SetDeleted(bool deleted) {
  if (Buffer_.empty()) return;
  Buffer_[0] = deleted ? DeletedMark : Space;
  QueueLogLine(deleted ? "Del" : "ReDel");
}
