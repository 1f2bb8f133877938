// TPieGauge: the sort dialog's progress gauge, a pie that fills clockwise from the
// top in the fore colour (navy) as the current value approaches the maximum.
#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>

#include "operations/BufSort.h"

class TPieGauge : public QWidget, public TProgressGauge {
  Q_OBJECT
public:
  explicit TPieGauge(QWidget* parent = nullptr);

  // The gauge is redrawn at once (a sort blocks the event loop while it reports), so
  // a visible pie shows every step. The current value is kept within 0..maximum.
  void SetMaxValue(uint32_t maxValue) override;
  void SetProgress(uint32_t value) override;

  uint32_t MaxValue() const { return maxValue_; }
  uint32_t Progress() const { return progress_; }
  QColor ForeColor() const { return foreColor_; }
  // The filled part in 1/16 degree, 0..5760 (a maximum of 0 shows an empty pie).
  int SpanSixteenths() const;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void ShowNow();

  uint32_t maxValue_ = 100;
  uint32_t progress_ = 0;
  QColor foreColor_ = QColor(0, 0, 128);
};
