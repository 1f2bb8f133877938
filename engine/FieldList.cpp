// The in-memory field list: entries built from 32-byte field descriptors, their
// stored widths in both formats and their offsets in the record buffer.
#include <algorithm>

#include "engine/DBF_File.h"

namespace {

// Width of a floating-point value stored for a declared length.
uint8_t FloatWidthOf(uint8_t length) {
  if (length < 8) return 4;
  if (length < 12) return 6;
  if (length < 16) return 8;
  return 10;
}

// Width of an integer stored for a declared length (the digits it can hold).
uint8_t IntegerWidthOf(uint8_t length) {
  if (length < 3) return 1;
  if (length < 5) return 2;
  if (length < 8) return 3;
  if (length < 10) return 4;
  if (length < 13) return 5;
  if (length < 15) return 6;
  if (length < 17) return 7;
  return 8;
}

}  // namespace

uint8_t BinaryWidthOf(char type, uint8_t length, uint8_t decimals) {
  switch (type) {
    case 'N': return decimals == 0 ? IntegerWidthOf(length) : FloatWidthOf(length);
    case 'F': return FloatWidthOf(length);
    case 'I': return IntegerWidthOf(length);
    case 'L': return 1;
    case 'D':
    case 'M':
    case 'B':
    case 'T': return 4;
    case 'd': return 8;
    // A length byte in front of the characters. P(255) would need 256 bytes, which
    // the byte-wide BinarySize cannot hold: it is kept at 255 so that the field never
    // reaches past the width the offsets give it.
    case 'P': return static_cast<uint8_t>(std::min<int>(length + 1, 255));
    default: return length;
  }
}

uint16_t StoredWidth(const TDBF_Field& field, bool binary) {
  if (binary) return field.BinarySize;
  return field.LongLength != 0 ? field.LongLength : field.Length;
}

uint8_t DeclaredDecimals(const TDBF_Field& field) { return field.LongLength != 0 ? 0 : field.Decimals; }

// This program itself once wrote C fields over 255 with only the low byte as their
// width (and counted that in the record size): such a table adds up by the plain
// lengths and keeps reading so.
bool ReadLongCharacterLengths(TDBF_Fields& list, uint32_t recordSize) {
  uint32_t plain = 1, wide = 1;
  for (const TDBF_Field& field : list.Items) {
    plain += field.Length;
    wide += field.Length + (field.FieldType == 'C' ? uint32_t(field.Decimals) << 8 : 0);
  }
  if (wide == plain || wide != recordSize || plain == recordSize) return false;
  uint16_t offset = 1;
  for (TDBF_Field& field : list.Items) {
    if (field.FieldType == 'C' && field.Decimals != 0) field.LongLength = uint16_t(field.Length | field.Decimals << 8);
    field.Offset = offset;
    offset = uint16_t(offset + StoredWidth(field, false));
  }
  return true;
}

void ComputeLastEntry(TDBF_Fields& list) {
  if (list.Count == 0 || list.Count > list.Items.size()) return;
  TDBF_Field& entry = list.Items[list.Count - 1];
  entry.BinarySize = BinaryWidthOf(entry.FieldType, entry.Length, entry.Decimals);
  if (list.Count == 1) {
    entry.Offset = 1;
  } else {
    const TDBF_Field& previous = list.Items[list.Count - 2];
    entry.Offset = static_cast<uint16_t>(previous.Offset + previous.BinarySize);
  }
}

void ComputeOffsets(TDBF_Fields& list) {
  const size_t total = std::min(list.Items.size(), MaxFieldCount);
  for (size_t k = 1; k <= total; ++k) {
    list.Count = static_cast<uint8_t>(k);
    ComputeLastEntry(list);
  }
  list.Count = static_cast<uint8_t>(total);
}

bool AddFieldFromDescriptor(TDBF_Fields& list, const uint8_t* descriptor, bool binary) {
  // The count is a byte: a 256th field cannot be represented and must not wrap it.
  if (list.Items.size() >= MaxFieldCount) return false;

  TDBF_Field entry;
  const auto* name = reinterpret_cast<const char*>(descriptor);
  const size_t nameLength = std::find(name, name + DescriptorNameBytes, '\0') - name;
  entry.Name.assign(name, std::min(nameLength, FieldNameMaxLength));
  entry.FieldType = static_cast<char>(descriptor[DescriptorTypeAt]);
  entry.Length = descriptor[DescriptorLengthAt];
  entry.Decimals = descriptor[DescriptorDecimalsAt];

  list.Items.push_back(entry);
  list.Count = static_cast<uint8_t>(list.Items.size());
  if (binary) {
    ComputeLastEntry(list);
  } else {
    TDBF_Field& added = list.Items.back();
    if (list.Count == 1) {
      added.Offset = 1;
    } else {
      const TDBF_Field& previous = list.Items[list.Count - 2];
      added.Offset = static_cast<uint16_t>(previous.Offset + previous.Length);
    }
  }
  return true;
}

void ClearFieldList(TDBF_Fields& list) {
  list.Items.clear();
  list.Count = 0;
}

TDBF_Field GetFieldEntry(const TDBF_Fields& list, uint8_t i) {
  if (i >= list.Count || i >= list.Items.size()) return TDBF_Field{};
  return list.Items[i];
}

std::string FieldNameAt(const TDBF_Fields& list, uint8_t i) {
  if (i >= list.Count || i >= list.Items.size()) return std::string();
  return list.Items[i].Name;
}
