// Date-time values, their text and the clock.
#include <gtest/gtest.h>

#include <time.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/Clock.h"
#include "foundation/Errors.h"
#include "foundation/RussianLocale.h"

namespace {

// These tests pin a date-time as a double: the whole part counts days from 30 December 1899 and
// the fraction is the time of day. They run from encoding to decoding to text and back, and later
// expectations are built with EncodeDate and EncodeTime, whose results the first test fixes
// against plain numbers. The clock tests then swap the process's clock through nested guards and
// compare the system clock with the C library's local time. A last test covers the text of a file
// error.
TEST(DateTimeTest, EncodesDaysSince30December1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(1900, 3, 1), 61) << "1900 is no leap year";
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(2000, 3, 1), 36586) << "2000 is a leap year";
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
}

TEST(DateTimeTest, RejectsDatesAndTimesThatDoNotExist) {
  const int dates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2023, 4, 31}, {2023, 13, 1},
                          {2023, 0, 1},  {2023, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
  for (const auto& d : dates) {
    EXPECT_FALSE(IsValidDate(d[0], d[1], d[2]));
    EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError) << d[0] << "-" << d[1] << "-" << d[2];
  }
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

// Steps of 7 share no factor with 400, so the 1429 years visited meet every position of the
// 400-year leap cycle. ASSERT stops at the first wrong date.
TEST(DateTimeTest, DecodeInvertsEncodeOverTheWholeRange) {
  for (int year = 1; year <= 9999; year += 7) {
    const int monthDays[][2] = {{1, 1}, {2, 28}, {6, 30}, {12, 31}};
    for (const auto& [month, day] : monthDays) {
      const TDateParts p = DecodeDateTime(EncodeDate(year, month, day));
      ASSERT_EQ(p.Year, year);
      ASSERT_EQ(p.Month, month);
      ASSERT_EQ(p.Day, day);
    }
  }
}

TEST(DateTimeTest, DecodesTimeOfDayAlsoBefore1899) {
  // 0.75 of a day is 18:00, and 1.5/86400 adds one and a half seconds, giving 18:00:01.500.
  TDateParts p = DecodeDateTime(36526.75 + 1.5 / 86400);
  EXPECT_EQ(FormatShortDate(p.Year, p.Month, p.Day), "01.01.2000");
  EXPECT_EQ(p.Hour, 18);
  EXPECT_EQ(p.Second, 1);
  EXPECT_EQ(p.Millisecond, 500);
  // Below zero the fraction still counts forward from midnight: -1 is 29 December and 0.25 is
  // 06:00. Plain subtraction would give 28 December, 18:00.
  p = DecodeDateTime(-1.25);
  EXPECT_EQ(FormatShortDate(p.Year, p.Month, p.Day), "29.12.1899");
  EXPECT_EQ(p.Hour, 6);
  // This lies about 9 microseconds before midnight, so rounding to milliseconds must carry into
  // the date as well.
  p = DecodeDateTime(0.9999999999);
  EXPECT_EQ(FormatShortDate(p.Year, p.Month, p.Day), "31.12.1899") << "rounds to the next midnight";
  EXPECT_EQ(p.Hour, 0);
  for (double bad : {std::nan(""), 1e300, -1e7}) EXPECT_THROW(DecodeDateTime(bad), EConvertError) << bad;
}

// Only the time part is ever left out: a bare noon still prints day 0, 30.12.1899.
TEST(DateTimeTest, TextOmitsMidnight) {
  EXPECT_EQ(DateTimeToText(36526), "01.01.2000");
  EXPECT_EQ(DateTimeToText(36526 + EncodeTime(9, 5, 3, 0)), "01.01.2000 09:05:03");
  EXPECT_EQ(DateTimeToText(EncodeDate(1, 1, 1)), "01.01.0001");
  EXPECT_EQ(DateTimeToText(EncodeTime(12, 0, 0, 0)), "30.12.1899 12:00:00");
  EXPECT_EQ(FormatLongTime(7, 8, 9), "07:08:09");
}

TEST(DateTimeTest, ReadsDateTimeTextForms) {
  struct TCase {
    const char* text;
    double expected;
  };
  const double noon = 0.5, halfPast = EncodeTime(12, 30, 0, 0);
  const TCase valid[] = {
      {"01.01.2000", 36526},
      {" 1.1.2000 ", 36526},
      {"01.01.2000 12:00", 36526 + noon},
      {"01.01.2000 12:30:15", 36526 + EncodeTime(12, 30, 15, 0)},
      {"12:30", halfPast},
      {"9:05:03", EncodeTime(9, 5, 3, 0)},
      {"29.12.1899 06:00", -1.25},
      {"29.02.2000", EncodeDate(2000, 2, 29)},
  };
  for (const auto& c : valid) {
    // No case expects -7, so a call that returns true without storing a value fails the next
    // check.
    double value = -7;
    EXPECT_TRUE(TryTextToDateTime(c.text, value)) << c.text;
    EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
  }
  // Day, month and hour may have one digit, but the year needs four and minutes need two, so
  // "12:3" is refused. An hour alone after a date is no time.
  const char* invalid[] = {"",           "   ",        "31.02.2000",       "01.01.00",    "2000-01-01",
                           "01.01.2000x", "24:00",     "12:60",            "12:3",        "01.01.2000 25:00",
                           "12:30:",     "abc",        "01.01.2000 12",    "1.1.20000",   "12:30:60",
                           "001.01.2000", "01.01.2000 12:30 x"};
  for (const char* text : invalid) {
    double value = 0;
    EXPECT_FALSE(TryTextToDateTime(text, value)) << "'" << text << "'";
  }
}

TEST(ClockTest, GuardInstallsAFixedClockAndRestoresThePrevious) {
  const TDateParts outer{2021, 3, 4, 5, 6, 7, 8};
  const TDateParts inner{2022, 12, 31, 23, 59, 59, 999};
  // The lambdas capture by reference, so the parts are declared before the guards and outlive
  // them.
  TClockGuard outerGuard([&] { return outer; });
  {
    TClockGuard innerGuard([&] { return inner; });
    EXPECT_EQ(NowParts().Year, 2022);
    EXPECT_EQ(TimeOfDayMs(), 86399999u);
    EXPECT_DOUBLE_EQ(NowDateTime(), EncodeDate(2022, 12, 31) + EncodeTime(23, 59, 59, 999));
  }
  EXPECT_EQ(NowParts().Month, 3);
  // 5:06:07 is 18367 seconds, so the expected value is 18367008 ms.
  EXPECT_EQ(TimeOfDayMs(), ((5u * 60 + 6) * 60 + 7) * 1000 + 8);
}

TEST(ClockTest, SystemClockGivesLocalTime) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const double expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                          EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0);
  // The clock is read twice and expected drops the milliseconds, hence a tolerance of five
  // seconds.
  EXPECT_NEAR(NowDateTime(), expected, 5.0 / 86400);
}

TEST(ErrorsTest, InOutErrorJoinsOperationPathAndSystemText) {
  const EInOutError error("Write", "/tmp/t.dbf", SystemErrorText(ENOSPC));
  EXPECT_EQ(error.SystemText(), "No space left on device");
  EXPECT_STREQ(error.what(), "Write /tmp/t.dbf: No space left on device");
  EXPECT_EQ(error.Operation(), "Write");
  EXPECT_EQ(error.Path(), "/tmp/t.dbf");
}

}  // namespace
