// Gives the keyboard focus back after a modal box or dialog.
#include "ui/FocusReturn.h"

#include <QApplication>

namespace {

// The widget GiveFocus gave the focus to last. Activating its window takes a round
// through the window system, so a box opened right after another one has closed (an
// error box after the input dialog) finds no focus anywhere and returns it here.
QPointer<QWidget> lastGiven;

}  // namespace

TFocusReturn::TFocusReturn()
    : focused_(QApplication::focusWidget() ? QApplication::focusWidget() : lastGiven.data()) {}

TFocusReturn::~TFocusReturn() {
  if (focused_ && focused_->isVisible()) GiveFocus(focused_);
}

void GiveFocus(QWidget* widget) {
  lastGiven = widget;
  widget->window()->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
}
