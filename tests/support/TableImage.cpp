/*
 * Collects fields, records and memo bytes, then turns them once into the bytes of a data file and
 * a memo file. The first mutation, write or request for bytes runs Build(), which freezes the
 * layout: from then on RequireLayout() throws and the mutators patch bytes_ in place. HeaderSize()
 * and RecordSize() do not trigger that step; they compute from the fields before it and read the
 * header after it, so a patched header changes what they return.
 */
#include "tests/support/TableImage.h"

#include <algorithm>
#include <stdexcept>

#include "engine/BinaryNumbers.h"
#include "engine/DBF_File.h"
#include "engine/MemoLayout.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TempDir.h"

namespace {

const uint8_t* BytesAt(const std::string& bytes, size_t at) {
  return reinterpret_cast<const uint8_t*>(bytes.data()) + at;
}

bool HasMemoField(const std::vector<TFieldDef>& fields) {
  return std::any_of(fields.begin(), fields.end(),
                     [](const TFieldDef& f) { return f.Type == 'M' || f.Type == 'B'; });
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

TTableImage& TTableImage::Fields(const std::vector<TFieldDef>& fields) {
  RequireLayout();
  fields_.insert(fields_.end(), fields.begin(), fields.end());
  return *this;
}

TTableImage& TTableImage::Date(uint8_t year, uint8_t month, uint8_t day) {
  RequireLayout();
  date_[0] = year;
  date_[1] = month;
  date_[2] = day;
  return *this;
}

TTableImage& TTableImage::Record(const std::string& fieldBytes, char mark) {
  return MarkedRecord(mark + fieldBytes);
}

TTableImage& TTableImage::MarkedRecord(const std::string& recordBytes) {
  RequireLayout();
  records_.push_back(recordBytes);
  return *this;
}

TTableImage& TTableImage::MemoBlocks(const std::string& bytes) {
  RequireLayout();
  memo_ += bytes;
  // Rounds up to whole blocks, so the bytes of the next call start on a block boundary: 600 bytes
  // become 1024, and an empty string adds nothing.
  memo_.resize((memo_.size() + MemoBlockSize - 1) / MemoBlockSize * MemoBlockSize, '\0');
  return *this;
}

uint16_t TTableImage::HeaderSize() const {
  if (built_) return Word16At(bytes_, HeaderSizeAt);
  return static_cast<uint16_t>(WrittenHeaderSize(fields_.size()));
}

uint16_t TTableImage::RecordSize() const {
  if (built_) return Word16At(bytes_, RecordSizeAt);
  // The memo bit does not hide a binary version: 0xFF & 0x7F is 0x7F, while 0x83 & 0x7F is 0x03.
  const bool binary = (version_ & BinaryFormatVersion) == BinaryFormatVersion;
  return static_cast<uint16_t>(1 + RecordWidth(fields_, binary));
}

void TTableImage::Build() {
  if (built_) return;
  // Both sizes are taken while built_ is still false; later these calls would read them from the
  // zero-filled header.
  const uint16_t headerSize = HeaderSize();
  const uint16_t recordSize = RecordSize();
  bytes_.assign(TableHeaderBytes, '\0');
  bytes_[HeaderVersionAt] = static_cast<char>(version_);
  std::copy(date_, date_ + 3, bytes_.begin() + HeaderDateAt);
  // Set before the header setters, since they reach SetByte(), which calls Build() again and must
  // return at once.
  built_ = true;
  SetRecordCount(static_cast<uint32_t>(records_.size()));
  SetHeaderSize(headerSize);
  SetRecordSize(recordSize);
  for (const TFieldDef& f : fields_) {
    std::string d(DescriptorBytes, '\0');
    // As many bytes are replaced as are put in, so the descriptor keeps its size and a long name
    // is cut.
    d.replace(0, std::min(f.Name.size(), DescriptorNameBytes), f.Name.substr(0, DescriptorNameBytes));
    d[DescriptorTypeAt] = f.Type;
    d[DescriptorLengthAt] = static_cast<char>(f.Length);
    d[DescriptorDecimalsAt] = static_cast<char>(f.Decimals);
    bytes_ += d;
  }
  bytes_ += static_cast<char>(DescriptorsEnd);
  for (std::string record : records_) {
    record.resize(recordSize, ' ');
    bytes_ += record;
  }
  bytes_ += static_cast<char>(EndOfData);
  // The number is the next free block: block 0 is the header, so 1024 bytes of blocks give 1 + 2 =
  // 3.
  if (!memo_.empty()) memo_ = MemoFileWith(static_cast<uint32_t>(1 + memo_.size() / MemoBlockSize), memo_);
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
  // An offset past the end grows the file with zero bytes up to it instead of failing.
  if (offset >= bytes_.size()) bytes_.resize(offset + 1, '\0');
  bytes_[offset] = static_cast<char>(value);
  return *this;
}

TTableImage& TTableImage::SetU16(size_t offset, uint16_t value) {
  // Low byte first: 0x0161 is stored as 61 01.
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
  // An offset past the end appends. The bytes behind the insertion shift, while the sizes and the
  // count in the header stay as they were.
  bytes_.insert(std::min(offset, bytes_.size()), bytes);
  return *this;
}

void TTableImage::WriteTo(const std::string& basePath, const std::string& dataExtension,
                          const std::string& memoExtension) {
  Build();
  WriteFileBytes(basePath + dataExtension, bytes_);
  // Without memo blocks no memo file is written, and one already at that path stays.
  if (!memo_.empty()) WriteFileBytes(basePath + memoExtension, memo_);
}

void TTableImage::WriteTo(TMemoryFileClass& files, const std::string& basePath) {
  Build();
  files.SetFile(basePath + ".dbf", bytes_);
  if (!memo_.empty()) files.SetFile(basePath + ".dbt", memo_);
}

TTableImage ThreeRecordTable() {
  TTableImage image;
  // A record is 5 + 3 bytes after its mark, so the record size is 9 and the header size 32 x 3 + 1
  // = 97.
  image.Field("NAME", 'C', 5).Field("QTY", 'N', 3);
  image.Record("alpha  1").Record("beta   2", '*').Record("gamma  3");
  return image;
}

std::string TableImage(const std::vector<TFieldDef>& fields, const std::vector<std::string>& records,
                       bool binary) {
  const uint8_t format = binary ? BinaryFormatVersion : TextFormatVersion;
  TTableImage image(static_cast<uint8_t>(format | (HasMemoField(fields) ? MemoFileBit : 0)));
  image.Fields(fields).Date(9, 3, 14);
  const size_t width = RecordWidth(fields, binary);
  for (const std::string& r : records) {
    // Checked here because Build() would silently pad or cut a record of the wrong width.
    if (r.size() != width) throw std::invalid_argument("record of the wrong width");
    image.Record(r);
  }
  return image.Bytes();
}

std::string TableImage(uint8_t version, const std::vector<TFieldDef>& fields,
                       const std::vector<std::string>& records, uint8_t yy, uint8_t mm, uint8_t dd) {
  TTableImage image(version);
  image.Fields(fields).Date(yy, mm, dd);
  for (const std::string& r : records) image.MarkedRecord(r);
  return image.Bytes();
}

size_t RecordWidth(const std::vector<TFieldDef>& fields, bool binary) {
  size_t width = 0;
  for (const TFieldDef& f : fields)
    width += binary ? BinaryWidthOf(f.Type, f.Length, f.Decimals) : f.Length;
  return width;
}

std::string FreshMemoFile() { return std::string(MemoBlockSize, '\0'); }

std::string MemoFileWith(uint32_t lastBlock, const std::string& blocks) {
  std::string file = FreshMemoFile();
  file.replace(0, 4, UInt32Bytes(lastBlock));
  return file + blocks;
}

std::string UInt32Bytes(uint32_t value) {
  std::string bytes(4, '\0');
  StoreLittleEndian(reinterpret_cast<uint8_t*>(bytes.data()), 4, value);
  return bytes;
}

uint16_t Word16At(const std::string& bytes, size_t at) {
  // The size test comes first so that no byte past the end is read.
  return bytes.size() < at + 2 ? 0 : static_cast<uint16_t>(LoadLittleEndian(BytesAt(bytes, at), 2));
}

uint32_t Word32At(const std::string& bytes, size_t at) {
  return bytes.size() < at + 4 ? 0 : static_cast<uint32_t>(LoadLittleEndian(BytesAt(bytes, at), 4));
}

uint32_t RecordCountOf(const std::string& image) { return Word32At(image, RecordCountAt); }

std::string RecordBytes(const std::string& image, uint32_t n) {
  const size_t headerSize = Word16At(image, HeaderSizeAt), recordSize = Word16At(image, RecordSizeAt);
  // n must be at least 1; in ThreeRecordTable() record 2 starts at 97 + 1 x 9 = 106. A cut image
  // gives a short string, or std::out_of_range when the start lies past its end.
  return image.substr(headerSize + (n - 1) * recordSize, recordSize);
}
