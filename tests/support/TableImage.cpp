#include "tests/support/TableImage.h"

#include <algorithm>
#include <stdexcept>

#include "engine/DBF_File.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TempDir.h"

namespace {

constexpr size_t kMemoBlock = 512;

uint16_t LoadU16(const std::string& bytes, size_t offset) {
  if (bytes.size() < offset + 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

}  // namespace

TTableImage::TTableImage(uint8_t version) : version_(version) {}

void TTableImage::RequireLayout() const {
  if (built_) throw std::logic_error("table image already built");
}

TTableImage& TTableImage::Field(const std::string& name, char type, uint8_t length, uint8_t decimals) {
  RequireLayout();
  fields_.push_back({name, type, length, decimals});
  return *this;
}

TTableImage& TTableImage::Record(const std::string& fieldBytes, char mark) {
  RequireLayout();
  records_.push_back(mark + fieldBytes);
  return *this;
}

TTableImage& TTableImage::MemoBlocks(const std::string& bytes) {
  RequireLayout();
  memo_ += bytes;
  memo_.resize((memo_.size() + kMemoBlock - 1) / kMemoBlock * kMemoBlock, '\0');
  return *this;
}

uint16_t TTableImage::HeaderSize() const {
  if (built_) return LoadU16(bytes_, 8);
  return static_cast<uint16_t>(32 * (fields_.size() + 1) + 1);
}

uint16_t TTableImage::RecordSize() const {
  if (built_) return LoadU16(bytes_, 10);
  const bool binary = (version_ & 0x7F) == 0x7F;
  size_t size = 1;
  for (const TFieldLayout& f : fields_) size += binary ? BinaryWidthOf(f.type, f.length, f.decimals) : f.length;
  return static_cast<uint16_t>(size);
}

void TTableImage::Build() {
  if (built_) return;
  const uint16_t headerSize = HeaderSize();
  const uint16_t recordSize = RecordSize();
  bytes_.assign(32, '\0');
  bytes_[0] = static_cast<char>(version_);
  bytes_[1] = 24;
  bytes_[2] = 3;
  bytes_[3] = 5;
  built_ = true;
  SetRecordCount(static_cast<uint32_t>(records_.size()));
  SetHeaderSize(headerSize);
  SetRecordSize(recordSize);
  for (const TFieldLayout& f : fields_) {
    std::string d(32, '\0');
    d.replace(0, std::min<size_t>(f.name.size(), 11), f.name.substr(0, 11));
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    bytes_ += d;
  }
  bytes_ += '\x0D';
  for (std::string record : records_) {
    record.resize(recordSize, ' ');
    bytes_ += record;
  }
  bytes_ += '\x1A';
  if (!memo_.empty()) {
    std::string header(kMemoBlock, '\0');
    const auto nextFree = static_cast<uint32_t>(1 + memo_.size() / kMemoBlock);
    for (int k = 0; k < 4; ++k) header[k] = static_cast<char>(nextFree >> (8 * k));
    memo_ = header + memo_;
  }
}

const std::string& TTableImage::Bytes() {
  Build();
  return bytes_;
}

const std::string& TTableImage::MemoBytes() {
  Build();
  return memo_;
}

TTableImage& TTableImage::SetByte(size_t offset, uint8_t value) {
  Build();
  if (offset >= bytes_.size()) bytes_.resize(offset + 1, '\0');
  bytes_[offset] = static_cast<char>(value);
  return *this;
}

TTableImage& TTableImage::SetU16(size_t offset, uint16_t value) {
  SetByte(offset, static_cast<uint8_t>(value));
  return SetByte(offset + 1, static_cast<uint8_t>(value >> 8));
}

TTableImage& TTableImage::SetU32(size_t offset, uint32_t value) {
  SetU16(offset, static_cast<uint16_t>(value));
  return SetU16(offset + 2, static_cast<uint16_t>(value >> 16));
}

TTableImage& TTableImage::Truncate(size_t size) {
  Build();
  if (size < bytes_.size()) bytes_.resize(size);
  return *this;
}

TTableImage& TTableImage::AppendBytes(const std::string& bytes) {
  Build();
  bytes_ += bytes;
  return *this;
}

TTableImage& TTableImage::InsertBytes(size_t offset, const std::string& bytes) {
  Build();
  bytes_.insert(std::min(offset, bytes_.size()), bytes);
  return *this;
}

void TTableImage::WriteTo(const std::string& basePath, const std::string& dataExtension,
                          const std::string& memoExtension) {
  Build();
  WriteFileBytes(basePath + dataExtension, bytes_);
  if (!memo_.empty()) WriteFileBytes(basePath + memoExtension, memo_);
}

void TTableImage::WriteTo(TMemoryFileClass& files, const std::string& basePath) {
  Build();
  files.SetFile(basePath + ".dbf", bytes_);
  if (!memo_.empty()) files.SetFile(basePath + ".dbt", memo_);
}

TTableImage ThreeRecordTable() {
  TTableImage image;
  image.Field("NAME", 'C', 5).Field("QTY", 'N', 3);
  image.Record("alpha  1").Record("beta   2", '*').Record("gamma  3");
  return image;
}
