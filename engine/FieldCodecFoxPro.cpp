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
#include "engine/TypedFieldValues.h"
#include "engine/ValueParse.h"
#include "foundation/RussianLocale.h"

namespace {

constexpr double CurrencyScale = 10000.0;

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
      double value = 0;
      // Day 0 (the zero bytes of a blank field) has no date-time.
      if (size >= 8 && DateTimeOfJulian(int32_t(uint32_t(LoadLittleEndian(p, 4))),
                                        int32_t(uint32_t(LoadLittleEndian(p + 4, 4))), value))
        result.AssignDateTime(value);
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
      // Memo fields: a 4-byte block number in Visual FoxPro, decimal text in FoxPro 2,
      // read as the packs and the structure change read it.
      const uint32_t block = MemoBlockOf(field);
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
      const int32_t number = TypedFieldInteger(value, field);
      if (field.Length < 4) RefuseFieldValue(field, TypedFieldText(value));
      StoreLittleEndian(p, 4, uint64_t(uint32_t(number)));
      break;
    }
    case 'Y': {
      const double scaled = std::round(TypedFieldNumber(value, field) * CurrencyScale);
      if (!(std::fabs(scaled) < 9.2e18) || field.Length < 8) RefuseFieldValue(field, TypedFieldText(value));
      StoreLittleEndian(p, 8, uint64_t(int64_t(scaled)));
      break;
    }
    case 'B':
      if (field.Length < 8) RefuseFieldValue(field, TypedFieldText(value));
      StoreDouble(p, TypedFieldNumber(value, field));
      break;
    case 'T': {
      if (field.Length < 8) RefuseFieldValue(field, TypedFieldText(value));
      uint32_t day = 0, ms = 0;
      if (!TypedFieldDateTime(value, field, day, ms)) break;  // blank: zero bytes, no date-time
      StoreLittleEndian(p, 4, day);
      StoreLittleEndian(p + 4, 4, ms);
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
