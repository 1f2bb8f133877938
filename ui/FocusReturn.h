// Gives the keyboard focus back after a modal box or dialog: the widget that had it
// when the box was opened (the table window's grid, typically) gets it again, with its
// window active, so that its shortcuts work at once. Without that, the focus stays with
// no window at all where the box had no parent or the system activates another one.
#pragma once

#include <QPointer>
#include <QWidget>

class TFocusReturn {
public:
  TFocusReturn();
  // Gives the focus back, unless the widget is gone or hidden meanwhile.
  ~TFocusReturn();
  TFocusReturn(const TFocusReturn&) = delete;
  TFocusReturn& operator=(const TFocusReturn&) = delete;

private:
  QPointer<QWidget> focused_;
};

// Activates widget's window and gives widget the keyboard focus.
void GiveFocus(QWidget* widget);
