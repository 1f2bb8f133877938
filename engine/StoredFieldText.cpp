// Texts of stored fields made from their bytes, and the date rule of D fields. The
// number text is exact by the decimal digits guarantee of double: a decimal of at
// most 15 significant digits reads as the double nearest to it, which FloatToText
// writes back as that decimal, without leading zeros of its whole part and trailing
// zeros of its fraction.
#include "engine/StoredFieldText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/CodePageConversion.h"
#include "engine/DBF_File.h"
#include "engine/FastNumberText.h"
#include "engine/FieldBytes.h"
#include "engine/ValueParse.h"
#include "foundation/RussianLocale.h"

namespace {

bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// The shape the general read takes fast (FastDecimalToDouble), written back as
// FastDoubleToText writes its double.
bool NumberText(std::string_view stored, std::string& text) {
  size_t i = 0;
  const size_t size = stored.size();
  // Numbers are stored right-aligned: the blanks in front are passed over by words,
  // those of the word that ends them counted at once (its first byte is its lowest).
  constexpr uint64_t Blanks = 0x2020202020202020ull;
  if constexpr (std::endian::native == std::endian::little)
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, stored.data() + i, 8);
      if (word != Blanks) {
        i += static_cast<size_t>(std::countr_zero(word ^ Blanks) / 8);
        break;
      }
    }
  while (i < size && stored[i] == ' ') ++i;
  if (i == size) {
    text.assign(1, '0');  // blanks only read as 0
    return true;
  }
  bool negative = false;
  if (stored[i] == '+' || stored[i] == '-') negative = stored[i++] == '-';
  const size_t wholeFirst = i;
  while (i < size && IsDigitByte(stored[i])) ++i;
  const size_t wholeEnd = i;
  if (wholeEnd == wholeFirst) return false;
  size_t fractionFirst = i, fractionEnd = i;
  if (i < size && (stored[i] == '.' || stored[i] == ',')) {
    fractionFirst = ++i;
    while (i < size && IsDigitByte(stored[i])) ++i;
    fractionEnd = i;
    if (fractionEnd == fractionFirst) return false;
  }
  while (i < size && stored[i] == ' ') ++i;
  if (i != size || (wholeEnd - wholeFirst) + (fractionEnd - fractionFirst) > 19) return false;

  size_t whole = wholeFirst;
  while (whole < wholeEnd && stored[whole] == '0') ++whole;
  while (fractionEnd > fractionFirst && stored[fractionEnd - 1] == '0') --fractionEnd;
  const size_t wholeDigits = wholeEnd - whole;
  const size_t decimals = fractionEnd - fractionFirst;
  // The digits written: the whole part's, then the fraction's after its leading zeros
  // when there is no whole part.
  size_t leadingZeros = 0;
  if (wholeDigits == 0)
    while (fractionFirst + leadingZeros < fractionEnd && stored[fractionFirst + leadingZeros] == '0')
      ++leadingZeros;
  const size_t written = wholeDigits + decimals - leadingZeros;
  if (written == 0) {
    text.assign(1, '0');  // zero, also -0: FloatToText writes "0"
    return true;
  }
  // At most 15 digits (so also below 10^15, where FloatToText writes an exponent),
  // and fixed notation from 10^-5: at most four zeros behind the comma.
  if (written > 15 || (wholeDigits == 0 && leadingZeros > 4)) return false;
  // Written in place, in a text of its length.
  text.resize(size_t(negative) + std::max<size_t>(wholeDigits, 1) + (decimals > 0 ? decimals + 1 : 0));
  char* at = text.data();
  if (negative) *at++ = '-';
  if (wholeDigits == 0)
    *at++ = '0';
  else
    at = std::copy(stored.data() + whole, stored.data() + wholeEnd, at);
  if (decimals > 0) {
    *at++ = DecimalSeparator;
    std::copy(stored.data() + fractionFirst, stored.data() + fractionEnd, at);
  }
  return true;
}

bool DateText(std::string_view stored, std::string& text) {
  int year = 0, month = 0, day = 0;
  if (!StoredDateParts(stored, year, month, day)) return false;
  text.resize(10);
  PutDateText(text.data(), year, month, day);
  return true;
}

}  // namespace

bool StoredDatePart(std::string_view text, size_t first, size_t count, int& value) {
  if (first >= text.size()) return false;
  int64_t number = 0;
  if (!ParseWholeNumber(text.substr(first, count), number) || number < -99999 || number > 99999)
    return false;
  value = int(number);
  return true;
}

bool StoredDateParts(std::string_view text, int& year, int& month, int& day) {
  bool hasYear, hasMonth, hasDay;
  if (text.size() == 8 && std::all_of(text.begin(), text.end(), IsDigitByte)) {
    // The usual eight digits, read without the general part reader.
    const auto number = [&](size_t first, size_t count) {
      int n = 0;
      for (size_t i = first; i < first + count; ++i) n = n * 10 + (text[i] - '0');
      return n;
    };
    year = number(0, 4);
    month = number(4, 2);
    day = number(6, 2);
    hasYear = hasMonth = hasDay = true;
  } else {
    hasYear = StoredDatePart(text, 0, 4, year);
    hasMonth = StoredDatePart(text, 4, 2, month);
    hasDay = StoredDatePart(text, 6, 2, day);
  }
  if (!hasYear) year = 1900;
  if (!hasMonth) month = 1;
  if (!hasDay) day = 1;
  if (hasYear && hasMonth && hasDay && year == 0 && month == 0 && day == 0) {
    year = 1900;
    month = 1;
    day = 1;
  }
  return IsValidDate(year, month, day);
}

TStoredFieldTexts::TStoredFieldTexts(const TDBF_Data& table) : table_(table) {
  TDBF_Fields fields;
  table.GetFieldList(fields);
  const size_t recordSize = table.RecordSize();
  for (const TDBF_Field& field : fields.Items) {
    TPlace place;
    // The same choice as GetTextFormatValue: N, D and L by their rules unless
    // RawText, every other field but M as its converted bytes.
    if (table.IsBinaryFormat() || field.FieldType == 'M' || IsDecodedField(table.Family(), field))
      place.Kind = TKind::Read;
    else if (!table.RawText && field.FieldType == 'N')
      place.Kind = TKind::Number;
    else if (!table.RawText && field.FieldType == 'D')
      place.Kind = TKind::Date;
    else if (!table.RawText && field.FieldType == 'L')
      place.Kind = TKind::Logical;
    // Cut to the record, as the record buffer cuts a field that reaches past it.
    place.Offset = std::min<size_t>(field.Offset, recordSize);
    place.Width = std::min<size_t>(StoredWidth(field, false), recordSize - place.Offset);
    places_.push_back(place);
  }
}

bool TStoredFieldTexts::TextOf(size_t field, const uint8_t* record, std::string& text) const {
  if (field >= places_.size()) return false;
  const TPlace& place = places_[field];
  const uint8_t* bytes = record + place.Offset;
  if (place.Kind == TKind::Logical) {
    // A zero byte ends the text, and is no true letter.
    const bool truth = place.Width > 0 && IsTrueLetter(char(bytes[0]));
    text.assign(truth ? "True" : "False", truth ? 4 : 5);
    return true;
  }
  if (place.Kind == TKind::Read) return false;
  const std::string_view stored(reinterpret_cast<const char*>(bytes), TextLength(bytes, place.Width));
  switch (place.Kind) {
    case TKind::Number: return NumberText(stored, text);
    // A date that does not exist reads as its stored text.
    case TKind::Date:
      if (DateText(stored, text)) return true;
      break;
    default: break;
  }
  table_.ProgramText(stored, text);
  return true;
}

bool TStoredFieldTexts::StoredTextBytes(size_t field, const uint8_t* record, std::string_view& bytes) const {
  if (field >= places_.size() || places_[field].Kind != TKind::Text) return false;
  const TPlace& place = places_[field];
  bytes = std::string_view(reinterpret_cast<const char*>(record + place.Offset),
                           TextLength(record + place.Offset, place.Width));
  return true;
}

std::string_view TStoredFieldTexts::FieldBytes(size_t field, const uint8_t* record) const {
  if (field >= places_.size()) return {};
  const TPlace& place = places_[field];
  return std::string_view(reinterpret_cast<const char*>(record + place.Offset), place.Width);
}

const TByteTable* TStoredFieldTexts::TextMap() const { return FileToProgramTable(table_.CodePage); }
