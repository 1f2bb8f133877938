// Variant: the value that crosses the engine's interface, and its text form.
#include <charconv>
#include <cmath>

#include "engine/DBF_File.h"
#include "engine/FastNumberText.h"
#include "engine/ValueParse.h"
#include "foundation/RussianLocale.h"

namespace {

// Fills from the last place backwards, so leading zeros appear by themselves and digits beyond
// count are dropped: 7 in two places gives "07", 12345 in four gives "2345". value must not be
// negative, as its remainders would give characters below '0'. No terminating zero is written.
void PutDigits(char* at, int value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = char('0' + value % 10);
}

}  // namespace

// Writes exactly 10 characters from at on and no terminating zero, so the caller provides the room
// and keeps track of the length.
void PutDateText(char* at, int year, int month, int day) {
  PutDigits(at, day, 2);
  at[2] = '.';
  PutDigits(at + 3, month, 2);
  at[5] = '.';
  PutDigits(at + 6, year, 4);
}

// DateTimeToText's dd.mm.yyyy[ hh:mm:ss], written into one buffer: the table window
// turns every date of a table into text.
void DateTimeText(double value, std::string& out) {
  const TDateParts p = DecodeDateTime(value);
  char text[19] = {'0', '0', '.', '0', '0', '.', '0', '0', '0', '0',
                   ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
  PutDateText(text, p.Year, p.Month, p.Day);
  // Midnight is shown as a bare date. Milliseconds are not looked at, so a value less than a
  // second past midnight also loses its time part.
  if (p.Hour == 0 && p.Minute == 0 && p.Second == 0) {
    out.assign(text, 10);
    return;
  }
  PutDigits(text + 11, p.Hour, 2);
  PutDigits(text + 14, p.Minute, 2);
  PutDigits(text + 17, p.Second, 2);
  out.assign(text, 19);
}

std::string DateTimeText(double value) {
  std::string text;
  DateTimeText(value, text);
  return text;
}

Variant::Variant(const std::string& text) : kind_(TKind::String), text_(text) {}
// Without this overload a string literal would choose the bool constructor, because pointer to
// bool is a built-in conversion and ranks before the one to std::string.
Variant::Variant(const char* text) : kind_(TKind::String), text_(text) {}
Variant::Variant(bool value) : kind_(TKind::Boolean), integer_(value ? 1 : 0) {}
Variant::Variant(int value) : kind_(TKind::Integer), integer_(value) {}
Variant::Variant(int64_t value) : kind_(TKind::Integer), integer_(value) {}
Variant::Variant(uint32_t value) : kind_(TKind::Integer), integer_(value) {}
Variant::Variant(double value) : kind_(TKind::Double), number_(value) {}

// A date is held as a double too, so the double constructor would mark it as a plain number; only
// the kind tells the two apart.
Variant Variant::FromDateTime(double value) {
  Variant result;
  result.AssignDateTime(value);
  return result;
}

void Variant::AssignString(const char* data, size_t size) {
  kind_ = TKind::String;
  text_.assign(data, size);
}

// The caller must fill all size bytes: after the resize the front may still hold characters of an
// earlier text. The pointer holds only until text_ is next changed.
char* Variant::AssignStringSpace(size_t size) {
  kind_ = TKind::String;
  text_.resize(size);
  return text_.data();
}

// Like the other numeric assignments, this leaves text_ and number_ with their old contents. kind_
// alone says which member counts, so it must be checked before one is read.
void Variant::AssignInteger(int64_t value) {
  kind_ = TKind::Integer;
  integer_ = value;
}

void Variant::AssignDouble(double value) {
  kind_ = TKind::Double;
  number_ = value;
}

void Variant::AssignDateTime(double value) {
  kind_ = TKind::DateTime;
  number_ = value;
}

void Variant::AssignBoolean(bool value) {
  kind_ = TKind::Boolean;
  integer_ = value ? 1 : 0;
}

bool Variant::AsBoolean() const {
  switch (kind_) {
    case TKind::Empty: return false;
    case TKind::Boolean:
    case TKind::Integer: return integer_ != 0;
    case TKind::Double:
    case TKind::DateTime: return number_ != 0;
    case TKind::String: break;
  }
  // Text is tried as a word in any letter case first, then as a number with a decimal comma:
  // "TRUE" and "0,5" give true, "0" gives false, and "yes" raises EConvertError.
  const std::string trimmed = TrimControl(text_);
  const std::string lower = AnsiLowerCase(trimmed);
  if (lower == "true") return true;
  if (lower == "false") return false;
  double number = 0;
  if (ParseLocaleNumber(trimmed, number)) return number != 0;
  throw EConvertError("Could not convert \"" + text_ + "\" into a logical value");
}

int64_t Variant::AsInteger() const {
  switch (kind_) {
    case TKind::Empty: return 0;
    // True becomes -1 here although it is stored as 1, so AsInteger and the stored integer differ
    // for booleans.
    case TKind::Boolean: return integer_ != 0 ? -1 : 0;
    case TKind::Integer: return integer_;
    // The conversion cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The range is tested first
    // because converting NaN, an infinity or a too large double to an integer is undefined in C++.
    case TKind::Double:
    case TKind::DateTime:
      // 2^63 as a double: the first magnitude that no longer fits.
      if (std::isfinite(number_) && std::fabs(number_) < 9223372036854775808.0)
        return int64_t(number_);
      throw EConvertError("The number " + FloatToText(number_) + " does not fit a whole number");
    case TKind::String: break;
  }
  int64_t value = 0;
  // Text is held to a stricter rule than a Double: "2,9" is refused here, not cut to 2.
  if (ParseWholeNumber(TrimControl(text_), value)) return value;
  throw EConvertError("\"" + text_ + "\" is not a whole number");
}

// Kinds are never converted for the comparison: Integer 1 equals neither Double 1.0 nor Boolean
// true. Strings compare byte by byte, letter case included, and a NaN is unequal even to itself.
bool Variant::operator==(const Variant& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case TKind::Empty: return true;
    case TKind::String: return text_ == other.text_;
    case TKind::Integer:
    case TKind::Boolean: return integer_ == other.integer_;
    case TKind::Double:
    case TKind::DateTime: return number_ == other.number_;
  }
  return false;
}

void VariantToText(const Variant& v, std::string& text) {
  switch (v.Kind()) {
    case Variant::TKind::Empty: text.clear(); return;
    case Variant::TKind::String: text = v.StringValue(); return;
    case Variant::TKind::Integer: {
      // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out
      // of room and its error code needs no test.
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, v.IntegerValue()).ptr;
      text.assign(digits, end);
      return;
    }
    case Variant::TKind::Double:
      // When the fast writer declines a value, FloatToText replaces the whole of text, so nothing
      // left in it by the first attempt can remain.
      if (!FastDoubleToText(v.DoubleValue(), text)) text = FloatToText(v.DoubleValue());
      return;
    case Variant::TKind::DateTime: DateTimeText(v.DoubleValue(), text); return;
    case Variant::TKind::Boolean: text = v.BooleanValue() ? "True" : "False"; return;
  }
}

std::string VariantToText(const Variant& v) {
  std::string text;
  VariantToText(v, text);
  return text;
}
