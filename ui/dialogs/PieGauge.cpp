// TPieGauge: drawing and the progress values.
#include "ui/dialogs/PieGauge.h"

#include <QPainter>

#include <algorithm>

namespace {

// Draws a progress value as a filling pie. Both setters keep the value within the maximum and then
// redraw at once if the widget is visible; paintEvent lays the coloured slice over a white disc.
// Angles are in the 1/16 degree units of QPainter.
constexpr int FullCircle = 360 * 16;
constexpr int TopAngle = 90 * 16;

}  // namespace

TPieGauge::TPieGauge(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TPieGauge::SetMaxValue(uint32_t maxValue) {
  maxValue_ = maxValue;
  progress_ = std::min(progress_, maxValue_);
  ShowNow();
}

void TPieGauge::SetProgress(uint32_t value) {
  progress_ = std::min(value, maxValue_);
  ShowNow();
}

int TPieGauge::SpanSixteenths() const {
  if (maxValue_ == 0) return 0;
  // Multiplied in 64 bits: times 5760, a progress_ above 745654 would overflow 32 bits. 50 of 200
  // gives 1440, a quarter turn.
  return static_cast<int>(uint64_t(progress_) * FullCircle / maxValue_);
}

QSize TPieGauge::sizeHint() const { return {48, 48}; }

void TPieGauge::ShowNow() {
  if (isVisible()) repaint();
}

void TPieGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect circle = rect().adjusted(0, 0, -1, -1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(circle);
  painter.setBrush(foreColor_);
  // Negative spans run clockwise.
  painter.drawPie(circle, TopAngle, -SpanSixteenths());
}
