// The record search: the next record, from a start record on, whose value in one
// field matches a search text. Values compare in the text form the table stores
// (RawText on), not as typed values. No record costs an allocation: a stored-text
// field is matched on the record bytes, read in blocks; other fields reuse one
// value and one text.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CodePageConversion.h"
#include "engine/CodePageIconv.h"
#include "engine/DBF_File.h"
#include "engine/FieldBytes.h"
#include "engine/LetterCase.h"
#include "foundation/CodePage.h"
#include "foundation/RussianLocale.h"

namespace {

using TUpperChar = unsigned char (*)(unsigned char);

template <TTableCodePage CodePage>
unsigned char UpperIn(unsigned char c) {
  return CodePageUpperChar(CodePage, c);
}

// The upper case of the match texts for a CodePage setting. The bytes of 866's box
// drawing and signs are 1251 letters ("Ђ" is "░"): their 1251 case would take one
// sign for another. The other code pages keep their own bytes: their own case.
TUpperChar MatchUpperCharFor(uint8_t codePage) {
  switch (codePage) {
    case 1: return Dos866TextUpperChar;
    case TableCodePage437: return UpperIn<TableCodePage437>;
    case TableCodePage850: return UpperIn<TableCodePage850>;
    case TableCodePage852: return UpperIn<TableCodePage852>;
    case TableCodePage865: return UpperIn<TableCodePage865>;
    case TableCodePage1250: return UpperIn<TableCodePage1250>;
    case TableCodePage1252: return UpperIn<TableCodePage1252>;
    case TableCodePage1253: return UpperIn<TableCodePage1253>;
    case TableCodePage1254: return UpperIn<TableCodePage1254>;
    case TableCodePage1257: return UpperIn<TableCodePage1257>;
    case TableCodePageKoi8R: return UpperIn<TableCodePageKoi8R>;
    case TableCodePageUtf8: return UpperIn<TableCodePageUtf8>;
    default: return AnsiUpperChar;
  }
}

// The largest block of records read at once, in bytes.
constexpr size_t MaxBlockBytes = size_t(1) << 22;

// A UTF-8 table's letters beyond ASCII take more than a byte: no byte table gives
// their case.
bool FoldsUtf8(uint8_t codePage, MatchOptions options) {
  return codePage == TableCodePageUtf8 && (options & IgnoreCase);
}

// The match text of a value: trimmed when TrimValue is set, upper-cased when
// IgnoreCase is set (in place).
void FinishMatchText(std::string& text, MatchOptions options, uint8_t codePage) {
  if (options & TrimValue) {
    const auto control = [](char c) { return uint8_t(c) <= 32; };
    const auto last = std::find_if_not(text.rbegin(), text.rend(), control).base();
    text.erase(last, text.end());
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), control));
  }
  if (FoldsUtf8(codePage, options)) {
    text = Utf8UpperCase(text);
  } else if (options & IgnoreCase) {
    const TUpperChar upper = MatchUpperCharFor(codePage);
    for (char& c : text) c = char(upper(uint8_t(c)));
  }
}

// The match text of field fieldIndex of the table's buffer into text, reusing value
// and text; -1 (no such field) gives an empty text.
void MatchTextInto(TDBF_Data& table, int fieldIndex, MatchOptions options, Variant& value,
                   std::string& text) {
  text.clear();
  if (fieldIndex >= 0) {
    table.GetFieldByIndex(uint8_t(fieldIndex), value);
    VariantToText(value, text);
  }
  FinishMatchText(text, options, table.CodePage);
}

// The program's byte of each file byte for a CodePage setting, as the codec reads.
// Filled in a loop, not copied from the shared table: GCC 12 at -O3 then makes the
// scan below four instructions a record shorter.
TByteTable FileToProgramBytes(uint8_t codePage) {
  TByteTable bytes{};
  const TByteTable* table = FileToProgramTable(codePage);
  for (int i = 0; i < 256; ++i) bytes[size_t(i)] = table ? (*table)[size_t(i)] : uint8_t(i);
  return bytes;
}

// Matches the stored bytes of a text-format field that is not a memo: the text the
// codec gives with RawText on (the bytes up to the first zero byte, converted from
// the file's code page), then trimmed and upper-cased as the options say.
class TStoredTextMatcher {
public:
  TStoredTextMatcher(const std::string& pattern, MatchOptions options, uint8_t codePage)
      : pattern_(pattern), options_(options), program_(FileToProgramBytes(codePage)) {
    const TUpperChar upper = MatchUpperCharFor(codePage);
    for (int i = 0; i < 256; ++i)
      compared_[size_t(i)] = options & IgnoreCase ? upper(program_[size_t(i)]) : program_[size_t(i)];
  }

  bool Matches(const uint8_t* field, size_t width) {
    size_t end = TextLength(TFieldBytes{const_cast<uint8_t*>(field), width});
    size_t begin = 0;
    if (options_ & TrimValue) {
      while (begin < end && program_[field[begin]] <= 32) ++begin;
      while (end > begin && program_[field[end - 1]] <= 32) --end;
    }
    const size_t size = end - begin;
    const uint8_t* pattern = reinterpret_cast<const uint8_t*>(pattern_.data());
    const size_t length = pattern_.size();
    const uint8_t* compared = compared_.data();
    if (!(options_ & Context)) {
      if (size != length) return false;
      for (size_t i = 0; i < size; ++i)
        if (compared[field[begin + i]] != pattern[i]) return false;
      return true;
    }
    if (length == 0 || length > size) return false;
    // Each place the pattern could begin, through the compared bytes, without
    // making the value's text.
    for (size_t at = begin; at + length <= end; ++at) {
      if (compared[field[at]] != pattern[0]) continue;
      size_t k = 1;
      while (k < length && compared[field[at + k]] == pattern[k]) ++k;
      if (k == length) return true;
    }
    return false;
  }

private:
  const std::string& pattern_;
  MatchOptions options_;
  TByteTable program_;   // file byte -> program byte
  TByteTable compared_;  // file byte -> the byte compared (upper case)
};

// Scans the records from the table's cursor on in blocks straight from the data
// file, matching field (offset, width within the record). Blocks start at one
// record and double, so that a match close to the start costs little. Returns the
// number of the first match with its bytes in record (record size bytes), or 0 when
// the scan stopped without one: at the end of the table (the cursor behind the
// last record) or at a read that gave nothing (the cursor on the record not read).
uint32_t ScanStoredText(TDBF_Data& table, TStoredTextMatcher& matcher, size_t offset,
                        size_t width, bool skipDeleted, uint8_t* record) {
  const size_t recordSize = table.RecordSize();
  const uint32_t maxBlock = uint32_t(std::max<size_t>(1, MaxBlockBytes / recordSize));
  std::vector<uint8_t> block;
  uint32_t blockRecords = 1;
  while (!table.Eof()) {
    const uint32_t first = table.RecNo();
    block.resize(size_t(blockRecords) * recordSize);
    const uint32_t got = table.ReadRecordBlock(block.data(), blockRecords);
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i) {
      const uint8_t* bytes = block.data() + size_t(i) * recordSize;
      if (skipDeleted && bytes[0] == DeletedMark) continue;
      if (matcher.Matches(bytes + offset, width)) {
        std::memcpy(record, bytes, recordSize);
        return first + i;
      }
    }
    blockRecords = std::min(maxBlock, blockRecords * 2);
  }
  return 0;
}

// Walks the records from the cursor on (the start of record RecNo) with the field
// codec and RawText on; true when one matches, the cursor then on it with the
// buffer holding it. RawText is restored in every case.
bool WalkForMatch(TDBF_Data& table, int fieldIndex, const std::string& pattern,
                  MatchOptions options) {
  const bool savedRawText = table.RawText;
  table.RawText = true;
  try {
    Variant value;
    std::string matchText;
    const uint32_t count = table.RecordCount();
    table.ReadCurrent(false);  // the buffer holds record RecNo() - 1
    while (table.RecNo() - 1 <= count) {
      const bool skip = (options & SkipDeleted) && table.IsDeleted();
      if (!skip) {
        MatchTextInto(table, fieldIndex, options, value, matchText);
        if (TDBF_Data::TextMatches(pattern, matchText, options)) {
          table.RawText = savedRawText;
          table.SeekRecord(table.RecNo() - 1);  // back onto the match; the buffer keeps it
          return true;
        }
      }
      table.ReadCurrent(false);
    }
  } catch (...) {
    table.RawText = savedRawText;
    throw;
  }
  table.RawText = savedRawText;
  return false;
}

}  // namespace

std::string TDBF_Data::MatchUpperCase(const std::string& text) const {
  std::string upper(text);
  FinishMatchText(upper, IgnoreCase, CodePage);
  return upper;
}

std::string TDBF_Data::MatchPattern(const std::string& text, MatchOptions options) const {
  const std::string pattern = TrimControl(text);
  return options & IgnoreCase ? MatchUpperCase(pattern) : pattern;
}

std::string TDBF_Data::MatchTextOf(int fieldIndex, MatchOptions options) {
  Variant value;
  std::string text;
  MatchTextInto(*this, fieldIndex, options, value, text);
  return text;
}

std::string TDBF_Data::GetMatchText(const std::vector<std::string>& fieldNames, uint32_t index,
                                    MatchOptions options) {
  if (index >= fieldNames.size() || Buffer_.empty()) return std::string();
  return MatchTextOf(FindField(fieldNames[index]), options);
}

bool TDBF_Data::TextMatches(const std::string& pattern, const std::string& value,
                            MatchOptions options) {
  if (options & Context) return !pattern.empty() && value.find(pattern) != std::string::npos;
  return pattern == value;
}

// A start record outside 1..record count examines nothing: the result is false
// and the object is positioned for appending, as after a search that found nothing.
bool TDBF_Data::FindValue(const std::string& fieldName, const std::string& text, uint32_t start,
                          MatchOptions options) {
  if (Buffer_.empty()) return false;
  const std::string pattern = MatchPattern(text, options);

  const uint32_t count = RecordCount();
  if (start >= 1 && start <= count) {
    // The field is looked up once; every record then reads it by index, which is
    // what the lookup by name gives for each record.
    const int fieldIndex = FindField(fieldName);
    SeekRecord(start);
    // A stored-text field is matched on the record bytes. The record cache is not
    // passed over: with one, records are read through it.
    const TDBF_Field* field = fieldIndex >= 0 ? &Fields_.Items[size_t(fieldIndex)] : nullptr;
    if (field && !BinaryFormat_ && field->FieldType != 'M' && !IsDecodedField(Family_, *field) &&
        CacheBlock == 0 && !FoldsUtf8(CodePage, options)) {
      const TFieldBytes bytes = FieldBytesOf(Buffer_, field->Offset, StoredWidth(*field, false));
      TStoredTextMatcher matcher(pattern, options, CodePage);
      const size_t offset = bytes.Size > 0 ? field->Offset : 0;
      const uint32_t match = ScanStoredText(*this, matcher, offset, bytes.Size,
                                            (options & SkipDeleted) != 0, Buffer_.data());
      if (match != 0) {
        SeekRecord(match);  // onto the match; the buffer holds it
        return true;
      }
    }
    // Also after a block read that gave nothing before the end: the record walk
    // then meets that record as the codec's reads do.
    if (!Eof() && WalkForMatch(*this, fieldIndex, pattern, options)) return true;
  }
  Append(true);
  return false;
}
