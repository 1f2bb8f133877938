// Keeping a window inside the screen it opens on.
#include "ui/ScreenFit.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// How long a window manager takes, at most, to frame a new window.
constexpr int FrameDelayMs = 250;

// start moved so that length fits from it within [low, low + room); low when it cannot.
int Within(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

void FitIntoScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  // The frame's borders as the window system gives them (none before the first showing).
  const QSize borders = window->frameGeometry().size() - window->geometry().size();
  const QSize fitting = window->size().boundedTo(available.size() - borders).expandedTo(window->minimumSize());
  if (fitting != window->size()) window->resize(fitting);
  const QRect frame = window->frameGeometry();
  const QPoint corner(Within(frame.x(), frame.width(), available.x(), available.width()),
                      Within(frame.y(), frame.height(), available.y(), available.height()));
  // move() places the frame's corner of a top-level window.
  if (corner != frame.topLeft()) window->move(corner);
}

void FitIntoScreenOnShow(QWidget* window) {
  FitIntoScreen(window);
  QTimer::singleShot(FrameDelayMs, window, [guard = QPointer<QWidget>(window)] {
    if (guard && guard->isVisible()) FitIntoScreen(guard);
  });
}
