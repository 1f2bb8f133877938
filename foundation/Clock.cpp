// The local clock, exchangeable in tests.
#include "foundation/Clock.h"

#include <time.h>

#include <utility>

namespace {

// A static inside the function is built at its first use, so the clock also works during the
// start-up of other files' globals. An empty source means the system clock.
TClockSource& InstalledSource() {
  static TClockSource source;
  return source;
}

TDateParts SystemNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  TDateParts parts;
  parts.Year = local.tm_year + 1900;
  parts.Month = local.tm_mon + 1;
  parts.Day = local.tm_mday;
  parts.Hour = local.tm_hour;
  parts.Minute = local.tm_min;
  // A leap second is shown as the last second of its minute.
  parts.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Cut, not rounded: 999999999 ns gives 999, never 1000.
  parts.Millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return parts;
}

}  // namespace

TDateParts NowParts() {
  const TClockSource& source = InstalledSource();
  return source ? source() : SystemNow();
}

double NowDateTime() {
  // Both halves come from one reading; two readings around midnight could join the old date to the
  // new day's 00:00.
  const TDateParts p = NowParts();
  return EncodeDate(p.Year, p.Month, p.Day) + EncodeTime(p.Hour, p.Minute, p.Second, p.Millisecond);
}

uint32_t TimeOfDayMs() {
  const TDateParts p = NowParts();
  return static_cast<uint32_t>(((p.Hour * 60 + p.Minute) * 60 + p.Second) * 1000 + p.Millisecond);
}

// Guards may nest, but must end in reverse order, since each puts back the source it found.
TClockGuard::TClockGuard(TClockSource source) : previous_(std::exchange(InstalledSource(), std::move(source))) {}

TClockGuard::~TClockGuard() { InstalledSource() = std::move(previous_); }
