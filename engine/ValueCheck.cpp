// The check of typed values. Numbers are read and rounded as decimal digits
// (engine/TypedNumber.h) and handed on in the field's stored fixed form, which the
// codec stores as it is; messages are made here once for every caller.
#include "engine/ValueCheck.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>

#include "engine/TypedNumber.h"
#include "foundation/Cp1251Text.h"
#include "foundation/RussianLocale.h"

namespace {

// Message texts and words are UTF-8 in the source, while typed values and field names are 1251, so
// each literal passes through here before it is joined to or compared with them. "ДА" is four
// bytes in the source and two afterwards.
std::string Ru(const char* utf8) { return Utf8ToCp1251(utf8); }

std::string Quoted(const std::string& text) { return Ru("«") + text + Ru("»"); }

// A binary N without decimals counts as an integer field, just like I; with decimals it goes to
// CheckBinaryFloat.
bool IsIntegerField(const TDBF_Field& field, bool binary) {
  return binary && (field.FieldType == 'I' || (field.FieldType == 'N' && field.Decimals == 0));
}

bool IsNumberField(const TDBF_Field& field, bool binary) {
  return field.FieldType == 'N' || field.FieldType == 'F' || (binary && field.FieldType == 'I');
}

// "PRICE (N 10,2)", "NAME (C 20)", "BORN (D)": the field as the messages name it.
std::string FieldTitle(const TDBF_Field& field, bool binary) {
  std::string size;
  if (!binary && (field.FieldType == 'N' || field.FieldType == 'F' || field.FieldType == 'C')) {
    size = std::string(" ") + std::to_string(StoredWidth(field, false));
    if (field.FieldType != 'C' && field.Decimals > 0) size += std::string(",") + std::to_string(field.Decimals);
  }
  return Ru("поле ") + field.Name + " (" + std::string(1, field.FieldType) + size + ")";
}

// CutText stays empty here; CheckText alone fills it in afterwards.
TCheckedValue Refused(TValueProblem problem, std::string message) {
  TCheckedValue result;
  result.Problem = problem;
  result.Message = std::move(message);
  return result;
}

TCheckedValue Taken(Variant value) {
  TCheckedValue result;
  result.Value = std::move(value);
  return result;
}

TCheckedValue NotNumber(const TDBF_Field& field, bool binary, const std::string& typed) {
  return Refused(TValueProblem::NotNumber,
                 Quoted(typed) + Ru(" — не число. В ") + FieldTitle(field, binary) +
                     Ru(" вводится число: цифры, знак «-» и десятичный знак «,» или «.», "
                        "например 1 234,56."));
}

// range is a ready phrase from Range, without its full stop, which is added here.
TCheckedValue TooWide(const TDBF_Field& field, bool binary, const std::string& typed,
                      const std::string& range) {
  return Refused(TValueProblem::NumberTooWide,
                 Ru("Число ") + Quoted(typed) + Ru(" не помещается в ") + FieldTitle(field, binary) +
                     ": " + range + ".");
}

std::string Range(const std::string& smallest, const std::string& largest) {
  return Ru("оно вмещает числа от ") + smallest + Ru(" до ") + largest;
}

// "9…9,9…9" with whole (at least 1) and decimals digits (decimals 0: no decimal sign).
std::string Nines(size_t whole, uint8_t decimals) {
  std::string text(whole, '9');
  if (decimals > 0) text += std::string(",") + std::string(decimals, '9');
  return text;
}

// A text-format number field holds [-]whole[.fraction] right-aligned in its width.
TCheckedValue CheckStoredNumber(const TDBF_Field& field, const std::string& typed,
                                TTypedNumber number) {
  // The width is tested on the rounded text, as rounding can change its length. In N 4,1 the typed
  // 99,94 becomes "99.9" and fits, while 99,96 becomes "100.0", five characters, and is refused.
  const uint8_t decimals = field.Decimals;
  RoundToDecimals(number, decimals);
  const std::string fixed = FixedText(number, '.');
  if (fixed.size() <= field.Length) return Taken(Variant(fixed));
  // Room for whole digits: the width less the decimals and their sign.
  const int room = int(field.Length) - (decimals > 0 ? int(decimals) + 1 : 0);
  // FixedText writes at least one whole digit, so without room for it no number fits and there is
  // no range to name. N 2,2 gives 2 - 3 = -1, which is why room is a signed int.
  if (room < 1)
    return Refused(TValueProblem::NumberTooWide,
                   Ru("Число ") + Quoted(typed) + Ru(" не помещается в ") + FieldTitle(field, false) +
                       Ru(": в его ширине нет места для цифр целой части."));
  const std::string largest = Nines(size_t(room), decimals);
  // The minus takes one of the whole part's places. N 10,2 has room 7: from -999999,99 to
  // 9999999,99. N 4,2 has room 1, so no negative number fits and the range starts at 0.
  const std::string smallest = room > 1 ? std::string("-") + Nines(size_t(room - 1), decimals) : "0";
  return TooWide(field, false, typed, Range(smallest, largest));
}

// Binary integers keep the low bytes of the number and read them back unsigned
// below 8 bytes: only 0 .. 2^(8n) - 1 reads back as typed there.
TCheckedValue CheckBinaryInteger(const TDBF_Field& field, const std::string& typed,
                                 TTypedNumber number) {
  // Rounding comes first, so -0,4 becomes a plain 0, no longer negative, and fits a field below 8
  // bytes; 2,5 becomes 3.
  RoundToDecimals(number, 0);
  const unsigned size = field.BinarySize;
  const std::string smallest = size >= 8 ? "-9223372036854775808" : "0";
  // Size 2 gives 2^16 - 1 = 65535. Sizes from 8 up take the literal, since shifting a 64-bit value
  // by 64 is undefined.
  const std::string largest =
      size >= 8 ? "9223372036854775807" : std::to_string((uint64_t(1) << (8 * size)) - 1);
  const std::string text = FixedText(number, '.');
  // Compares digit strings of any length without converting them, so a huge number cannot
  // overflow. Neither side has leading zeros: the longer one is larger, and at equal length text
  // order is number order ("70000" exceeds "65535"). A whole part of 0 is an empty string and
  // never exceeds.
  const auto exceeds = [](const std::string& digits, const std::string& bound) {
    return digits.size() != bound.size() ? digits.size() > bound.size() : digits > bound;
  };
  // The negative bound is compared without its minus, as Whole holds digits only.
  const bool fits = number.Negative ? size >= 8 && !exceeds(number.Whole, smallest.substr(1))
                                    : !exceeds(number.Whole, largest);
  if (!fits) return TooWide(field, true, typed, Range(smallest, largest));
  int64_t value = 0;
  // The result needs no test: the range check above has already ensured that the digits fit
  // int64_t.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return Taken(Variant(value));
}

// Binary floating point: rounded to the field's decimals, within the stored format's
// range; handed on with "," (the codec reads the locale's sign only).
TCheckedValue CheckBinaryFloat(const TDBF_Field& field, const std::string& typed,
                               TTypedNumber number) {
  // With 0 decimals set, the typed fraction is kept as it is instead of being rounded away.
  if (field.Decimals > 0) RoundToDecimals(number, field.Decimals);
  const std::string text = FixedText(number, '.');
  double value = 0;
  // from_chars reads "." whatever the locale, hence the separate text with "." here. The double
  // serves only the range test; the decimal digits themselves are handed on below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const double limit = field.BinarySize == 4 ? double(FLT_MAX) : field.BinarySize == 6 ? 1.7e38 : DBL_MAX;
  if (error != std::errc() || end != text.data() + text.size() || !(std::fabs(value) <= limit)) {
    const std::string bound = field.BinarySize == 4 ? "3,4E38" : field.BinarySize == 6 ? "1,7E38" : "1,7E308";
    return TooWide(field, true, typed, Range(std::string("-") + bound, bound));
  }
  return Taken(Variant(FixedText(number, DecimalSeparator)));
}

// The separator and group blanks are gone after the reading: "1 234,565" for a text-format N 10,2
// becomes Whole 1234 and Fraction 565, and is taken as "1234.57".
TCheckedValue CheckNumber(const TDBF_Field& field, bool binary, const std::string& typed) {
  TTypedNumber number;
  if (!ReadTypedNumber(typed, number)) return NotNumber(field, binary, typed);
  if (!binary) return CheckStoredNumber(field, typed, number);
  if (IsIntegerField(field, binary)) return CheckBinaryInteger(field, typed, number);
  return CheckBinaryFloat(field, typed, number);
}

TCheckedValue CheckLogical(const TDBF_Field& field, bool binary, const std::string& typed) {
  // Upper case lets "да" match "ДА". The whole word must match, so "yes" is refused although "y"
  // is taken.
  const std::string word = AnsiUpperCase(TrimControl(typed));
  for (const char* yes : {"T", "Y", "1", "Д", "ДА"})
    if (word == Ru(yes)) return Taken(Variant(true));
  for (const char* no : {"F", "N", "0", "Н", "НЕТ"})
    if (word == Ru(no)) return Taken(Variant(false));
  return Refused(TValueProblem::NotLogical,
                 Quoted(typed) + Ru(" — не логическое значение. В ") + FieldTitle(field, binary) +
                     Ru(" вводится Д или Н, да или нет, T или F, Y или N, 1 или 0; пустое значение "
                        "тоже допустимо."));
}

// The stored form of the text format: eight digits YYYYMMDD of a date that exists.
bool ReadStoredDate(const std::string& text, double& value) {
  // Length and digits are tested first, so the substr and stoi calls below cannot throw.
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)),
            day = std::stoi(text.substr(6, 2));
  if (!IsValidDate(year, month, day)) return false;
  value = EncodeDate(year, month, day);
  return true;
}

TCheckedValue CheckDateTime(const TDBF_Field& field, bool binary, const std::string& typed) {
  const std::string text = TrimControl(typed);
  // The signs in the text tell its parts: ":" means a time, "." a date. A T field refuses any text
  // with ".", a d field requires one, and a D field refuses the dd.mm.yyyy form once a time
  // follows it.
  const bool hasTime = text.find(':') != std::string::npos;
  const bool hasDate = text.find('.') != std::string::npos;
  double value = 0;
  const char* form = "дд.мм.гггг";
  bool read = false;
  switch (field.FieldType) {
    case 'T':
      form = "чч:мм:сс";
      read = !hasDate && TryTextToDateTime(text, value);
      break;
    case 'd':
      form = "дд.мм.гггг чч:мм:сс";
      read = hasDate && TryTextToDateTime(text, value);
      break;
    default:
      // The stored form, such as 20240305, is tried second and for the text format only.
      read = (!hasTime && TryTextToDateTime(text, value)) || (!binary && ReadStoredDate(text, value));
      break;
  }
  if (read) return Taken(Variant::FromDateTime(value));
  const char* what = field.FieldType == 'T' ? " — не время. В " : " — не дата. В ";
  return Refused(TValueProblem::NotDate, Quoted(typed) + Ru(what) + FieldTitle(field, binary) +
                                             Ru(" вводится значение в формате ") + Ru(form) + ".");
}

// Text fields: the text format stores Length characters; binary C its BinarySize and
// P its Length (at most 255), both of the text without blanks at its ends.
TCheckedValue CheckText(const TDBF_Field& field, bool binary, const std::string& typed) {
  // In the text format leading blanks are kept and count towards the width; the trailing ones were
  // already removed by CheckFieldValue.
  const std::string text = binary ? TrimControl(typed) : typed;
  size_t width = StoredWidth(field, false);
  if (binary) width = field.FieldType == 'C' ? field.BinarySize : std::min<size_t>(field.Length, 255);
  if (text.size() <= width) return Taken(Variant(text));
  TCheckedValue result = Refused(
      TValueProblem::TextTooLong,
      Ru("Текст длиной ") + std::to_string(text.size()) + Ru(" симв. не помещается в ") +
          FieldTitle(field, binary) + Ru(": оно вмещает не более ") + std::to_string(width) +
          Ru(" симв."));
  // The beginning that does fit goes along with the refusal, for the caller to offer or use.
  result.CutText = text.substr(0, width);
  return result;
}

}  // namespace

// The order of the tests matters. FoxPro and dBase 7 types come first, because their letters could
// otherwise match the rules below; their text is handed on for the codec to convert or refuse. M
// and V keep the text untrimmed.
TCheckedValue CheckFieldValue(const TDBF_Field& field, bool binaryFormat, const std::string& text,
                              TTableFamily family) {
  const std::string typed = TrimControlRight(text);
  const char type = field.FieldType;
  if (IsFoxProBinaryType(family, type) || IsDbase7BinaryType(family, type) || (IsFoxProFamily(family) && type == 'V'))
    return Taken(Variant(type == 'M' || type == 'V' ? text : typed));
  if (type == 'M' || type == 'B') return Taken(Variant(text));
  // A blank empties a field of any remaining type. It must be caught before the number check, as
  // ReadTypedNumber refuses an empty text.
  if (TrimControl(typed).empty()) return Taken(Variant(std::string()));
  if (IsNumberField(field, binaryFormat)) return CheckNumber(field, binaryFormat, typed);
  if (type == 'L') return CheckLogical(field, binaryFormat, typed);
  // T and d are date-times only in the binary format; in the text format they end in CheckText.
  if (type == 'D' || (binaryFormat && (type == 'T' || type == 'd')))
    return CheckDateTime(field, binaryFormat, typed);
  if (binaryFormat && type != 'C' && type != 'P') return Taken(Variant(typed));
  return CheckText(field, binaryFormat, typed);
}
