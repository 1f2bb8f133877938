// The rules that read a stored text-format field of type D or L, shared by the field
// reads and by the texts made straight from the stored bytes
// (TDBF_Data::StoredFieldTextOf).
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

