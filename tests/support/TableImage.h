// Builds the bytes of a table (data file and optional memo file) for tests: fields
// and records first, then small verbs that damage or change the built image (set a
// byte, truncate, change a length), then writes it to real files or into a
// TMemoryFileClass.
//
// The layout is built on the first call of Bytes(), a mutation or a write: header
// (version, date 24-03-05, record count, header size 32 x (fields + 1) + 1, record
// size 1 + the stored widths), 32-byte descriptors, 0x0D, the records, 0x1A. The
// stored widths are the lengths, or for a binary version byte the binary widths.
// Adding fields or records after that throws std::logic_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TMemoryFileClass;

class TTableImage {
public:
  explicit TTableImage(uint8_t version = 0x03);

  TTableImage& Field(const std::string& name, char type, uint8_t length, uint8_t decimals = 0);
  // One record: the mark byte and the field bytes, padded with spaces or cut to the
  // record size.
  TTableImage& Record(const std::string& fieldBytes, char mark = ' ');
  // Memo blocks behind the memo header block (which holds the next free block):
  // the bytes padded with zeros to whole 512-byte blocks.
  TTableImage& MemoBlocks(const std::string& bytes);

  // Offsets in the built data file.
  static size_t DescriptorOffset(size_t field) { return 32 + 32 * field; }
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
  TTableImage& SetRecordCount(uint32_t count) { return SetU32(4, count); }
  TTableImage& SetHeaderSize(uint16_t size) { return SetU16(8, size); }
  TTableImage& SetRecordSize(uint16_t size) { return SetU16(10, size); }
  TTableImage& SetFieldLength(size_t field, uint8_t length) {
    return SetByte(DescriptorOffset(field) + 16, length);
  }

  // Writes basePath + dataExtension (and basePath + memoExtension when there are
  // memo blocks).
  void WriteTo(const std::string& basePath, const std::string& dataExtension = ".dbf",
               const std::string& memoExtension = ".dbt");
  void WriteTo(TMemoryFileClass& files, const std::string& basePath);

private:
  struct TFieldLayout {
    std::string name;
    char type;
    uint8_t length, decimals;
  };
  void Build();
  void RequireLayout() const;

  uint8_t version_;
  std::vector<TFieldLayout> fields_;
  std::vector<std::string> records_;
  std::string memo_;
  std::string bytes_;
  bool built_ = false;
};

// The small table many engine tests start from: NAME C(5) and QTY N(3), records
// "alpha  1", "beta   2" (marked deleted) and "gamma  3".
TTableImage ThreeRecordTable();
