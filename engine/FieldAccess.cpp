// Field lookup by name or index, with the LastName/LastIndex shortcut, and the
// get/set entry points of the field value codec.
#include "engine/DBF_File.h"
#include "foundation/RussianLocale.h"

namespace {

// Upper case of a 1251 name into target, reusing its storage (names are short).
void UpperInto(std::string& target, const std::string& name) {
  target.resize(name.size());
  for (size_t i = 0; i < name.size(); ++i)
    target[i] = char(AnsiUpperChar(static_cast<unsigned char>(name[i])));
}

// A string id names a field; any other id is an index (numbers truncated; an index
// that is not a byte finds no field).
bool IndexOf(const Variant& id, uint8_t& index) {
  // Callers have already taken string ids out, so this conversion sees only other variants; one
  // that cannot become an integer counts as no field.
  int64_t number = 0;
  try {
    number = id.AsInteger();
  } catch (const EConvertError&) {
    return false;
  }
  // The range is tested before narrowing: 256 cast to a byte would become 0 and reach the first
  // field.
  if (number < 0 || number > 255) return false;
  index = uint8_t(number);
  return true;
}

}  // namespace

// Compares upper-cased names, trying the last field used before a scan from the front; -1 when
// none matches. With duplicate names the scan finds the first, but after access by index to a
// later one the shortcut returns that one.
int TDBF_Data::FindField(const std::string& name) {
  // Access by index leaves only the index behind; its name is upper-cased here, once a lookup by
  // name needs it.
  if (LastNamePending_) {
    LastNamePending_ = false;
    if (LastIndex_ < Fields_.Count)
      UpperInto(LastName_, Fields_.Items[LastIndex_].Name);
    else
      LastName_.clear();
  }
  std::string upper;
  UpperInto(upper, name);
  if (!LastName_.empty() && LastName_ == upper && LastIndex_ < Fields_.Count) return LastIndex_;
  std::string candidate;
  for (size_t i = 0; i < Fields_.Items.size() && i < Fields_.Count; ++i) {
    UpperInto(candidate, Fields_.Items[i].Name);
    if (candidate == upper) {
      LastName_.swap(upper);
      LastIndex_ = uint8_t(i);
      return int(i);
    }
  }
  return -1;
}

void TDBF_Data::GetFieldByName(const std::string& name, Variant& result) {
  result.AssignEmptyString();
  if (Buffer_.empty()) return;
  const int index = FindField(name);
  if (index >= 0) GetFieldValue(Fields_.Items[size_t(index)], result);
}

void TDBF_Data::SetFieldByName(const std::string& name, const Variant& value) {
  if (!Writable_ || Buffer_.empty()) return;
  const int index = FindField(name);
  if (index >= 0) SetFieldValue(value, Fields_.Items[size_t(index)]);
}

// The result is emptied first because the binary codec returns without touching it when a field
// has no value.
void TDBF_Data::GetFieldByIndex(uint8_t i, Variant& result) {
  result.AssignEmptyString();
  if (Buffer_.empty() || i >= Fields_.Count) return;
  const TDBF_Field& field = Fields_.Items[i];
  LastIndex_ = i;
  // Without this mark the old name would pair with the new index: after "CODE" at 0 and an access
  // to index 3, looking up "CODE" would return 3.
  LastNamePending_ = true;
  GetFieldValue(field, result);
}

void TDBF_Data::SetFieldByIndex(uint8_t i, const Variant& value) {
  if (!Writable_ || Buffer_.empty() || i >= Fields_.Count) return;
  const TDBF_Field& field = Fields_.Items[i];
  LastIndex_ = i;
  LastNamePending_ = true;
  SetFieldValue(value, field);
}

void TDBF_Data::GetField(const Variant& id, Variant& result) {
  if (id.IsString()) return GetFieldByName(id.StringValue(), result);
  uint8_t index = 0;
  if (IndexOf(id, index)) return GetFieldByIndex(index, result);
  result.AssignEmptyString();
}

// The string "3" is looked up as a field name, while the number 3 selects the fourth field. Ids
// that match no field change nothing and raise no error.
void TDBF_Data::SetField(const Variant& id, const Variant& value) {
  if (id.IsString()) return SetFieldByName(id.StringValue(), value);
  uint8_t index = 0;
  if (IndexOf(id, index)) SetFieldByIndex(index, value);
}

void TDBF_Data::GetFieldValue(const TDBF_Field& field, Variant& result) {
  if (IsFoxProFamily(Family_))
    GetFoxProValue(field, result);
  else if (Family_ == TTableFamily::DBase7)
    GetDbase7Value(field, result);
  else if (BinaryFormat_)
    GetBinaryFormatValue(field, result);
  else
    GetTextFormatValue(field, result);
}

// Must choose codecs in the same order as GetFieldValue, or a value would be stored in a layout
// the reader does not expect. An EConvertError from a codec passes through to the caller.
void TDBF_Data::SetFieldValue(const Variant& value, const TDBF_Field& field) {
  if (IsFoxProFamily(Family_))
    SetFoxProValue(value, field);
  else if (Family_ == TTableFamily::DBase7)
    SetDbase7Value(value, field);
  else if (BinaryFormat_)
    SetBinaryFormatValue(value, field);
  else
    SetTextFormatValue(value, field);
}
