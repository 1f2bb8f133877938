// The field value codec of the FoxPro families: the Visual FoxPro binary types
// (I, Y, T, B, 4-byte memo numbers), varchar and varbinary (V, Q), binary memos
// (G, P, W) shown as the size of their data, and null values; every other field
// goes through the text-format codec, as the files store it so.
#include <algorithm>
#include <cmath>

#include "engine/BinaryDataText.h"
#include "engine/BinaryNumbers.h"
#include "engine/DBF_File.h"
#include "engine/FieldBytes.h"
#include "engine/ValueParse.h"
#include "foundation/RussianLocale.h"

namespace {

// T fields: the Julian day number of the date, then milliseconds since midnight.
constexpr int64_t JulianDayOf30Dec1899 = 2415019;
constexpr int64_t MillisecondsPerDay = 86400000;
constexpr double CurrencyScale = 10000.0;

std::string FieldText(const Variant& value) { return TrimControl(VariantToText(value)); }

[[noreturn]] void RefuseValue(const TDBF_Field& field, const std::string& text) {
  throw EConvertError("\"" + text + "\" is not a value of field " + field.Name);
}

double NumberOf(const Variant& value, const TDBF_Field& field) {
  if (value.Kind() == Variant::TKind::Double || value.Kind() == Variant::TKind::Integer)
    return value.Kind() == Variant::TKind::Double ? value.DoubleValue() : double(value.IntegerValue());
  const std::string text = FieldText(value);
  double number = 0;
  if (text.empty()) return 0;
  if (!ParseLocaleNumber(text, number)) RefuseValue(field, text);
  return number;
}

}  // namespace

void TDBF_Data::GetFoxProValue(const TDBF_Field& field, Variant& result) {
  if (NullFlagsBit(field.NullBit)) {
    result = Variant();
    return;
  }
  const bool binary = IsFoxProBinaryType(Family_, field.FieldType);
  if (!binary && field.FieldType != 'V' && !IsFoxProBlobType(Family_, field.FieldType))
    return GetTextFormatValue(field, result);

  const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, field.Length);
  const uint8_t* p = bytes.Data;
  const size_t size = bytes.Size;
  result.AssignEmptyString();
  // A field that reaches past the record, or of length 0, has no value.
  if (size != field.Length || size == 0) return;
  const bool shorter = NullFlagsBit(field.LengthBit);
  switch (field.FieldType) {
    case 'I':
      if (size >= 4) result.AssignInteger(int32_t(uint32_t(LoadLittleEndian(p, 4))));
      break;
    case 'Y':
      if (size >= 8) result.AssignDouble(double(int64_t(LoadLittleEndian(p, 8))) / CurrencyScale);
      break;
    case 'B':
      if (size >= 8) result.AssignDouble(LoadDouble(p));
      break;
    case 'T': {
      if (size < 8) break;
      const int64_t day = int32_t(uint32_t(LoadLittleEndian(p, 4)));
      const int64_t ms = int32_t(uint32_t(LoadLittleEndian(p + 4, 4)));
      // Day 0 (the zero bytes of a blank field) has no date-time.
      if (day <= 0 || ms < 0 || ms >= MillisecondsPerDay) break;
      const double days = double(day - JulianDayOf30Dec1899);
      const double fraction = double(ms) / double(MillisecondsPerDay);
      result.AssignDateTime(days >= 0 ? days + fraction : days - fraction);
      break;
    }
    case 'V': {
      const size_t count = shorter ? std::min<size_t>(p[size - 1], size - 1) : size;
      std::string text;
      ProgramText(std::string_view(reinterpret_cast<const char*>(p), count), text);
      result = Variant(text);
      return;
    }
    case 'Q': {
      const size_t count = shorter ? std::min<size_t>(p[size - 1], size - 1) : size;
      if (count > 0) result = Variant(BinaryDataText(count));
      return;
    }
    default: {
      // Memo fields: a 4-byte block number in Visual FoxPro, decimal text in FoxPro 2.
      const uint32_t block = MemoBlocksBinary() ? uint32_t(LoadLittleEndian(p, std::min<size_t>(size, 4)))
                                                : MemoBlockNumber(std::string_view(reinterpret_cast<const char*>(p), size));
      if (block == 0) return;
      if (!MemoFile_->IsOpen()) {
        result = Variant(std::to_string(block));
        return;
      }
      const std::string memo = ReadMemo(block);
      if (field.FieldType == 'M') {
        std::string text;
        ProgramText(memo, text);
        result = Variant(text);
      } else if (!memo.empty()) {
        result = Variant(BinaryDataText(memo.size()));
      }
      return;
    }
  }
  if (RawText && !result.IsEmpty() && !result.IsString()) result = Variant(VariantToText(result));
}

// The new bytes are made whole before any byte of the field changes, so that a value
// that does not fit raises EConvertError and leaves the record as it was. An empty
// value (no value at all) makes a nullable field null.
void TDBF_Data::SetFoxProValue(const Variant& value, const TDBF_Field& field) {
  if (IsFoxProBlobType(Family_, field.FieldType) || field.FieldType == 'Q')
    throw EConvertError("Field " + field.Name + " holds binary data, which is not edited as text");
  if (value.IsEmpty() && field.NullBit >= 0) {
    const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, field.Length);
    std::fill(bytes.Data, bytes.Data + bytes.Size,
              IsFoxProBinaryType(Family_, field.FieldType) ? uint8_t(0) : uint8_t(' '));
    StoreNullFlagsBit(field.NullBit, true);
    return;
  }
  const bool binary = IsFoxProBinaryType(Family_, field.FieldType);
  if (!binary && field.FieldType != 'V') {
    SetTextFormatValue(value, field);
    StoreNullFlagsBit(field.NullBit, false);
    return;
  }

  const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, field.Length);
  if (bytes.Size != field.Length) return;
  std::string stored(field.Length, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(stored.data());
  bool shorter = false;
  switch (field.FieldType) {
    case 'I': {
      int64_t number = 0;
      const std::string text = FieldText(value);
      if (value.Kind() == Variant::TKind::Integer) number = value.IntegerValue();
      else if (value.Kind() == Variant::TKind::Double) number = int64_t(std::trunc(value.DoubleValue()));
      else if (!text.empty() && !ParseWholeNumber(text, number)) RefuseValue(field, text);
      if (number < INT32_MIN || number > INT32_MAX || field.Length < 4) RefuseValue(field, text);
      StoreLittleEndian(p, 4, uint64_t(uint32_t(int32_t(number))));
      break;
    }
    case 'Y': {
      const double scaled = std::round(NumberOf(value, field) * CurrencyScale);
      if (!(std::fabs(scaled) < 9.2e18) || field.Length < 8) RefuseValue(field, FieldText(value));
      StoreLittleEndian(p, 8, uint64_t(int64_t(scaled)));
      break;
    }
    case 'B':
      if (field.Length < 8) RefuseValue(field, FieldText(value));
      StoreDouble(p, NumberOf(value, field));
      break;
    case 'T': {
      if (field.Length < 8) RefuseValue(field, FieldText(value));
      const std::string text = FieldText(value);
      double dateTime = 0;
      if (value.Kind() == Variant::TKind::DateTime) dateTime = value.DoubleValue();
      else if (text.empty()) break;  // blank: zero bytes, no date-time
      else if (!TryTextToDateTime(text, dateTime)) RefuseValue(field, text);
      const TDateParts parts = DecodeDateTime(dateTime);
      const int64_t day = int64_t(EncodeDate(parts.Year, parts.Month, parts.Day)) + JulianDayOf30Dec1899;
      const int64_t ms = ((parts.Hour * 60 + parts.Minute) * 60 + parts.Second) * 1000 + parts.Millisecond;
      StoreLittleEndian(p, 4, uint64_t(day));
      StoreLittleEndian(p + 4, 4, uint64_t(ms));
      break;
    }
    case 'V': {
      const std::string text = ToFileCodePage(value.IsString() ? value.StringValue() : VariantToText(value));
      // A shorter value keeps its length in the last byte, which the field's bit marks.
      shorter = text.size() < field.Length && field.LengthBit >= 0;
      const size_t count = std::min<size_t>(text.size(), field.Length);
      std::copy_n(text.begin(), count, stored.begin());
      if (shorter) stored[field.Length - 1] = char(count);
      else std::fill(stored.begin() + std::ptrdiff_t(count), stored.end(), ' ');
      break;
    }
    default: {  // M: a new memo text, or block 0 for none
      const std::string text = value.IsString() ? value.StringValue() : VariantToText(value);
      const uint32_t present = uint32_t(LoadLittleEndian(bytes.Data, std::min<size_t>(bytes.Size, 4)));
      const uint32_t block = text.empty() ? 0 : WriteMemo(present, ToFileCodePage(text));
      StoreLittleEndian(p, unsigned(std::min<size_t>(field.Length, 4)), block);
      break;
    }
  }
  std::copy(stored.begin(), stored.end(), bytes.Data);
  StoreNullFlagsBit(field.NullBit, false);
  StoreNullFlagsBit(field.LengthBit, shorter);
}
