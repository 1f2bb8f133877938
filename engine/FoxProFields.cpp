// The field list of FoxPro tables: descriptors with flags, the hidden _NullFlags
// field and its bits, autoincrement fields and the values they hand out.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/DBF_File.h"
#include "engine/Dbase7Numbers.h"
#include "engine/FileSteps.h"

namespace {

bool IsVariableLength(char type) { return type == 'V' || type == 'Q'; }

}  // namespace

// Offsets are the lengths added up, as the FoxPro writers lay the records; the
// descriptors' own offsets (bytes 12-15) are not trusted. The bits of _NullFlags are
// handed out in field order: a V or Q field first gets the bit that marks a value
// shorter than the field, then a nullable field its null bit.
bool TDBF_Data::AddFoxProDescriptor(const uint8_t* descriptor, size_t position) {
  const uint8_t flags = Family_ == TTableFamily::VisualFoxPro ? descriptor[DescriptorFlagsAt] : 0;
  const char type = char(descriptor[DescriptorTypeAt]);
  const uint8_t length = descriptor[DescriptorLengthAt];
  if (type == NullFlagsType && (flags & FieldFlagSystem)) {
    NullFlagsOffset_ = FoxNextOffset_;
    NullFlagsWidth_ = length;
    FoxNextOffset_ = uint16_t(FoxNextOffset_ + length);
    return true;
  }
  if (!AddFieldFromDescriptor(Fields_, descriptor, false)) return false;
  TDBF_Field& field = Fields_.Items.back();
  field.Offset = FoxNextOffset_;
  // Every field is stored in its length; the memo helpers that take block numbers
  // as binary (Visual FoxPro) measure the field by this width.
  field.BinarySize = length;
  field.Flags = flags;
  FoxNextOffset_ = uint16_t(FoxNextOffset_ + length);
  if (Family_ != TTableFamily::VisualFoxPro) return true;
  if (IsVariableLength(type)) field.LengthBit = FoxBits_++;
  if (flags & FieldFlagNullable) field.NullBit = FoxBits_++;
  if ((flags & FieldFlagAutoIncrement) == FieldFlagAutoIncrement && type == 'I')
    AutoIncrements_.push_back({uint8_t(Fields_.Items.size() - 1), position});
  return true;
}

bool TDBF_Data::NullFlagsBit(int16_t bit) const {
  if (bit < 0 || size_t(bit) >= size_t(NullFlagsWidth_) * 8) return false;
  const size_t at = NullFlagsOffset_ + size_t(bit) / 8;
  if (at + 1 >= Buffer_.size()) return false;
  return (Buffer_[at] >> (bit % 8)) & 1;
}

void TDBF_Data::StoreNullFlagsBit(int16_t bit, bool set) {
  if (bit < 0 || size_t(bit) >= size_t(NullFlagsWidth_) * 8) return;
  const size_t at = NullFlagsOffset_ + size_t(bit) / 8;
  if (at + 1 >= Buffer_.size()) return;
  const uint8_t mask = uint8_t(1u << (bit % 8));
  Buffer_[at] = set ? uint8_t(Buffer_[at] | mask) : uint8_t(Buffer_[at] & ~mask);
}

// The next value is read from the descriptor on disk, not from a copy taken at open:
// another window or program may have appended since. The descriptor is raised
// before the record is written, so that a kill in between leaves a value unused,
// never one used twice.
void TDBF_Data::TakeAutoIncrements() {
  if (!Writable_) return;
  for (const TAutoIncrement& autoIncrement : AutoIncrements_) {
    const TDBF_Field& field = Fields_.Items[autoIncrement.Field];
    // Visual FoxPro: the next value and a step byte behind it; dBase 7: the next value
    // at byte 40, the step 1, the field's value big-endian with its sign bit flipped.
    const bool dbase7 = Family_ == TTableFamily::DBase7;
    const int64_t at = int64_t(autoIncrement.Descriptor + (dbase7 ? Dbase7NextValueAt : DescriptorNextValueAt));
    uint8_t bytes[5] = {};
    errno = 0;
    if (DataFile_->Seek64(at, SeekFromStart) < 0 || DataFile_->Read(bytes, 5) != 5)
      RaiseFileError("read autoincrement value", DataFile_->Path);
    const uint32_t next = uint32_t(LoadLittleEndian(bytes, 4));
    const uint8_t step = dbase7 ? 1 : bytes[4];
    StoreLittleEndian(bytes, 4, uint32_t(next + step));
    errno = 0;
    if (DataFile_->Seek64(at, SeekFromStart) < 0 || DataFile_->Write(bytes, 4) != 4)
      RaiseFileError("write autoincrement value", DataFile_->Path);
    if (field.Length >= 4 && field.Offset + 4u < Buffer_.size()) {
      if (dbase7)
        StoreDbase7Integer(Buffer_.data() + field.Offset, int32_t(next));
      else
        StoreLittleEndian(Buffer_.data() + field.Offset, 4, next);
    }
    StoreNullFlagsBit(field.NullBit, false);
  }
  DataFile_->Seek64(RecordOffset(std::max<uint32_t>(1, Current_)), SeekFromStart);
}
