// Where a dialog goes so that it does not cover a place the user must see.
#include "ui/dialogs/DialogPlacement.h"

#include <algorithm>

namespace {

constexpr int WindowGap = 4;  // between the spot and the window

// start moved so that length fits from it within [low, high]; low when it cannot fit.
int Within(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length + 1));
}

}  // namespace

QPoint PlaceClearOf(const QRect& frame, const QRect& spot, const QRect& available) {
  if (!frame.intersects(spot)) return frame.topLeft();
  const int x = Within(frame.x(), frame.width(), available.left(), available.right());
  const int y = Within(frame.y(), frame.height(), available.top(), available.bottom());
  const int below = spot.bottom() + 1 + WindowGap;
  const int above = spot.top() - WindowGap - frame.height();
  const int right = spot.right() + 1 + WindowGap;
  const int left = spot.left() - WindowGap - frame.width();
  if (below + frame.height() - 1 <= available.bottom()) return {x, below};
  if (above >= available.top()) return {x, above};
  if (right + frame.width() - 1 <= available.right()) return {right, y};
  if (left >= available.left()) return {left, y};
  return {x, Within(below, frame.height(), available.top(), available.bottom())};
}
