// The progress line: drawn at most a few times a second, after the first second.
#include "cli/TerminalProgress.h"

#include <cstdio>
#include <unistd.h>

#include "cli/CliSupport.h"

namespace {

using TClock = std::chrono::steady_clock;

// Counted from start_, which SetMaxValue moves.
constexpr auto FirstDrawAfter = std::chrono::milliseconds(1000);
constexpr auto RedrawEvery = std::chrono::milliseconds(200);

// Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05".
std::string TimeText(double seconds) {
  const long whole = long(seconds + 0.5);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

TTerminalProgress::TTerminalProgress(std::string what)
    : what_(std::move(what)), enabled_(!QuietOutput() && isatty(STDERR_FILENO) == 1), start_(TClock::now()) {}

TTerminalProgress::~TTerminalProgress() {
  if (drawn_) std::fputs("\r\033[K", stderr);
}

// Restarts the clock, so the rate leaves out the time spent before this call, and the first-draw
// delay applies again.
void TTerminalProgress::SetMaxValue(uint32_t maxValue) {
  maxValue_ = maxValue;
  start_ = TClock::now();
}

void TTerminalProgress::SetProgress(uint32_t value) {
  if (!enabled_) return;
  const TClock::time_point now = TClock::now();
  // lastDrawn_ holds no time until a line has been drawn, hence the test of drawn_ before it.
  if (now - start_ < FirstDrawAfter || (drawn_ && now - lastDrawn_ < RedrawEvery)) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(stderr, "\r\033[K%s", LineText(what_, value, maxValue_, seconds).c_str());
  std::fflush(stderr);
  lastDrawn_ = now;
  drawn_ = true;
}

std::string TTerminalProgress::LineText(const std::string& what, uint64_t value, uint64_t maxValue, double seconds) {
  const uint64_t percent = maxValue == 0 ? 100 : std::min<uint64_t>(100, value * 100 / maxValue);
  const double rate = seconds > 0 ? double(value) / seconds : 0;
  std::string line = what + ": " + std::to_string(percent) + "% " + std::to_string(uint64_t(rate)) + " зап/с";
  // The condition keeps the division off a zero rate and the unsigned subtraction from wrapping
  // once value passes the maximum.
  if (rate > 0 && value < maxValue) line += ", осталось " + TimeText(double(maxValue - value) / rate);
  return line;
}
