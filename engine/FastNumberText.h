// Fast paths of the number and date text conversions for the shapes that fill table fields
// ("  -12.50", 12.5). Each gives exactly the result of the general helper
// (TextToFloat, FloatToText) or declines, and the caller then uses the helper.
#pragma once

#include <cstddef>
#include <string>

// [blanks][+|-]digits[(.|,)digits][blanks] with at most 19 digits, or blanks only
// (0): the value TextToFloat gives, rounded to double. False for any other text.
bool FastDecimalToDouble(const char* text, size_t size, double& value);

// The FloatToText text of a value that is a decimal of at most 15 significant
// digits in fixed notation (10^-5 <= |value| < 10^15). False for other values.
bool FastDoubleToText(double value, std::string& text);

// DateTimeToText of a date-time value (dd.mm.yyyy, then " hh:mm:ss" unless the time
// is midnight), without temporary strings. Throws EConvertError as DecodeDateTime.
std::string DateTimeText(double value);
void DateTimeText(double value, std::string& text);
// The date part of that text, dd.mm.yyyy, into the 10 characters at at.
void PutDateText(char* at, int year, int month, int day);
