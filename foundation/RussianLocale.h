// The program's fixed regional settings (Russian): decimal ",", short date
// dd.mm.yyyy, long time hh:mm:ss, and the upper/lower case of code page 1251 bytes
// with the Cyrillic letters. Independent of the machine's locale.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char DecimalSeparator = ',';

// Case of one 1251 byte: ASCII a-z, Cyrillic а-я (0xE0-0xFF <-> 0xC0-0xDF), ё/Ё
// (0xB8/0xA8) and the other letters of 1251 that have a case pair.
unsigned char AnsiUpperChar(unsigned char c);
unsigned char AnsiLowerChar(unsigned char c);
std::string AnsiUpperCase(const std::string& text);
std::string AnsiLowerCase(const std::string& text);

// Characters of codes 0..32 removed at both ends (or one end).
std::string TrimControl(const std::string& text);
std::string TrimControlRight(const std::string& text);

// Date-time values count days from 30 December 1899 in their whole part and the
// time of day in their fraction.
struct TDateParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

bool IsValidDate(int year, int month, int day);
// Days since 30 December 1899 (years 1..9999). Throws EConvertError for a date that
// does not exist.
double EncodeDate(int year, int month, int day);
// Fraction of a day. Throws EConvertError outside 0:00:00.000..23:59:59.999.
double EncodeTime(int hour, int minute, int second, int millisecond);
// The parts of a date-time value, the time rounded to the millisecond (the
// fraction is the time of day also for negative values: -1.25 is 29.12.1899 6:00).
// Throws EConvertError for a value outside the years 1..9999 or not finite.
TDateParts DecodeDateTime(double value);

// "dd.mm.yyyy" and "hh:mm:ss".
std::string FormatShortDate(int year, int month, int day);
std::string FormatLongTime(int hour, int minute, int second);
// Short date, then " " and the long time unless the time is 00:00:00.
std::string DatePartsToText(const TDateParts& parts);
std::string DateTimeToText(double value);
// Reads "dd.mm.yyyy", "dd.mm.yyyy hh:mm[:ss]" or a time alone "hh:mm[:ss]" (a
// date-time of day 0). False for any other text.
bool TryTextToDateTime(const std::string& text, double& value);

// General format with up to 15 significant digits and ",": 12,5; 3; 1,5E20; 1E-7.
// Fixed notation for decimal exponents -5..14, else scientific (no "+", no leading
// zeros in the exponent); trailing zeros removed; "0" for zero; "NAN", "INF", "-INF".
std::string FloatToText(double value);
