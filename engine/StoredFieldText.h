// The rules that read a stored text-format field of type N, D or L, and the text form
// of the value they read, made straight from the stored bytes: a table window makes
// the text of every cell it shows, paints or searches this way, without a number or
// date-time value in between.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// L fields: the letters that read as true in the first byte.
inline bool IsTrueLetter(char c) { return c == '1' || c == 'T' || c == 'Y' || c == 't' || c == 'y'; }

// A part of a date text: the whole number (leading blanks and a sign allowed, at most
// 99999 in size) of count bytes from first; false when missing or unreadable.
bool StoredDatePart(std::string_view text, size_t first, size_t count, int& value);

// The date of a stored D text (its bytes up to the first zero byte): year in bytes
// 1-4, month 5-6, day 7-8, each a whole number with leading blanks allowed. A part
// that is missing or unreadable defaults to year 1900, month 1, day 1, so a blank
// date is 1 January 1900; so is 00000000, the empty date that other programs store
// (GDAL, shapelib). False when the date does not exist (month 13, 31 April).
bool StoredDateParts(std::string_view text, int& year, int& month, int& day);

// The text VariantToText gives for the value that a read of the stored text-format
// field of type letter type gives (its bytes up to the first zero byte, in the
// table's code page), into text: for N the number's FloatToText text ("-12,5", "0"),
// for D the date as dd.mm.yyyy, for L "True" or "False". False, leaving text in an
// unspecified state, for any other type and for the stored texts it leaves to the
// general read: numbers not of the form [blanks][+|-]digits[(.|,)digits][blanks], of
// more than 15 significant digits, more than 19 digits or below 10^-5, and dates
// that do not exist (which read as their stored text).
bool StoredFieldText(char type, std::string_view stored, std::string& text);
