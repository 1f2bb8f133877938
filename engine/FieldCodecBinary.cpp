// The field value codec of the binary format: numbers, dates and times as binary
// values, text fields zero-padded, memo texts in chained blocks. No log lines.
#include <algorithm>
#include <cmath>

#include "engine/BinaryNumbers.h"
#include "engine/DBF_File.h"
#include "engine/FieldBytes.h"
#include "engine/ValueParse.h"
#include "foundation/Clock.h"
#include "foundation/RussianLocale.h"

namespace {

// Day number 1 is 1 January of year 1; date-time values count from 30 December 1899.
constexpr int32_t DayNumberOf30Dec1899 = 693594;
constexpr int32_t DayNumberOf31Dec9999 = 3652059;
constexpr int32_t MillisecondsPerDay = 86400000;
// Date-time values of 1 January 1 and of the day after 31 December 9999.
constexpr double FirstDateTime = 1.0 - DayNumberOf30Dec1899;
constexpr double EndDateTime = double(DayNumberOf31Dec9999 - DayNumberOf30Dec1899 + 1);

bool IsIntegerField(const TDBF_Field& field) {
  return field.FieldType == 'I' || (field.FieldType == 'N' && field.Decimals == 0);
}

bool IsFloatField(const TDBF_Field& field) {
  return field.FieldType == 'F' || (field.FieldType == 'N' && field.Decimals > 0);
}

// The bytes without leading and trailing characters of codes 0 to 32.
std::string_view TrimmedView(const char* data, size_t size) {
  size_t first = 0, last = size;
  while (first < last && uint8_t(data[first]) <= 32) ++first;
  while (last > first && uint8_t(data[last - 1]) <= 32) --last;
  return std::string_view(data + first, last - first);
}

}  // namespace

void TDBF_Data::GetBinaryFormatValue(const TDBF_Field& field, Variant& result) {
  const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, field.BinarySize);
  const uint8_t* p = bytes.Data;
  const unsigned size = unsigned(bytes.Size);
  // A field that reaches past the record (a damaged header) has no value.
  if (size == 0 || size != field.BinarySize) return;

  if (IsIntegerField(field)) {
    if (size > 8) return;
    // Unsigned below 8 bytes: FF FF FF FF reads 4294967295.
    result.AssignInteger(int64_t(LoadLittleEndian(p, size)));
  } else if (IsFloatField(field)) {
    switch (size) {
      case 4: result.AssignDouble(LoadSingle(p)); break;
      case 6: result.AssignDouble(LoadReal48(p)); break;
      case 8: result.AssignDouble(LoadDouble(p)); break;
      case 10: result.AssignDouble(LoadExtended(p)); break;
      default: return;
    }
  } else {
    switch (field.FieldType) {
      case 'L': result.AssignBoolean(p[0] != 0); break;
      case 'D': {
        // Day numbers outside 1 January 1 .. 31 December 9999, among them the zero
        // bytes of a blank record, have no date: the value stays an empty string.
        const int32_t day = int32_t(uint32_t(LoadLittleEndian(p, 4)));
        if (day <= 0 || day > DayNumberOf31Dec9999) return;
        result.AssignDateTime(double(day - DayNumberOf30Dec1899));
        break;
      }
      case 'T': {
        const int32_t ms = int32_t(uint32_t(LoadLittleEndian(p, 4)));
        if (ms < 0 || ms >= MillisecondsPerDay) return;
        result.AssignDateTime(double(ms) / MillisecondsPerDay);
        break;
      }
      case 'd': {
        const double value = LoadDouble(p);
        if (!std::isfinite(value) || value < FirstDateTime || value >= EndDateTime) return;
        result.AssignDateTime(value);
        break;
      }
      case 'C': {
        const char* data = reinterpret_cast<const char*>(p);
        const std::string_view text = TrimmedView(data, TextLength(bytes));
        result.AssignString(text.data(), text.size());
        break;
      }
      case 'P': {
        const size_t count = std::min<size_t>(p[0], size - 1);
        std::string text(count, '\0');
        for (size_t i = 0; i < count; ++i) text[i] = char(p[1 + i] ^ p[0]);
        const std::string_view trimmed = TrimmedView(text.data(), text.size());
        result.AssignString(trimmed.data(), trimmed.size());
        break;
      }
      case 'M':
      case 'B': {
        // B fields written elsewhere may refer to a memo: its text is shown like M.
        const uint32_t block = uint32_t(LoadLittleEndian(p, 4));
        if (block == 0) return;
        const std::string memo = ReadMemo(block);
        const std::string_view trimmed = TrimmedView(memo.data(), memo.size());
        result.AssignString(trimmed.data(), trimmed.size());
        break;
      }
      default: return;
    }
  }

  if (result.IsString()) {
    if (!result.StringValue().empty()) result = Variant(FromFileCodePage(result.StringValue()));
  } else if (RawText) {
    result = Variant(VariantToText(result));
  }
}

void TDBF_Data::SetBinaryFormatValue(const Variant& value, const TDBF_Field& field) {
  const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, field.BinarySize);
  uint8_t* p = bytes.Data;
  const unsigned size = unsigned(bytes.Size);
  if (size == 0 || size != field.BinarySize) return;

  if (IsIntegerField(field)) {
    if (size > 8) return;
    // The whole signed 64-bit range is read; the field keeps the low bytes.
    int64_t number = 0;
    if (!ParseWholeNumber(TrimControl(VariantToText(value)), number)) number = 0;
    StoreLittleEndian(p, size, uint64_t(number));
    return;
  }
  if (IsFloatField(field)) {
    double number = 0;
    if (!ParseLocaleNumber(VariantToText(value), number)) number = 0;
    switch (size) {
      case 4: StoreSingle(p, float(number)); break;
      case 6: StoreReal48(p, number); break;
      case 8: StoreDouble(p, number); break;
      case 10: StoreExtended(p, number); break;
      default: break;
    }
    return;
  }

  switch (field.FieldType) {
    case 'L': {
      // A blank text clears the field like a blank record; other texts that are not
      // a boolean raise EConvertError before the byte changes.
      const bool blank = value.IsString() && TrimControl(value.StringValue()).empty();
      p[0] = !blank && value.AsBoolean() ? 1 : 0;
      break;
    }
    case 'D':
    case 'T':
    case 'd': {
      const std::string text = TrimControl(VariantToText(value));
      // A blank text clears the field like a blank record (zero bytes), not today.
      if (text.empty()) {
        std::fill(p, p + size, uint8_t(0));
        break;
      }
      double dateTime = 0;
      if (!TryTextToDateTime(text, dateTime)) dateTime = NowDateTime();
      if (field.FieldType == 'd') {
        StoreDouble(p, dateTime);
        break;
      }
      const TDateParts parts = DecodeDateTime(dateTime);
      if (field.FieldType == 'D') {
        const double date = EncodeDate(parts.Year, parts.Month, parts.Day);
        StoreLittleEndian(p, 4, uint32_t(int32_t(date) + DayNumberOf30Dec1899));
      } else {
        const int32_t ms =
            ((parts.Hour * 60 + parts.Minute) * 60 + parts.Second) * 1000 + parts.Millisecond;
        StoreLittleEndian(p, 4, uint32_t(ms));
      }
      break;
    }
    case 'C':
    case 'P': {
      const std::string text = ToFileCodePage(TrimControl(VariantToText(value)));
      std::fill(p, p + size, uint8_t(0));
      if (field.FieldType == 'C') {
        std::copy_n(text.begin(), std::min<size_t>(text.size(), size), p);
        break;
      }
      // P: a length byte, then the characters XOR-ed with it; a text longer than the
      // field is cut to its Length, and the length byte says what is stored.
      const size_t count = std::min<size_t>({text.size(), size - 1, 255});
      p[0] = uint8_t(count);
      for (size_t i = 0; i < count; ++i) p[1 + i] = uint8_t(uint8_t(text[i]) ^ p[0]);
      break;
    }
    case 'M': {
      const std::string text = ToFileCodePage(TrimControl(VariantToText(value)));
      const uint32_t present = uint32_t(LoadLittleEndian(p, 4));
      const uint32_t block = text.empty() ? 0 : WriteMemo(present, text);
      StoreLittleEndian(p, 4, block);
      break;
    }
    case 'B':
      // No memo text is written for B: the memo pack relies on these holding 0.
      StoreLittleEndian(p, 4, 0);
      break;
    default: break;
  }
}
