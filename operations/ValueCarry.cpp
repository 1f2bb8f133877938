// The checked store of a carried-over value: the value checker decides, and every
// value that does not go over whole is noted for the preview.
#include "operations/ValueCarry.h"

#include "engine/TypedNumber.h"
#include "engine/ValueCheck.h"

void TLossPreview::Note(TValueLoss loss) {
  ++Count;
  if (First.size() < FirstLossesShown) First.push_back(std::move(loss));
}

namespace {

bool IsNumberType(char type) { return type == 'N' || type == 'F' || type == 'I'; }

// The number without the zeros that end its fraction, for comparing values.
std::string NumberKey(TTypedNumber number) {
  while (!number.Fraction.empty() && number.Fraction.back() == '0') number.Fraction.pop_back();
  return FixedText(number, '.');
}

// At most decimals digits after the decimal sign and no exponent: nothing to round.
bool FitsDecimals(const std::string& text, uint8_t decimals) {
  const size_t sign = text.find_first_of(".,eE");
  if (sign == std::string::npos) return true;
  if (text[sign] == 'e' || text[sign] == 'E' || text.find_first_of("eE", sign) != std::string::npos) return false;
  const size_t last = text.find_last_not_of(' ');
  return last - sign <= decimals;
}

// Fewer decimals round a number: a value that changes so is cut.
void NoteRounding(const std::string& text, const std::string& old, const TDBF_Field& to, uint32_t record,
                  TLossPreview& losses) {
  const uint8_t decimals = to.FieldType == 'I' ? 0 : to.Decimals;
  if (FitsDecimals(text, decimals)) return;
  TTypedNumber number;
  if (!ReadTypedNumber(text, number)) return;
  TTypedNumber rounded = number;
  RoundToDecimals(rounded, decimals);
  if (NumberKey(rounded) != NumberKey(number)) losses.Note({record, to.Name, old, FixedText(rounded, ','), true});
}

}  // namespace

void StoreCheckedText(const std::string& text, const TDBF_Field& to, bool binary, TTableFamily family,
                      uint32_t record, TLossPreview& losses, TDBF_Data* target, const std::string* shown) {
  const std::string& old = shown != nullptr ? *shown : text;
  const TCheckedValue checked = CheckFieldValue(to, binary, text, family);
  switch (checked.Problem) {
    case TValueProblem::None:
      if (IsNumberType(to.FieldType)) NoteRounding(text, old, to, record, losses);
      // A blank stays as the new record has it: the binary format's codec stores
      // an empty value of some types as a value (a date-time of day 0).
      if (target != nullptr && !text.empty()) target->SetFieldValue(checked.Value, to);
      return;
    case TValueProblem::TextTooLong:
      losses.Note({record, to.Name, old, checked.CutText, true});
      if (target != nullptr) target->SetFieldValue(Variant(checked.CutText), to);
      return;
    default:
      losses.Note({record, to.Name, old, std::string(), false});
      return;
  }
}
