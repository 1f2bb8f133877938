#include "tests/engine/CodecTables.h"

#include <stdexcept>

std::string UInt32Bytes(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(value >> (8 * i));
  return bytes;
}

size_t RecordWidth(const std::vector<TFieldDef>& fields, bool binary) {
  size_t width = 0;
  for (const TFieldDef& f : fields)
    width += binary ? BinaryWidthOf(f.Type, f.Length, f.Decimals) : f.Length;
  return width;
}

std::string TableImage(const std::vector<TFieldDef>& fields, const std::vector<std::string>& records,
                       bool binary) {
  const size_t recordSize = RecordWidth(fields, binary) + 1;
  const size_t headerSize = 32 * (fields.size() + 1) + 1;
  bool memo = false;
  for (const TFieldDef& f : fields) memo = memo || f.Type == 'M' || f.Type == 'B';
  std::string image(32, '\0');
  image[0] = char((binary ? 0x7F : 0x03) | (memo ? 0x80 : 0));
  image[1] = 9;
  image[2] = 3;
  image[3] = 14;
  image.replace(4, 4, UInt32Bytes(uint32_t(records.size())));
  image[8] = char(headerSize & 0xFF);
  image[9] = char(headerSize >> 8);
  image[10] = char(recordSize & 0xFF);
  image[11] = char(recordSize >> 8);
  for (const TFieldDef& f : fields) {
    std::string descriptor(32, '\0');
    descriptor.replace(0, f.Name.size(), f.Name);
    descriptor[11] = f.Type;
    descriptor[16] = char(f.Length);
    descriptor[17] = char(f.Decimals);
    image += descriptor;
  }
  image += '\x0D';
  for (const std::string& r : records) {
    if (r.size() != recordSize - 1) throw std::invalid_argument("record of the wrong width");
    image += ' ' + r;
  }
  image += '\x1A';
  return image;
}

std::string FreshMemoFile() { return std::string(512, '\0'); }

std::string MemoFileWith(uint32_t lastBlock, const std::string& blocks) {
  std::string file = FreshMemoFile();
  file.replace(0, 4, UInt32Bytes(lastBlock));
  return file + blocks;
}

TTestTable::TTestTable(const std::vector<TFieldDef>& fields, const std::vector<std::string>& records,
                       bool binary)
    : fields_(fields), binary_(binary) {
  WriteFileBytes(DataPath(), TableImage(fields, records, binary));
}

std::string TTestTable::Record(uint32_t n) const {
  const std::string bytes = DataBytes();
  const size_t headerSize = 32 * (fields_.size() + 1) + 1;
  const size_t width = RecordWidth(fields_, binary_);
  return bytes.substr(headerSize + (n - 1) * (width + 1) + 1, width);
}

namespace {

// Code point of the UTF-8 sequence at i; advances i.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto byte = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[k])); };
  const uint32_t c = byte(i);
  if (c < 0x80) return i += 1, c;
  if ((c & 0xE0) == 0xC0) return i += 2, ((c & 0x1F) << 6) | (byte(i - 1) & 0x3F);
  if ((c & 0xF0) == 0xE0)
    return i += 3, ((c & 0x0F) << 12) | ((byte(i - 2) & 0x3F) << 6) | (byte(i - 1) & 0x3F);
  throw std::invalid_argument("unexpected UTF-8 in a test text");
}

}  // namespace

std::string Utf8To1251(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t c = NextCodePoint(utf8, i);
    if (c < 0x80) out += char(c);
    else if (c >= 0x410 && c <= 0x44F) out += char(0xC0 + (c - 0x410));
    else if (c == 0x401) out += char(0xA8);
    else if (c == 0x451) out += char(0xB8);
    else if (c == 0x2116) out += char(0xB9);
    else throw std::invalid_argument("character outside the test's 1251 subset");
  }
  return out;
}

std::string Utf8To866(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t c = NextCodePoint(utf8, i);
    if (c < 0x80) out += char(c);
    else if (c >= 0x410 && c <= 0x42F) out += char(0x80 + (c - 0x410));       // А-Я
    else if (c >= 0x430 && c <= 0x43F) out += char(0xA0 + (c - 0x430));       // а-п
    else if (c >= 0x440 && c <= 0x44F) out += char(0xE0 + (c - 0x440));       // р-я
    else if (c == 0x401) out += char(0xF0);
    else if (c == 0x451) out += char(0xF1);
    else if (c == 0x2116) out += char(0xFC);
    else throw std::invalid_argument("character outside the test's 866 subset");
  }
  return out;
}
