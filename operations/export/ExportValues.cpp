// Export values from stored bytes. The text format is read straight from the record
// (a number keeps the digits it was stored with, never passing through a double);
// the binary format through the field codec, whose integers, reals and date-times
// are values already.
#include "operations/export/ExportValues.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/CodePageIconv.h"
#include "engine/LetterCase.h"
#include "engine/MemoLayout.h"
#include "engine/StoredFieldText.h"
#include "foundation/PathCase.h"
#include "operations/export/TextEncoder.h"
#include "foundation/RussianLocale.h"

namespace {

// The byte is compared unsigned: zero bytes and control characters count as blanks, while letters
// above 127, negative as a signed char, do not.
bool IsBlankByte(char c) { return uint8_t(c) <= 32; }

// The result is a view into the caller's bytes, empty when all of them are blank.
std::string_view Trimmed(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlankByte(text[first])) ++first;
  while (last > first && IsBlankByte(text[last - 1])) --last;
  return text.substr(first, last - first);
}

constexpr uint64_t LowBits = 0x0101010101010101ull, HighBits = 0x8080808080808080ull;
constexpr uint64_t Blanks = 0x2020202020202020ull;

// Subtracting 1 from a zero byte sets its high bit (0x00 becomes 0xFF), and ~word drops the bytes
// that had that bit before. For 0x41 the result is 0x40, so nothing is left under HighBits. A
// borrow can mark a wrong byte only above a real zero byte, so the answer for the whole word is
// still exact.
bool HasZeroByte(uint64_t word) { return ((word - LowBits) & ~word & HighBits) != 0; }

// A character field: up to its first zero byte, blanks at the end cut. Fields are
// mostly blanks at their end, which are passed over eight at a time.
std::string_view RightTrimmed(std::string_view text) {
  const char* data = text.data();
  size_t last = text.size();
  // A word equals Blanks after the OR only when each byte is 0x00 or 0x20, the two values that may
  // be dropped here. The size is tested first, so that memcpy does not read before the field.
  for (uint64_t word; last >= 8 && (std::memcpy(&word, data + last - 8, 8), (word | Blanks) == Blanks);) last -= 8;
  while (last > 0 && (data[last - 1] == ' ' || data[last - 1] == '\0')) --last;
  size_t i = 0;
  // Whole words without a zero byte are passed over; the byte loop below then finds the exact
  // place in the word that stopped this one, or tests the last few bytes.
  for (uint64_t word; i + 8 <= last && (std::memcpy(&word, data + i, 8), !HasZeroByte(word));) i += 8;
  for (; i < last; ++i)
    if (data[i] == '\0') {
      // Blanks may stand before the zero byte too: "AB", two blanks, a zero and "xyz" is cut to 4
      // bytes here and to "AB" by the next loop.
      last = i;
      while (last > 0 && data[last - 1] == ' ') --last;
      break;
    }
  return std::string_view(data, last);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The order of the tests matters, because one letter means different things by family: B is text
// in dBase 7, a number in a FoxPro family where IsFoxProBinaryType agrees, and a memo in the
// binary format. The families are therefore asked first, and letters they do not claim fall
// through to the common types.
TColumnKind KindOf(const TDBF_Field& field, bool binary, TTableFamily family) {
  if (family == TTableFamily::DBase7) {
    switch (field.FieldType) {
      case 'I':
      case '+':
      case 'O': return TColumnKind::Number;
      case '@': return TColumnKind::DateTime;
      case 'B':
      case 'G': return TColumnKind::Text;
      default: break;
    }
  }
  if (IsFoxProFamily(family)) {
    switch (field.FieldType) {
      case 'I':
      case 'Y':
      case 'B': return IsFoxProBinaryType(family, field.FieldType) ? TColumnKind::Number : TColumnKind::Text;
      case 'T': return IsFoxProBinaryType(family, field.FieldType) ? TColumnKind::DateTime : TColumnKind::Text;
      case 'G':
      case 'P':
      case 'W':
      case 'Q':
      case 'V': return TColumnKind::Text;
      default: break;
    }
  }
  switch (field.FieldType) {
    case 'N':
    case 'F': return TColumnKind::Number;
    case 'D': return TColumnKind::Date;
    case 'L': return TColumnKind::Boolean;
    case 'M': return TColumnKind::Memo;
    default: break;
  }
  if (binary) {
    switch (field.FieldType) {
      case 'I': return TColumnKind::Number;
      case 'T':
      case 'd': return TColumnKind::DateTime;
      case 'B': return TColumnKind::Memo;
      default: break;
    }
  }
  return TColumnKind::Text;
}

// A number's declared digits: its length, and for a binary integer the digits its
// stored width can hold.
uint16_t NumberLength(const TDBF_Field& field, bool binary) {
  if (!binary) return field.Length;
  // Two and a half digits per byte plus one leave room for the sign: 4 bytes give 11, the length
  // of -2147483648, and 8 bytes give 21. A longer declared length is kept.
  if (field.FieldType == 'I' || (field.FieldType == 'N' && field.Decimals == 0))
    return uint16_t(std::max<unsigned>(field.Length, unsigned(field.BinarySize) * 5 / 2 + 1));
  return field.Length;
}

}  // namespace

// Accepts an optional sign, digits and at most one "." or "," with digits on at least one side. On
// success digits views either stored or scratch, so both must outlive its use; on failure digits
// is left alone.
bool CanonicalNumber(std::string_view stored, std::string& scratch, std::string_view& digits) {
  const std::string_view text = Trimmed(stored);
  size_t i = 0;
  bool negative = false;
  const bool sign = i < text.size() && (text[i] == '+' || text[i] == '-');
  if (sign) negative = text[i++] == '-';
  const size_t wholeStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::string_view whole = text.substr(wholeStart, i - wholeStart);
  std::string_view fraction;
  bool point = false;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    point = true;
    const size_t fractionStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fraction = text.substr(fractionStart, i - fractionStart);
  }
  // Anything left over, such as an exponent or an inner blank, refuses the number, and so does a
  // lone sign or point. "5." and ".5" pass.
  if (i != text.size() || (whole.empty() && fraction.empty())) return false;
  // Needed for the sign: a zero loses its minus, so that "-0.00" becomes "0.00".
  const bool zero = whole.find_first_not_of('0') == std::string_view::npos &&
                    fraction.find_first_not_of('0') == std::string_view::npos;
  // Most stored numbers are canonical as they stand: no "+", no leading zeros, no
  // bare point, a "." as decimal sign, no negative zero.
  const bool leadingZero = whole.size() > 1 && whole[0] == '0';
  // The fraction ends the text, so the byte just before it is the decimal sign. "-12.50" passes
  // every test and is handed on without a copy; "12,50" fails the last one and is rebuilt below.
  if ((!sign || (negative && !zero)) && !leadingZero && !whole.empty() && (!point || !fraction.empty()) &&
      (!point || text[text.size() - fraction.size() - 1] == '.')) {
    digits = text;
    return true;
  }
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  // For "+007,50" the whole part is already cut to "7" and the result is "7.50"; "-.0" gives
  // "0.0", and "5." gives "5", as an empty fraction takes its point along.
  scratch.clear();
  if (negative && !zero) scratch += '-';
  if (whole.empty()) scratch += '0';
  scratch.append(whole);
  if (!fraction.empty()) {
    scratch += '.';
    scratch.append(fraction);
  }
  digits = scratch;
  return true;
}

TRecordValues::TRecordValues(TDBF_Data& table, TTableCodePage codePage, const std::vector<std::string>& fieldNames)
    : table_(table), binary_(table.IsBinaryFormat()), codePage_(codePage) {
  TDBF_Fields list;
  table.GetFieldList(list);
  // No names means every field in table order. Otherwise the order of the names decides, and a
  // name given twice gives two columns.
  if (fieldNames.empty()) {
    fields_ = list.Items;
  } else {
    // Field names are stored in the table's code page while the wanted ones are UTF-8, so the
    // stored name is converted before both are lowered and compared.
    const TTextEncoder names(codePage, TExportEncoding::Utf8);
    for (const std::string& name : fieldNames) {
      const std::string wanted = Utf8LowerCase(name);
      const auto found = std::find_if(list.Items.begin(), list.Items.end(), [&](const TDBF_Field& field) {
        return Utf8LowerCase(names.Encoded(field.Name)) == wanted;
      });
      if (found == list.Items.end()) throw ENoSuchField(name);
      fields_.push_back(*found);
    }
  }
  // columns_, decoded_, values_, scratch_ and memoSlots_ all run parallel to fields_: one index i
  // means the same field in each of them.
  for (const TDBF_Field& field : fields_) {
    TExportColumn column;
    column.Name = field.Name;
    column.Kind = KindOf(field, binary_, table.Family());
    // Decides the path in Read: true goes through the field codec (ReadBinaryFormat), false
    // straight to the record's bytes (ReadTextFormat).
    decoded_.push_back(binary_ || IsDecodedField(table.Family(), field));
    column.Length = column.Kind == TColumnKind::Number ? NumberLength(field, binary_) : StoredWidth(field, binary_);
    column.Decimals = field.Decimals;
    // Binary-format integers and FoxPro currency are numbers as well but do not get this mark.
    column.Float = (binary_ && column.Kind == TColumnKind::Number &&
                    (field.FieldType == 'F' || (field.FieldType == 'N' && field.Decimals > 0))) ||
                   (IsFoxProBinaryType(table.Family(), field.FieldType) && field.FieldType == 'B') ||
                   (IsDbase7BinaryType(table.Family(), field.FieldType) && field.FieldType == 'O');
    columns_.push_back(column);
  }
  // Sized once and not grown later: the values hold views into the scratch strings, which a
  // reallocation could leave dangling.
  values_.resize(fields_.size());
  scratch_.resize(fields_.size());
  // Memo columns are numbered among themselves: memo, text, memo gives the slots 0, 0, 1 and a
  // count of 2. The 0 of another column is not looked up.
  for (const TExportColumn& column : columns_) memoSlots_.push_back(column.Kind == TColumnKind::Memo ? memoColumns_++ : 0);
  const std::string memoPath = ResolveExistingName(table.MemoPath());
  if (table.IsMemoFileOpen()) {
    const int64_t bytes = TFileHandle::SizeByName(memoPath);
    const uint64_t blockBytes = table.MemoBlockBytes();
    // Rounded up, so that a last block that is only partly there still counts: 1025 bytes in
    // blocks of 512 make 3. A size of zero or a failed size query gives 0 blocks, and then every
    // reference is unreadable.
    memoBlocks_ = bytes > 0 ? (uint64_t(bytes) + blockBytes - 1) / blockBytes : 0;
  } else if (FileExistsInAnyCase(memoPath) &&
             std::any_of(columns_.begin(), columns_.end(),
                         [](const TExportColumn& column) { return column.Kind == TColumnKind::Memo; })) {
    // The memo file is there but did not open with the table (another program holds
    // it): its texts would be written as block numbers.
    const std::unique_ptr<TFileHandle> probe = TFileHandle::NewFile();
    // Cleared so that an older error is not reported. EIO stands in when the probe succeeds after
    // all or leaves no error code.
    errno = 0;
    const int error = probe->Open(memoPath, OpenRead) ? EIO : errno;
    throw EInOutError("open the memo file", memoPath, SystemErrorText(error == 0 ? EIO : error));
  }
  anyDecoded_ = std::find(decoded_.begin(), decoded_.end(), true) != decoded_.end();
}

// The returned values are reused by the next call, and their texts may view the record, memoTexts
// or the scratch strings. They must be used up before any of these changes. Without memoTexts each
// memo is read from the file as it is met.
const std::vector<TExportValue>& TRecordValues::Read(const uint8_t* record, const std::string* memoTexts) {
  memoTexts_ = memoTexts;
  // Done once, before the loop, because the codec calls in ReadBinaryFormat take the field only
  // and work on the table's loaded record.
  if (anyDecoded_) table_.LoadRecordBuffer(record);
  for (size_t i = 0; i < fields_.size(); ++i) {
    // Each kind sets what it uses: only the kind and the mark are reset.
    values_[i].Kind = TValueKind::Null;
    values_[i].Unreadable = false;
    if (decoded_[i])
      ReadBinaryFormat(i, record);
    else
      ReadTextFormat(i, record);
  }
  return values_;
}

// The text is copied because the caller's may be a temporary, as the block number that
// ReadBinaryFormat formats is. The value still goes out as text, marked and counted, so that odd
// data does not stop the export.
void TRecordValues::MarkUnreadable(size_t i, std::string_view stored) {
  scratch_[i].assign(stored);
  values_[i].Kind = TValueKind::Text;
  values_[i].Text = scratch_[i];
  values_[i].Unreadable = true;
  ++unreadable_;
}

// A blank field succeeds with block 0, which the callers take as no memo. On failure stored still
// holds the trimmed text, which ReadTextFormat then writes instead of the memo.
bool TRecordValues::MemoBlockOfText(std::string_view field, uint32_t& block, std::string_view& stored) {
  stored = Trimmed(field.substr(0, field.find('\0')));
  block = 0;
  if (stored.empty()) return true;
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), number);
  // The whole text must be a number within 32 bits: "12x" stops before its end, and 4294967296 is
  // one too large.
  if (error != std::errc() || end != stored.data() + stored.size() || number > UINT32_MAX) return false;
  block = uint32_t(number);
  return true;
}

void TRecordValues::ReadMemo(size_t i, uint32_t block, std::string_view stored) {
  // A reference behind the memo file's end, or a memo field without a memo file,
  // has no text: its stored number is written instead.
  if (block >= memoBlocks_) return MarkUnreadable(i, stored);
  values_[i].Kind = TValueKind::Text;
  // memoTexts_ points at the texts of this one record, indexed by memo slot, which is how
  // ReadMemoTexts lays out each record's row.
  if (memoTexts_) {
    values_[i].Text = memoTexts_[memoSlots_[i]];
    return;
  }
  // A memo file that fails to read ends the export (EInOutError): its texts are
  // there, only not readable now, and must not pass for values that are odd.
  scratch_[i] = table_.ReadMemo(block);
  values_[i].Text = scratch_[i];
}

// Fills texts row by row, memoColumns_ strings per record, so the row of record r starts at r *
// memoColumns_. With 2 memo columns the second memo of record 3 is at 7.
void TRecordValues::ReadMemoTexts(const uint8_t* records, uint32_t count, std::vector<std::string>& texts) {
  const size_t recordSize = table_.RecordSize();
  texts.resize(size_t(count) * memoColumns_);
  for (uint32_t r = 0; r < count; ++r)
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (columns_[i].Kind != TColumnKind::Memo) continue;
      std::string& text = texts[size_t(r) * memoColumns_ + memoSlots_[i]];
      const TDBF_Field& field = fields_[i];
      const std::string_view stored(reinterpret_cast<const char*>(records + size_t(r) * recordSize) + field.Offset,
                                    field.Length);
      uint32_t block = 0;
      std::string_view number;
      // The same bound as in ReadMemo: a bad reference gets an empty text here and is marked when
      // Read comes to it. The clear below is needed because resize keeps strings from an earlier
      // batch.
      if (MemoBlockOfText(stored, block, number) && block != 0 && block < memoBlocks_)
        text = table_.ReadMemo(block);
      else
        text.clear();
    }
}

// Read has already set the kind to Null, so a plain return leaves a null.
void TRecordValues::ReadTextFormat(size_t i, const uint8_t* record) {
  const TDBF_Field& field = fields_[i];
  TExportValue& value = values_[i];
  const std::string_view stored(reinterpret_cast<const char*>(record) + field.Offset, StoredWidth(field, false));
  switch (columns_[i].Kind) {
    case TColumnKind::Number: {
      if (Trimmed(stored).empty()) return;
      if (!CanonicalNumber(stored, scratch_[i], value.Text)) return MarkUnreadable(i, Trimmed(stored));
      value.Kind = TValueKind::Number;
      return;
    }
    case TColumnKind::Date: {
      const std::string_view text = Trimmed(stored);
      // 00000000 is the empty date that other programs store.
      if (text.empty() || text == "00000000") return;
      int year = 0, month = 0, day = 0;
      // The length and the digits are tested before the parts are taken, so a date of 7 digits is
      // written as the text it is.
      if (text.size() != 8 || !std::all_of(text.begin(), text.end(), IsDigit) ||
          !StoredDateParts(text, year, month, day) || year < 1)
        return MarkUnreadable(i, text);
      value.Kind = TValueKind::Date;
      value.Year = year;
      value.Month = month;
      value.Day = day;
      return;
    }
    case TColumnKind::Boolean: {
      const std::string_view text = Trimmed(stored);
      // A question mark is a logical value not yet set, the same as a blank.
      if (text.empty() || text == "?") return;
      const char c = text[0];
      // Exactly one letter is accepted; "TR" is marked unreadable rather than read by its first
      // letter.
      if (text.size() == 1 && (IsTrueLetter(c) || c == 'F' || c == 'f' || c == 'N' || c == 'n' || c == '0')) {
        value.Kind = TValueKind::Boolean;
        value.Flag = IsTrueLetter(c);
        return;
      }
      return MarkUnreadable(i, text);
    }
    case TColumnKind::Memo: {
      uint32_t block = 0;
      std::string_view text;
      if (!MemoBlockOfText(stored, block, text)) return MarkUnreadable(i, text);
      if (block == 0) return;
      return ReadMemo(i, block, text);
    }
    default:
      // A blank character field is an empty text, not a null, unlike the other kinds here.
      value.Kind = TValueKind::Text;
      value.Text = RightTrimmed(stored);
      return;
  }
}

// The codec is asked first, because only it knows a null. Text-stored fields and memos then leave
// for their own readers, and the rest are taken by the kind of value the codec gave.
void TRecordValues::ReadBinaryFormat(size_t i, const uint8_t* record) {
  const TDBF_Field& field = fields_[i];
  const TExportColumn& column = columns_[i];
  TExportValue& value = values_[i];
  // One variant serves all fields, so it is reset before the codec fills it.
  variant_.AssignEmptyString();
  table_.GetFieldValue(field, variant_);
  if (variant_.IsEmpty()) return;  // a null
  // A nullable FoxPro field that is not null and stored as text reads as text does.
  const bool storedAsText = std::string_view("CNFDL").find(field.FieldType) != std::string_view::npos;
  if (!binary_ && storedAsText) return ReadTextFormat(i, record);
  // Only the block number is used for a memo, not what the codec put into the variant.
  if (column.Kind == TColumnKind::Memo) {
    const uint32_t block = table_.MemoBlockOf(field);
    if (block == 0) return;
    return ReadMemo(i, block, std::to_string(block));
  }
  std::string& text = scratch_[i];
  switch (variant_.Kind()) {
    case Variant::TKind::Integer:
      text = std::to_string(variant_.IntegerValue());
      value.Kind = TValueKind::Number;
      value.Text = text;
      return;
    case Variant::TKind::Double: {
      const double number = variant_.DoubleValue();
      // A NaN compares false both ways and so ends as "nan".
      if (!std::isfinite(number)) return MarkUnreadable(i, number > 0 ? "inf" : number < 0 ? "-inf" : "nan");
      // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
      // room.
      char digits[64];
      // The shortest digits that read back as the stored value: a single-precision
      // value as a float, so that 0.1 stays 0.1.
      const auto result = field.BinarySize == 4
                              ? std::to_chars(digits, digits + sizeof digits, float(number))
                              : std::to_chars(digits, digits + sizeof digits, number);
      text.assign(digits, result.ptr);
      value.Kind = TValueKind::Number;
      value.Text = text;
      return;
    }
    // The time parts are filled for a date column too; the kind tells whether they count.
    case Variant::TKind::DateTime: {
      const TDateParts parts = DecodeDateTime(variant_.DoubleValue());
      value.Kind = column.Kind == TColumnKind::Date ? TValueKind::Date : TValueKind::DateTime;
      value.Year = parts.Year;
      value.Month = parts.Month;
      value.Day = parts.Day;
      value.Hour = parts.Hour;
      value.Minute = parts.Minute;
      value.Second = parts.Second;
      return;
    }
    case Variant::TKind::Boolean:
      value.Kind = TValueKind::Boolean;
      value.Flag = variant_.BooleanValue();
      return;
    case Variant::TKind::String:
      // An empty string in a column of another kind is a blank and stays null; in a text column it
      // is kept as an empty text.
      if (column.Kind != TColumnKind::Text && variant_.StringValue().empty()) return;
      text = variant_.StringValue();
      // The size text of binary data is the program's 1251; the export's texts are
      // in the table's code page.
      if (IsFoxProBlobType(table_.Family(), field.FieldType) || field.FieldType == 'Q' ||
          (table_.Family() == TTableFamily::DBase7 && (field.FieldType == 'B' || field.FieldType == 'G'))) {
        // Code page 866 has a direct conversion, other pages go by way of UTF-8, and when neither
        // test holds the text stays as it is.
        if (codePage_ == TableCodePage866)
          text = Win1251ToDos866(text);
        else if (IsOtherCodePage(codePage_))
          text = Utf8ToCodePage(CodePageToUtf8(text, TableCodePage1251), codePage_);
      }
      value.Kind = TValueKind::Text;
      value.Text = text;
      return;
    // Variants of any other kind leave the null that Read set.
    default: return;
  }
}
