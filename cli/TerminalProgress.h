// The progress line of a long command on standard error: percent, records per
// second and the time left, redrawn in place. Shown only when standard error is a
// terminal, without --quiet, and only once the work has taken about a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "operations/BufSort.h"

class TTerminalProgress : public TProgressGauge {
public:
  // what: the work's name at the start of the line ("Экспорт").
  explicit TTerminalProgress(std::string what);
  // Clears the line when one was drawn.
  ~TTerminalProgress() override;

  void SetMaxValue(uint32_t maxValue) override;
  void SetProgress(uint32_t value) override;

  // The line for a state (for tests): "Экспорт: 42% 120000 зап/с, осталось 0:05".
  static std::string LineText(const std::string& what, uint64_t value, uint64_t maxValue, double seconds);

private:
  std::string what_;
  bool enabled_;
  uint64_t maxValue_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool drawn_ = false;
};
