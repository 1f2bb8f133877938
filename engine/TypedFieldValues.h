// The values that the codecs of the FoxPro and dBase 7 binary fields take: numbers,
// whole numbers and date-times from a Variant or from its text, and the refusal of
// what is none (EConvertError before any byte of the field changes). Date-times are
// stored as a Julian day number and milliseconds after midnight.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/DBF_File.h"
#include "engine/ValueParse.h"
#include "foundation/RussianLocale.h"

inline constexpr int64_t JulianDayOf30Dec1899 = 2415019;
inline constexpr int64_t MillisecondsPerDay = 86400000;

inline std::string TypedFieldText(const Variant& value) { return TrimControl(VariantToText(value)); }

[[noreturn]] inline void RefuseFieldValue(const TDBF_Field& field, const std::string& text) {
  throw EConvertError("\"" + text + "\" is not a value of field " + field.Name);
}

// A number; a blank text is 0.
inline double TypedFieldNumber(const Variant& value, const TDBF_Field& field) {
  if (value.Kind() == Variant::TKind::Double) return value.DoubleValue();
  if (value.Kind() == Variant::TKind::Integer) return double(value.IntegerValue());
  const std::string text = TypedFieldText(value);
  double number = 0;
  if (text.empty()) return 0;
  if (!ParseLocaleNumber(text, number)) RefuseFieldValue(field, text);
  return number;
}

// A whole number of 32 bits; a blank text is 0.
inline int32_t TypedFieldInteger(const Variant& value, const TDBF_Field& field) {
  int64_t number = 0;
  const std::string text = TypedFieldText(value);
  if (value.Kind() == Variant::TKind::Integer)
    number = value.IntegerValue();
  else if (value.Kind() == Variant::TKind::Double)
    number = int64_t(std::trunc(value.DoubleValue()));
  else if (!text.empty() && !ParseWholeNumber(text, number))
    RefuseFieldValue(field, text);
  if (number < INT32_MIN || number > INT32_MAX) RefuseFieldValue(field, text);
  return int32_t(number);
}

// The Julian day and milliseconds of a date-time value or text; false for a blank
// text (no date-time).
inline bool TypedFieldDateTime(const Variant& value, const TDBF_Field& field, uint32_t& day, uint32_t& ms) {
  double dateTime = 0;
  const std::string text = TypedFieldText(value);
  if (value.Kind() == Variant::TKind::DateTime)
    dateTime = value.DoubleValue();
  else if (text.empty())
    return false;
  else if (!TryTextToDateTime(text, dateTime))
    RefuseFieldValue(field, text);
  const TDateParts parts = DecodeDateTime(dateTime);
  day = uint32_t(int64_t(EncodeDate(parts.Year, parts.Month, parts.Day)) + JulianDayOf30Dec1899);
  ms = uint32_t(((parts.Hour * 60 + parts.Minute) * 60 + parts.Second) * 1000 + parts.Millisecond);
  return true;
}

// The date-time value of a Julian day and milliseconds; false for day 0 (a blank
// field) and for milliseconds beyond a day.
inline bool DateTimeOfJulian(int64_t day, int64_t ms, double& value) {
  if (day <= 0 || ms < 0 || ms >= MillisecondsPerDay) return false;
  const double days = double(day - JulianDayOf30Dec1899);
  const double fraction = double(ms) / double(MillisecondsPerDay);
  value = days >= 0 ? days + fraction : days - fraction;
  return true;
}
