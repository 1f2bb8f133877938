// Offsets and marks of the data file's layout (docs/dbf-format.md): the 32-byte header,
// the 32-byte field descriptors behind it, the 0x0D that ends them, the records and the
// 0x1A end byte. Numbers in it are little-endian (engine/BinaryNumbers.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/RussianLocale.h"

// Header. Block sizes are counts of the file class's reads and writes (int32_t).
inline constexpr int32_t TableHeaderBytes = 32;
inline constexpr size_t HeaderVersionAt = 0;
inline constexpr size_t HeaderDateAt = 1;  // year modulo 100, month, day
inline constexpr size_t RecordCountAt = 4;
inline constexpr unsigned RecordCountWidth = 4;
inline constexpr size_t HeaderSizeAt = 8;
inline constexpr unsigned HeaderSizeWidth = 2;
inline constexpr size_t RecordSizeAt = 10;
inline constexpr unsigned RecordSizeWidth = 2;
inline constexpr size_t LanguageDriverAt = 29;
inline constexpr size_t HeaderLastAt = 31;

// Version byte: the format written, and the bit that says a memo file belongs to it.
inline constexpr uint8_t TextFormatVersion = 0x03;
inline constexpr uint8_t BinaryFormatVersion = 0x7F;
inline constexpr uint8_t MemoFileBit = 0x80;
// The version's low bits that the information page shows as the table type.
inline constexpr uint8_t TableTypeBits = 0x07;

// Field descriptor. A table holds at most MaxFieldCount of them, since the field
// list's count is a byte: the create command, the field list and the create-table
// dialog all stop there.
inline constexpr size_t MaxFieldCount = 255;
inline constexpr int32_t DescriptorBytes = 32;
inline constexpr size_t DescriptorNameBytes = 11;  // the name, padded with zero bytes
inline constexpr size_t FieldNameMaxLength = 10;    // the characters of a name kept
inline constexpr size_t DescriptorTypeAt = 11;
inline constexpr size_t DescriptorLengthAt = 16;
inline constexpr size_t DescriptorDecimalsAt = 17;
inline constexpr size_t DescriptorLastAt = 31;
// Written into the last byte of the header and of each descriptor.
inline constexpr uint8_t BlockLastByte = 0x0A;

inline constexpr uint8_t DescriptorsEnd = 0x0D;
inline constexpr uint8_t EndOfData = 0x1A;
inline constexpr uint8_t DeletedMark = '*';

// The offset of descriptor i (from 0), and the header size of a table of that many
// fields as it is written here: header, descriptors and the 0x0D.
constexpr size_t DescriptorOffset(size_t field) { return TableHeaderBytes + DescriptorBytes * field; }
constexpr size_t WrittenHeaderSize(size_t fields) { return DescriptorOffset(fields) + 1; }

// Header bytes 1-3: the year modulo 100, the month and the day of date.
inline void StoreHeaderDate(uint8_t* header, const TDateParts& date) {
  header[HeaderDateAt] = static_cast<uint8_t>(date.Year % 100);
  header[HeaderDateAt + 1] = static_cast<uint8_t>(date.Month);
  header[HeaderDateAt + 2] = static_cast<uint8_t>(date.Day);
}
