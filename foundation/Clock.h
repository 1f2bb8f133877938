// The local clock of the program, exchangeable in tests, and a monotonic clock for
// deadlines.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "foundation/RussianLocale.h"

// The current local date and time. Tests install a fixed clock with TClockGuard.
TDateParts NowParts();
// The current local date-time value (days since 30 December 1899 and fraction).
double NowDateTime();
// Milliseconds since the last local midnight.
uint32_t TimeOfDayMs();

using TClockSource = std::function<TDateParts()>;

// Replaces the local clock while it lives and restores the previous one.
class TClockGuard {
public:
  explicit TClockGuard(TClockSource source);
  ~TClockGuard();
  TClockGuard(const TClockGuard&) = delete;
  TClockGuard& operator=(const TClockGuard&) = delete;

private:
  TClockSource previous_;
};

using TMonotonicClock = std::chrono::steady_clock;
