// The one builder of table bytes for tests and benchmarks: fields and records first,
// then small verbs that damage or change the built image (set a byte, truncate,
// change a length), then the bytes, or a write to real files or into a
// TMemoryFileClass. Readers of the numbers in a data file's image and the memo file
// images go with it. The layout is the engine's (engine/TableLayout.h).
//
// The layout is built on the first call of Bytes(), a mutation or a write: header
// (version, date, record count, header size 32 x (fields + 1) + 1, record size 1 +
// the stored widths), 32-byte descriptors (name, type, length, decimals, the rest zero
// bytes), 0x0D, the records, 0x1A. The stored widths are the lengths, or for a binary
// version byte the binary widths. Adding fields or records, or setting the date, after
// that throws std::logic_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/TableLayout.h"

class TMemoryFileClass;

// One field of a table image: its descriptor's name, type letter, length and decimals.
struct TFieldDef {
  std::string Name;
  char Type;
  uint8_t Length;
  uint8_t Decimals = 0;
};
// The name the table window tests give the same.
using TFieldSpec = TFieldDef;

class TTableImage {
public:
  // The date is 24-03-05 unless Date sets another.
  explicit TTableImage(uint8_t version = TextFormatVersion);

  TTableImage& Field(const std::string& name, char type, uint8_t length, uint8_t decimals = 0);
  TTableImage& Fields(const std::vector<TFieldDef>& fields);
  // Header bytes 1-3 as given.
  TTableImage& Date(uint8_t year, uint8_t month, uint8_t day);
  // One record: the mark byte and the field bytes, padded with spaces or cut to the
  // record size.
  TTableImage& Record(const std::string& fieldBytes, char mark = ' ');
  // One record given with its mark byte, padded with spaces or cut to the record size.
  TTableImage& MarkedRecord(const std::string& recordBytes);
  // Memo blocks behind the memo header block (which holds the next free block):
  // the bytes padded with zeros to whole 512-byte blocks.
  TTableImage& MemoBlocks(const std::string& bytes);

  // Offsets in the built data file.
  static size_t DescriptorOffset(size_t field) { return ::DescriptorOffset(field); }
  uint16_t HeaderSize() const;
  uint16_t RecordSize() const;
  size_t RecordOffset(uint32_t n) const { return HeaderSize() + (n - 1) * size_t{RecordSize()}; }

  const std::string& Bytes();
  const std::string& MemoBytes();

  // Mutations of the built data file.
  TTableImage& SetByte(size_t offset, uint8_t value);
  TTableImage& SetU16(size_t offset, uint16_t value);
  TTableImage& SetU32(size_t offset, uint32_t value);
  TTableImage& Truncate(size_t size);
  TTableImage& AppendBytes(const std::string& bytes);
  TTableImage& InsertBytes(size_t offset, const std::string& bytes);
  TTableImage& SetRecordCount(uint32_t count) { return SetU32(RecordCountAt, count); }
  TTableImage& SetHeaderSize(uint16_t size) { return SetU16(HeaderSizeAt, size); }
  TTableImage& SetRecordSize(uint16_t size) { return SetU16(RecordSizeAt, size); }
  TTableImage& SetFieldLength(size_t field, uint8_t length) {
    return SetByte(DescriptorOffset(field) + DescriptorLengthAt, length);
  }

  // Writes basePath + dataExtension (and basePath + memoExtension when there are
  // memo blocks).
  void WriteTo(const std::string& basePath, const std::string& dataExtension = ".dbf",
               const std::string& memoExtension = ".dbt");
  void WriteTo(TMemoryFileClass& files, const std::string& basePath);

private:
  void Build();
  void RequireLayout() const;

  uint8_t version_;
  uint8_t date_[3] = {24, 3, 5};
  std::vector<TFieldDef> fields_;
  std::vector<std::string> records_;
  std::string memo_;
  std::string bytes_;
  bool built_ = false;
};

// The small table many engine tests start from: NAME C(5) and QTY N(3), records
// "alpha  1", "beta   2" (marked deleted) and "gamma  3".
TTableImage ThreeRecordTable();

// The bytes of a data file dated 09-03-14: version 0x03 (text) or 0x7F (binary), plus
// 0x80 with a B or M field; each record is given without its deletion mark (a space
// is put in front) and must have the record's width (std::invalid_argument otherwise).
std::string TableImage(const std::vector<TFieldDef>& fields, const std::vector<std::string>& records,
                       bool binary);
// The bytes of a data file of the version byte and date given; each record is given
// with its deletion mark.
std::string TableImage(uint8_t version, const std::vector<TFieldDef>& fields,
                       const std::vector<std::string>& records, uint8_t yy = 124, uint8_t mm = 1,
                       uint8_t dd = 1);
// Record width without the deletion mark.
size_t RecordWidth(const std::vector<TFieldDef>& fields, bool binary);

// A memo file of 512 zero bytes (LastBlock 0).
std::string FreshMemoFile();
// A memo file header with LastBlock, then the blocks' bytes.
std::string MemoFileWith(uint32_t lastBlock, const std::string& blocks);
// Little-endian bytes of a 32-bit number.
std::string UInt32Bytes(uint32_t value);

// Numbers of a data file's image (little-endian); 0 where the image is too short.
uint16_t Word16At(const std::string& bytes, size_t at);
uint32_t Word32At(const std::string& bytes, size_t at);
// The header's record count.
uint32_t RecordCountOf(const std::string& image);
// Record n (from 1), deletion byte included, placed by the header's sizes.
std::string RecordBytes(const std::string& image, uint32_t n);
