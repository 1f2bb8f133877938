// One gauge over the phases of a whole command.
#include "operations/BufSortProgress.h"

#include <algorithm>

// Scales each phase's own value and maximum to its 256-step share and passes the sum to one
// forward-only gauge, so late or repeated reports are dropped.
TPhasedProgress::TPhasedProgress(TProgressGauge* gauge, uint32_t phaseCount) : gauge_(gauge) {
  phases_.reserve(phaseCount);
  for (uint32_t k = 0; k < phaseCount; ++k) phases_.emplace_back(*this, k * StepsPerPhase);
  if (gauge_) {
    gauge_->SetProgress(0);
    gauge_->SetMaxValue(phaseCount * StepsPerPhase);
  }
}

TProgressGauge* TPhasedProgress::Phase(uint32_t k) {
  return gauge_ && k < phases_.size() ? &phases_[k] : nullptr;
}

void TPhasedProgress::EndPhase(uint32_t k) {
  Show(std::min<uint32_t>(k + 1, uint32_t(phases_.size())) * StepsPerPhase);
}

void TPhasedProgress::Show(uint32_t value) {
  if (!gauge_ || value <= shown_) return;
  shown_ = value;
  gauge_->SetProgress(value);
}

void TPhasedProgress::TPhase::SetMaxValue(uint32_t maxValue) {
  max_ = maxValue;
  Show();
}

void TPhasedProgress::TPhase::SetProgress(uint32_t value) {
  value_ = value;
  Show();
}

void TPhasedProgress::TPhase::Show() {
  // Without a maximum there is no scale to divide by; the value is kept until SetMaxValue shows
  // it.
  if (max_ == 0) return;
  // In 64 bits, as the product can pass 32. Value 50 of 200 in phase 1 gives 64, shown as 256 + 64
  // = 320.
  const uint64_t within = uint64_t(std::min(value_, max_)) * StepsPerPhase / max_;
  owner_.Show(first_ + uint32_t(within));
}
