// The field value codec of dBase 7 tables: I and + (32-bit integers), O (doubles),
// @ (time stamps) stored as ordered big-endian bytes; B and G memos shown as the size
// of their data; every other field through the text-format codec, as stored so.
#include <algorithm>

#include "engine/BinaryDataText.h"
#include "engine/DBF_File.h"
#include "engine/Dbase7Numbers.h"
#include "engine/FieldBytes.h"
#include "engine/TypedFieldValues.h"

namespace {

bool IsBinaryMemo(char type) { return type == 'B' || type == 'G'; }

}  // namespace

void TDBF_Data::GetDbase7Value(const TDBF_Field& field, Variant& result) {
  if (!IsDbase7BinaryType(Family_, field.FieldType) && !IsBinaryMemo(field.FieldType))
    return GetTextFormatValue(field, result);
  const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, field.Length);
  const uint8_t* p = bytes.Data;
  result.AssignEmptyString();
  if (bytes.Size != field.Length || bytes.Size == 0) return;
  switch (field.FieldType) {
    case 'I':
    case '+':
      if (bytes.Size >= 4) result.AssignInteger(LoadDbase7Integer(p));
      break;
    case 'O':
      if (bytes.Size >= 8) result.AssignDouble(LoadDbase7Double(p));
      break;
    case '@': {
      double value = 0;
      if (bytes.Size >= 8 && DateTimeOfJulian(LoadBigEndian32(p), LoadBigEndian32(p + 4), value))
        result.AssignDateTime(value);
      break;
    }
    default: {  // B, G: a block number as text, binary data in the memo file
      const uint32_t block = MemoBlockOf(field);
      if (block == 0) return;
      if (!MemoFile_->IsOpen()) {
        result = Variant(std::to_string(block));
        return;
      }
      const std::string memo = ReadMemo(block);
      if (!memo.empty()) result = Variant(BinaryDataText(memo.size()));
      return;
    }
  }
  if (RawText && !result.IsEmpty() && !result.IsString()) result = Variant(VariantToText(result));
}

void TDBF_Data::SetDbase7Value(const Variant& value, const TDBF_Field& field) {
  if (IsBinaryMemo(field.FieldType))
    throw EConvertError("Field " + field.Name + " holds binary data, which is not edited as text");
  if (!IsDbase7BinaryType(Family_, field.FieldType)) return SetTextFormatValue(value, field);
  const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, field.Length);
  if (bytes.Size != field.Length) return;
  std::string stored(field.Length, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(stored.data());
  switch (field.FieldType) {
    case 'I':
    case '+': {
      const int32_t number = TypedFieldInteger(value, field);
      if (field.Length < 4) RefuseFieldValue(field, TypedFieldText(value));
      StoreDbase7Integer(p, number);
      break;
    }
    case 'O':
      if (field.Length < 8) RefuseFieldValue(field, TypedFieldText(value));
      StoreDbase7Double(p, TypedFieldNumber(value, field));
      break;
    default: {  // @
      if (field.Length < 8) RefuseFieldValue(field, TypedFieldText(value));
      uint32_t day = 0, ms = 0;
      if (!TypedFieldDateTime(value, field, day, ms)) break;  // blank: zero bytes
      StoreBigEndian32(p, day);
      StoreBigEndian32(p + 4, ms);
      break;
    }
  }
  std::copy(stored.begin(), stored.end(), bytes.Data);
}
