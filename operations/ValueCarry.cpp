// The checked store of a carried-over value: the value checker decides, through a
// field of a kind it checks for the FoxPro and dBase 7 binary types, and every value
// that does not go over whole is noted for the preview.
#include "operations/ValueCarry.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/TypedNumber.h"
#include "engine/ValueCheck.h"
#include "foundation/RussianLocale.h"

void TLossPreview::Note(TValueLoss loss) {
  ++Count;
  if (First.size() < FirstLossesShown) First.push_back(std::move(loss));
}

namespace {

bool IsFoxInteger(const TDBF_Field& field, TTableFamily family) {
  return (family == TTableFamily::VisualFoxPro && field.FieldType == 'I') ||
         (family == TTableFamily::DBase7 && (field.FieldType == 'I' || field.FieldType == '+'));
}

bool IsFoxDouble(const TDBF_Field& field, TTableFamily family) {
  return (family == TTableFamily::VisualFoxPro && field.FieldType == 'B') || (family == TTableFamily::DBase7 && field.FieldType == 'O');
}

// The decimals a number of the field keeps, or -1 where the field holds no rounded
// number (texts, dates, doubles of any size).
int KeptDecimals(const TDBF_Field& field, bool binary, TTableFamily family) {
  const char type = field.FieldType;
  if (IsFoxInteger(field, family) || (binary && type == 'I')) return 0;
  if (family == TTableFamily::VisualFoxPro && type == 'Y') return 4;
  if (type == 'N' || type == 'F') return field.Decimals;
  return -1;
}

// The FoxPro and dBase 7 binary integers are signed 32 bits, which the program's
// binary I (unsigned below 8 bytes) is not: they are read as 8-byte integers and
// held to that range.
TCheckedValue CheckInteger32(const TDBF_Field& field, const std::string& text) {
  TDBF_Field proxy = field;
  proxy.FieldType = 'I';
  proxy.BinarySize = 8;
  TCheckedValue checked = CheckFieldValue(proxy, true, text);
  if (checked.Problem == TValueProblem::None && checked.Value.Kind() == Variant::TKind::Integer &&
      (checked.Value.IntegerValue() < INT32_MIN || checked.Value.IntegerValue() > INT32_MAX)) {
    checked.Problem = TValueProblem::NumberTooWide;
    checked.Value = Variant();
  }
  return checked;
}

// Currency is stored as a signed 64-bit count of ten-thousandths, which its codec
// holds below 9.2E18 (about 922 337 203 685 477 whole).
bool FitsCurrency(const TTypedNumber& number) {
  const std::string text = FixedText(number, '.');
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return std::fabs(std::round(value * 10000.0)) < 9.2e18;
}

// The value checker's reading of text for the field. The binary values of the
// FoxPro and dBase 7 families are checked as integers of 32 bits, as the program's
// binary format checks date-times, as numbers of 4 decimals (currency) or of any
// size (doubles), and varchar as a character field of its length. Their numbers go
// on as texts with the locale's decimal sign, the only one their codecs read.
TCheckedValue CheckCarriedText(const TDBF_Field& to, bool binary, TTableFamily family, const std::string& text) {
  const bool fox = family == TTableFamily::VisualFoxPro;
  const bool dbase7 = family == TTableFamily::DBase7;
  TDBF_Field proxy = to;
  if (IsFoxInteger(to, family)) return CheckInteger32(to, text);
  if ((fox && to.FieldType == 'T') || (dbase7 && to.FieldType == '@')) {
    proxy.FieldType = 'd';
    proxy.BinarySize = 8;
    return CheckFieldValue(proxy, true, text);
  }
  if ((fox && to.FieldType == 'Y') || IsFoxDouble(to, family)) {
    TCheckedValue checked;
    const std::string typed = TrimControl(text);
    TTypedNumber number;
    if (typed.empty()) {
      checked.Value = Variant(std::string());
    } else if (!ReadTypedNumber(typed, number)) {
      checked.Problem = TValueProblem::NotNumber;
    } else {
      if (to.FieldType == 'Y') RoundToDecimals(number, 4);
      if (to.FieldType == 'Y' && !FitsCurrency(number)) checked.Problem = TValueProblem::NumberTooWide;
      else checked.Value = Variant(FixedText(number, DecimalSeparator));
    }
    return checked;
  }
  if (IsFoxProFamily(family) && to.FieldType == 'V') {
    proxy.FieldType = 'C';
    return CheckFieldValue(proxy, false, text);
  }
  return CheckFieldValue(to, binary, text, family);
}

// The number without the zeros that end its fraction, for comparing values.
std::string NumberKey(TTypedNumber number) {
  while (!number.Fraction.empty() && number.Fraction.back() == '0') number.Fraction.pop_back();
  return FixedText(number, '.');
}

// At most decimals digits after the decimal sign and no exponent: nothing to round.
bool FitsDecimals(const std::string& text, int decimals) {
  const size_t sign = text.find_first_of(".,eE");
  if (sign == std::string::npos) return true;
  if (text[sign] == 'e' || text[sign] == 'E' || text.find_first_of("eE", sign) != std::string::npos) return false;
  const size_t last = text.find_last_not_of(' ');
  return last - sign <= size_t(decimals);
}

// Fewer decimals round a number: a value that changes so is cut.
void NoteRounding(const std::string& text, const std::string& old, const TDBF_Field& to, int decimals,
                  uint32_t record, TLossPreview& losses) {
  if (FitsDecimals(text, decimals)) return;
  TTypedNumber number;
  if (!ReadTypedNumber(text, number)) return;
  TTypedNumber rounded = number;
  RoundToDecimals(rounded, uint8_t(decimals));
  if (NumberKey(rounded) != NumberKey(number)) losses.Note({record, to.Name, old, FixedText(rounded, ','), true});
}

}  // namespace

void StoreCheckedText(const std::string& text, const TDBF_Field& to, bool binary, TTableFamily family,
                      uint32_t record, TLossPreview& losses, TDBF_Data* target, const std::string* shown) {
  const std::string& old = shown != nullptr ? *shown : text;
  const TCheckedValue checked = CheckCarriedText(to, binary, family, text);
  switch (checked.Problem) {
    case TValueProblem::None: {
      // A blank stays as the new record has it: the binary format's codec stores
      // an empty value of some types as a value (a date-time of day 0).
      if (target != nullptr && !text.empty()) {
        try {
          target->SetFieldValue(checked.Value, to);
        } catch (const EConvertError&) {
          // The codec refuses it after all (a field narrower than its type on a
          // damaged descriptor): the field stays as it was, blank.
          losses.Note({record, to.Name, old, std::string(), false});
          return;
        }
      }
      const int decimals = KeptDecimals(to, binary, family);
      if (decimals >= 0) NoteRounding(text, old, to, decimals, record, losses);
      return;
    }
    case TValueProblem::TextTooLong:
      losses.Note({record, to.Name, old, checked.CutText, true});
      if (target != nullptr) target->SetFieldValue(Variant(checked.CutText), to);
      return;
    default:
      losses.Note({record, to.Name, old, std::string(), false});
      return;
  }
}
