// The field list of dBase 7 tables: 48-byte descriptors with names of up to 32
// characters, behind the header and the language driver's name.
#include <algorithm>

#include "engine/DBF_File.h"
#include "engine/Dbase7Numbers.h"

// Offsets add the lengths. Descriptors end at a byte 0x0D or the header size; at
// most 255 fields are read.
bool TDBF_Data::ReadDbase7Descriptors() {
  ClearFieldList(Fields_);
  uint8_t descriptor[Dbase7DescriptorBytes];
  uint16_t offset = 1;
  for (int64_t at = Dbase7DescriptorsAt; at + int64_t(Dbase7DescriptorBytes) <= HeaderSize();
       at += Dbase7DescriptorBytes) {
    DataFile_->Seek64(at, SeekFromStart);
    const int32_t got = DataFile_->Read(descriptor, int32_t(Dbase7DescriptorBytes));
    if (got >= 1 && descriptor[0] == DescriptorsEnd) return true;
    if (got != int32_t(Dbase7DescriptorBytes)) return false;
    if (Fields_.Items.size() >= 255) return true;
    TDBF_Field field;
    const auto* name = reinterpret_cast<const char*>(descriptor);
    field.Name.assign(name, size_t(std::find(name, name + Dbase7NameBytes, '\0') - name));
    field.FieldType = char(descriptor[Dbase7TypeAt]);
    field.Length = descriptor[Dbase7LengthAt];
    field.Decimals = descriptor[Dbase7DecimalsAt];
    field.BinarySize = field.Length;
    field.Offset = offset;
    offset = uint16_t(offset + field.Length);
    Fields_.Items.push_back(field);
    Fields_.Count = uint8_t(Fields_.Items.size());
    if (field.FieldType == '+') AutoIncrements_.push_back({uint8_t(Fields_.Items.size() - 1), size_t(at)});
  }
  return true;
}
