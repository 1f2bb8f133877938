// One gauge over the phases of a whole command (the sort dialog's load, sort,
// write-back and reload): each phase reports as a gauge of its own, with its own
// maximum, and fills an equal share of the one gauge, which rises from 0 to its
// maximum over the command. Needs no Qt.
#pragma once

#include <cstdint>
#include <vector>

#include "operations/BufSort.h"

class TPhasedProgress {
public:
  // gauge: nullptr for none; it must outlive this object. Sets it to 0 of the
  // command's maximum.
  TPhasedProgress(TProgressGauge* gauge, uint32_t phaseCount);
  TPhasedProgress(const TPhasedProgress&) = delete;
  TPhasedProgress& operator=(const TPhasedProgress&) = delete;
  // The gauge of phase k (from 0): its values move the one gauge within the phase's
  // share. nullptr when there is no gauge.
  TProgressGauge* Phase(uint32_t k);
  // Moves the gauge to the end of phase k (a phase that reports nothing of its own).
  void EndPhase(uint32_t k);

  // Steps of the one gauge per phase.
  static constexpr uint32_t StepsPerPhase = 256;

private:
  class TPhase : public TProgressGauge {
  public:
    TPhase(TPhasedProgress& owner, uint32_t first) : owner_(owner), first_(first) {}
    void SetMaxValue(uint32_t maxValue) override;
    void SetProgress(uint32_t value) override;

  private:
    void Show();
    TPhasedProgress& owner_;
    uint32_t first_;
    uint32_t max_ = 0;
    uint32_t value_ = 0;
  };

  // Shows value on the gauge when it is above what it shows (the gauge only rises,
  // and unchanged values cost no redraw).
  void Show(uint32_t value);

  TProgressGauge* gauge_;
  uint32_t shown_ = 0;
  std::vector<TPhase> phases_;
};
