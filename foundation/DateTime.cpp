// Date-time values (days since 30 December 1899, time of day in the fraction) and
// their text in the fixed short date and long time formats.
#include <cmath>

#include "foundation/Errors.h"
#include "foundation/RussianLocale.h"
#include "foundation/unitUtils.h"

namespace {

constexpr int64_t MsPerDay = 86400000;
// Days from 1 January 1970 back to 30 December 1899.
constexpr int64_t DaysBefore1970 = 25569;
// The days of 1 January 0001 and 31 December 9999.
constexpr int64_t FirstDay = -693593;
// DecodeDateTime tests the rounded day against these limits, so the year it returns stays within 1
// to 9999.
constexpr int64_t LastDay = 2958465;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table unchecked, so it must be 1 to 12; IsValidDate tests it before
  // calling.
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // Months count from March as 0, and five of them from there take 153 days: 1 January has index
  // 10 and gives (1530 + 2) / 5 = day 306.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil. It sets only the date fields; DecodeDateTime fills in the time.
void CivilFromDays(int64_t days, TDateParts& parts) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // The leap days are taken out before dividing by 365. On the last day of an era, 146096 - 100 +
  // 4 - 1 = 145999 gives year 399, where a plain division would give 400.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  parts.Day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  parts.Month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February go back to the next calendar year, so Month must be set before this line.
  parts.Year = static_cast<int>(yearOfEra + era * 400 + (parts.Month <= 2));
}

std::string TwoDigits(int value) { return IntToZeroPadded(2, value); }

// The whole part counts days and the fraction the time also before 1899: day -1 at
// 6:00 is -1.25.
double CombineDateTime(double date, double time) { return date < 0 ? date - time : date + time; }

// Reads minDigits to maxDigits digits at text[i]; false when there are fewer.
bool ReadNumber(const std::string& text, size_t& i, size_t minDigits, size_t maxDigits, int& value) {
  size_t digits = 0;
  value = 0;
  // Stopping at maxDigits leaves a surplus digit at i, where the caller's next check fails:
  // "123.01.2000" yields day 12, then no '.'. i stays advanced on failure too.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < maxDigits) {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  return digits >= minDigits;
}

bool ReadChar(const std::string& text, size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

// "d[d].m[m].yyyy" at text[i].
bool ReadDate(const std::string& text, size_t& i, double& value) {
  int day, month, year;
  // The operands run left to right, so IsValidDate sees all three numbers read. Its check here
  // also keeps EncodeDate from throwing: a date that does not exist returns false.
  if (!ReadNumber(text, i, 1, 2, day) || !ReadChar(text, i, '.') || !ReadNumber(text, i, 1, 2, month) ||
      !ReadChar(text, i, '.') || !ReadNumber(text, i, 4, 4, year) || !IsValidDate(year, month, day)) {
    return false;
  }
  value = EncodeDate(year, month, day);
  return true;
}

// "h[h]:mm[:ss]" at text[i].
bool ReadTime(const std::string& text, size_t& i, double& value) {
  int hour, minute, second = 0;
  if (!ReadNumber(text, i, 1, 2, hour) || !ReadChar(text, i, ':') || !ReadNumber(text, i, 2, 2, minute)) {
    return false;
  }
  // Seconds may be missing, but a colon after the minutes demands two digits: "9:05" passes,
  // "9:05:" and "9:05:7" do not.
  if (i < text.size() && text[i] == ':' && !(++i, ReadNumber(text, i, 2, 2, second))) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  value = EncodeTime(hour, minute, second, 0);
  return true;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

double EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return static_cast<double>(DaysFromCivil(year, month, day) + DaysBefore1970);
}

double EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999) {
    throw EConvertError("Invalid argument to time encode");
  }
  const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / MsPerDay;
}

TDateParts DecodeDateTime(double value) {
  // Checked before the conversion to an integer, and again once rounded.
  if (!std::isfinite(value) || value < FirstDay - 1 || value > LastDay + 1) {
    throw EConvertError("Invalid date-time value");
  }
  // Truncating toward zero and taking the fraction's absolute value undoes CombineDateTime: -1.25
  // gives day -1 and 21600000 ms, which is 6:00.
  int64_t days = static_cast<int64_t>(std::trunc(value));
  int64_t ms = std::llround(std::fabs(value - static_cast<double>(days)) * MsPerDay);
  if (ms >= MsPerDay) {  // rounds to the next midnight
    ms -= MsPerDay;
    ++days;
  }
  // Rounding up from the last day's final half millisecond reaches LastDay + 1, which is refused
  // here.
  if (days < FirstDay || days > LastDay) throw EConvertError("Invalid date-time value");
  TDateParts parts;
  CivilFromDays(days - DaysBefore1970, parts);
  parts.Hour = static_cast<int>(ms / 3600000);
  parts.Minute = static_cast<int>(ms / 60000 % 60);
  parts.Second = static_cast<int>(ms / 1000 % 60);
  parts.Millisecond = static_cast<int>(ms % 1000);
  return parts;
}

std::string FormatShortDate(int year, int month, int day) {
  return TwoDigits(day) + "." + TwoDigits(month) + "." + IntToZeroPadded(4, year);
}

std::string FormatLongTime(int hour, int minute, int second) {
  return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
}

std::string DatePartsToText(const TDateParts& parts) {
  std::string text = FormatShortDate(parts.Year, parts.Month, parts.Day);
  // Milliseconds are neither tested nor shown, so half a second past midnight gives the date
  // alone.
  if (parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0) {
    // Two appends: GCC 12 reports a false -Wrestrict for a literal joined to a temporary.
    text += ' ';
    text += FormatLongTime(parts.Hour, parts.Minute, parts.Second);
  }
  return text;
}

std::string DateTimeToText(double value) { return DatePartsToText(DecodeDateTime(value)); }

// value is written only on success. A text without a '.' is read as a time alone on day 0, so
// "6:00" gives 0.25.
bool TryTextToDateTime(const std::string& text, double& value) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  const std::string trimmed = text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  size_t i = 0;
  double date = 0, time = 0;
  if (trimmed.find('.') != std::string::npos) {
    if (!ReadDate(trimmed, i, date)) return false;
    if (i < trimmed.size()) {
      if (!ReadChar(trimmed, i, ' ')) return false;
      while (i < trimmed.size() && trimmed[i] == ' ') ++i;
      if (!ReadTime(trimmed, i, time)) return false;
    }
  } else if (!ReadTime(trimmed, i, time)) {
    return false;
  }
  // Text left over makes the whole read fail, as in "6:00 x".
  if (i != trimmed.size()) return false;
  value = CombineDateTime(date, time);
  return true;
}
