// The sort keys of records: each field's value made into bytes that order as it does.
#include "operations/SortKeyCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/BinaryNumbers.h"
#include "engine/CodePageConversion.h"
#include "engine/FastNumberText.h"
#include "engine/FieldBytes.h"
#include "engine/StoredFieldText.h"
#include "foundation/RussianLocale.h"
#include "operations/ParallelTasks.h"

namespace {

// Day number 1 is 1 January of year 1, as the binary format stores dates.
constexpr int32_t DayNumberOf31Dec9999 = 3652059;
constexpr int32_t MillisecondsPerDay = 86400000;
// The date-time values of 1 January 1 and of the day after 31 December 9999.
constexpr double FirstDateTime = 1.0 - 693594;
constexpr double EndDateTime = double(DayNumberOf31Dec9999 - 693594 + 1);
// A stored date that does not exist: after the blanks (0), before every date.
constexpr uint32_t NoSuchDate = 1;
// Added to the day count from 30 December 1899 (at least -693593), so that every
// date stores above NoSuchDate.
constexpr int32_t DateBias = 693594 + 2;

void PutBigEndian(uint8_t* key, uint64_t value, size_t bytes) {
  for (size_t k = 0; k < bytes; ++k) key[k] = uint8_t(value >> (8 * (bytes - 1 - k)));
}

// A double as 8 bytes that order as the values do: the sign bit set for positive
// values, every bit inverted for negative ones. 0 and -0 are one value; NaN (no
// number a field is meant to hold) sorts last. No value gives 0, below minus
// infinity: the blank.
void PutDouble(uint8_t* key, double value) {
  uint64_t bits = UINT64_MAX;
  if (!std::isnan(value)) {
    if (value == 0) value = 0;
    bits = std::bit_cast<uint64_t>(value);
    bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
  }
  PutBigEndian(key, bits, 8);
}

bool IsBlank(const uint8_t* data, size_t size) {
  return std::all_of(data, data + size, [](uint8_t c) { return c <= 32; });
}

// Text bytes through the code page table, zero bytes after them up to width.
void PutText(uint8_t* key, size_t width, const uint8_t* text, size_t size,
             const TByteTable* table) {
  size = std::min(size, width);
  if (table) {
    for (size_t k = 0; k < size; ++k) key[k] = (*table)[text[k]];
  } else if (size > 0) {
    std::memcpy(key, text, size);
  }
  std::memset(key + size, 0, width - size);
}

// The text between leading and trailing bytes of codes 0 to 32.
void Trim(const uint8_t*& data, size_t& size) {
  while (size > 0 && data[0] <= 32) ++data, --size;
  while (size > 0 && data[size - 1] <= 32) --size;
}

// The text of a stored short string (P): a length byte, then the characters XOR-ed
// with it; decoded into text, trimmed, its first byte at begin.
size_t ShortStringText(const uint8_t* data, size_t stored, uint8_t (&text)[256], const uint8_t*& begin) {
  size_t size = std::min<size_t>(data[0], stored - 1);
  for (size_t k = 0; k < size; ++k) text[k] = uint8_t(data[1 + k] ^ data[0]);
  begin = text;
  Trim(begin, size);
  return size;
}

void PutTextNumber(uint8_t* key, const uint8_t* data, size_t size) {
  if (IsBlank(data, size)) {
    std::memset(key, 0, 8);
    return;
  }
  double number = 0;
  const char* text = reinterpret_cast<const char*>(data);
  // The value that the field read gives (a text that is no number reads as 0).
  if (!FastDecimalToDouble(text, size, number)) number = double(TextToFloat(std::string(text, size)));
  PutDouble(key, number);
}

void PutTextDate(uint8_t* key, const uint8_t* data, size_t size) {
  uint32_t stored = 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!IsBlank(data, size) && text != "00000000") {
    int year = 0, month = 0, day = 0;
    stored = NoSuchDate;
    if (StoredDateParts(text, year, month, day) && IsValidDate(year, month, day))
      stored = uint32_t(int32_t(EncodeDate(year, month, day)) + DateBias);
  }
  PutBigEndian(key, stored, 4);
}

// Blank (a blank or "?", the unknown of other programs), false, true.
uint8_t TextLogical(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] <= 32 || data[0] == '?') return 0;
  return IsTrueLetter(char(data[0])) ? 2 : 1;
}

bool IsIntegerField(const TDBF_Field& field) {
  return field.FieldType == 'I' || (field.FieldType == 'N' && field.Decimals == 0);
}

bool IsFloatField(const TDBF_Field& field) {
  return field.FieldType == 'F' || (field.FieldType == 'N' && field.Decimals > 0);
}

TSortKeyCodec::TKind TextFormatKind(char type) {
  switch (type) {
    case 'N':
    case 'F': return TSortKeyCodec::TKind::Number;
    case 'D': return TSortKeyCodec::TKind::Date;
    case 'L': return TSortKeyCodec::TKind::Logical;
    case 'M': return TSortKeyCodec::TKind::Memo;
    default: return TSortKeyCodec::TKind::Text;
  }
}

TSortKeyCodec::TKind BinaryFormatKind(const TDBF_Field& field) {
  if (IsIntegerField(field)) return TSortKeyCodec::TKind::BinaryInteger;
  if (IsFloatField(field)) return TSortKeyCodec::TKind::BinaryFloat;
  switch (field.FieldType) {
    case 'L': return TSortKeyCodec::TKind::BinaryLogical;
    case 'D': return TSortKeyCodec::TKind::BinaryDate;
    case 'T': return TSortKeyCodec::TKind::BinaryTime;
    case 'd': return TSortKeyCodec::TKind::BinaryDateTime;
    case 'C': return TSortKeyCodec::TKind::BinaryText;
    case 'P': return TSortKeyCodec::TKind::BinaryShortString;
    case 'M':
    case 'B': return TSortKeyCodec::TKind::Memo;
    default: return TSortKeyCodec::TKind::None;  // no value: every record alike
  }
}

size_t KeyWidthOf(TSortKeyCodec::TKind kind, size_t stored) {
  using TKind = TSortKeyCodec::TKind;
  switch (kind) {
    case TKind::Number:
    case TKind::BinaryInteger:
    case TKind::BinaryFloat:
    case TKind::BinaryDateTime: return 8;
    case TKind::Date:
    case TKind::BinaryDate:
    case TKind::BinaryTime: return 4;
    case TKind::Logical:
    case TKind::BinaryLogical: return 1;
    case TKind::Text:
    case TKind::BinaryText: return stored;
    case TKind::BinaryShortString: return stored > 0 ? stored - 1 : 0;
    case TKind::Memo: return TSortKeyCodec::MemoKeyBytes;
    case TKind::None: return 0;
  }
  return 0;
}

}  // namespace

TSortKeyCodec::TSortKeyCodec(TDBF_Data& table, const std::vector<std::string>& names)
    : recordSize_(table.RecordSize()), toProgram_(FileToProgramTable(table.CodePage)) {
  TDBF_Fields fields;
  table.GetFieldList(fields);
  const size_t recordSize = table.RecordSize();
  const bool binary = table.IsBinaryFormat();
  for (const std::string& name : names) {
    TPart part;
    part.KeyOffset = width_;
    part.FieldIndex = table.FindField(name);
    if (part.FieldIndex >= 0) {
      const TDBF_Field& field = fields.Items[size_t(part.FieldIndex)];
      part.Kind = binary ? BinaryFormatKind(field) : TextFormatKind(field.FieldType);
      // The bytes the field read decodes: its width, cut to the record. A binary
      // field that the record does not hold whole has no value, as in the read.
      const size_t width = StoredWidth(field, binary);
      part.Offset = field.Offset;
      part.Size = field.Offset < recordSize ? std::min(width, recordSize - field.Offset) : 0;
      if (binary && part.Kind != TKind::Memo && (part.Size == 0 || part.Size != width))
        part.Kind = TKind::None;
      part.KeyWidth = KeyWidthOf(part.Kind, part.Size);
      hasMemo_ = hasMemo_ || part.Kind == TKind::Memo;
    }
    width_ += part.KeyWidth;
    parts_.push_back(part);
  }
}

size_t TSortKeyCodec::UsedWidth(const TPart& part, const uint8_t* record) const {
  const uint8_t* data = record + part.Offset;
  switch (part.Kind) {
    case TKind::Text: {
      // The text runs to its first zero byte, and the key has zero bytes behind it,
      // which differ from the blanks of other records: such a record needs it all.
      size_t size = TextLength(data, part.Size);
      if (size < part.Size) return part.KeyWidth;
      // The code page tables keep the blank and give it to no other byte.
      while (size > 0 && data[size - 1] == ' ') --size;
      return size;
    }
    case TKind::BinaryText: {
      size_t size = TextLength(data, part.Size);
      Trim(data, size);
      return size;
    }
    case TKind::BinaryShortString: {
      uint8_t text[256];
      const uint8_t* begin = nullptr;
      return ShortStringText(data, part.Size, text, begin);
    }
    default: return part.KeyWidth;
  }
}

// True when the bytes [from, size) of data are blanks: a record whose text ends
// before the widest one so far needs no closer look. Compared by words.
bool BlanksFrom(const uint8_t* data, size_t from, size_t size) {
  static const std::string blanks(256, ' ');
  return from >= size || std::memcmp(data + from, blanks.data(), size - from) == 0;
}

void TSortKeyCodec::FitTextWidths(const uint8_t* records, uint32_t count, unsigned threads) {
  constexpr uint32_t BlockRecords = 16384;
  const size_t blocks = (size_t(count) + BlockRecords - 1) / BlockRecords;
  std::vector<std::vector<size_t>> used(blocks, std::vector<size_t>(parts_.size(), 0));
  RunTasks(threads, blocks, [&](size_t block) {
    const uint32_t first = uint32_t(block * BlockRecords);
    const uint32_t last = std::min(count, first + BlockRecords);
    for (size_t k = 0; k < parts_.size(); ++k) {
      const TPart& part = parts_[k];
      if (part.Kind != TKind::Text && part.Kind != TKind::BinaryText &&
          part.Kind != TKind::BinaryShortString)
        continue;
      size_t most = 0;
      for (uint32_t r = first; r < last && most < part.KeyWidth; ++r) {
        const uint8_t* record = records + size_t(r) * recordSize_;
        // Most texts end before the widest one: blanks behind it and no zero byte.
        if (part.Kind == TKind::Text && BlanksFrom(record + part.Offset, most, part.Size) &&
            TextLength(record + part.Offset, part.Size) == part.Size)
          continue;
        most = std::max(most, UsedWidth(part, record));
      }
      used[block][k] = most;
    }
  });
  width_ = 0;
  for (size_t k = 0; k < parts_.size(); ++k) {
    TPart& part = parts_[k];
    if (part.Kind == TKind::Text || part.Kind == TKind::BinaryText ||
        part.Kind == TKind::BinaryShortString) {
      size_t most = 0;
      for (const auto& inBlock : used) most = std::max(most, inBlock[k]);
      part.KeyWidth = std::min(part.KeyWidth, most);
    }
    part.KeyOffset = width_;
    width_ += part.KeyWidth;
  }
}

void TSortKeyCodec::Encode(const uint8_t* record, uint8_t* key) const {
  for (const TPart& part : parts_) {
    if (part.KeyWidth == 0) continue;  // no bytes (and key may be null then)
    uint8_t* out = key + part.KeyOffset;
    const uint8_t* data = record + part.Offset;
    switch (part.Kind) {
      case TKind::Text:
        PutText(out, part.KeyWidth, data, TextLength(data, part.Size), toProgram_);
        break;
      case TKind::Number: PutTextNumber(out, data, TextLength(data, part.Size)); break;
      case TKind::Date: PutTextDate(out, data, TextLength(data, part.Size)); break;
      case TKind::Logical: out[0] = TextLogical(data, part.Size); break;
      case TKind::BinaryInteger: {
        // As the field read takes it: unsigned below 8 bytes.
        const int64_t value = int64_t(LoadLittleEndian(data, unsigned(part.Size)));
        PutBigEndian(out, uint64_t(value) ^ (uint64_t(1) << 63), 8);
        break;
      }
      case TKind::BinaryFloat: {
        double value = 0;
        switch (part.Size) {
          case 4: value = LoadSingle(data); break;
          case 6: value = LoadReal48(data); break;
          case 8: value = LoadDouble(data); break;
          case 10: value = LoadExtended(data); break;
          default: std::memset(out, 0, 8); continue;
        }
        PutDouble(out, value);
        break;
      }
      case TKind::BinaryLogical: out[0] = data[0] != 0 ? 2 : 1; break;
      case TKind::BinaryDate: {
        const int32_t day = int32_t(uint32_t(LoadLittleEndian(data, 4)));
        PutBigEndian(out, day <= 0 || day > DayNumberOf31Dec9999 ? 0 : uint32_t(day), 4);
        break;
      }
      case TKind::BinaryTime: {
        const int32_t ms = int32_t(uint32_t(LoadLittleEndian(data, 4)));
        PutBigEndian(out, ms < 0 || ms >= MillisecondsPerDay ? 0 : uint32_t(ms) + 1, 4);
        break;
      }
      case TKind::BinaryDateTime: {
        const double value = LoadDouble(data);
        if (!std::isfinite(value) || value < FirstDateTime || value >= EndDateTime)
          std::memset(out, 0, 8);
        else
          PutDouble(out, value);
        break;
      }
      case TKind::BinaryText: {
        size_t size = TextLength(data, part.Size);
        Trim(data, size);
        PutText(out, part.KeyWidth, data, size, toProgram_);
        break;
      }
      case TKind::BinaryShortString: {
        uint8_t text[256];
        const uint8_t* begin = nullptr;
        const size_t size = ShortStringText(data, part.Size, text, begin);
        PutText(out, part.KeyWidth, begin, size, toProgram_);
        break;
      }
      case TKind::Memo: std::memset(out, 0, part.KeyWidth); break;
      case TKind::None: break;
    }
  }
}

void TSortKeyCodec::EncodeMemoParts(TDBF_Data& table, const uint8_t* record, uint8_t* key) const {
  if (!hasMemo_) return;
  table.LoadRecordBuffer(record);
  Variant value;
  for (const TPart& part : parts_) {
    if (part.Kind != TKind::Memo) continue;
    value = Variant();
    table.GetFieldByIndex(uint8_t(part.FieldIndex), value);
    // A memo reads as its text in the program's code page (a blank one as the stored
    // blanks, which sort with the empty texts).
    std::string_view text;
    if (value.IsString()) text = value.StringValue();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t size = text.size();
    if (IsBlank(bytes, size)) size = 0;
    PutText(key + part.KeyOffset, part.KeyWidth, bytes, size, nullptr);
  }
}
