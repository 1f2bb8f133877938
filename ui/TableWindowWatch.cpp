// How the dialogs that work on a table window follow it.
#include "ui/TableWindowWatch.h"

#include "ui/FocusReturn.h"
#include "ui/StringGrid.h"
#include "ui/Unit2.h"

#include <QEvent>
#include <QWidget>

TTableWindowWatch::TTableWindowWatch(QWidget* dialog, const QPointer<TForm2>& tableWindow,
                                     std::function<void()> follow)
    : dialog_(dialog), tableWindow_(tableWindow), follow_(std::move(follow)) {
  dialog_->installEventFilter(this);
}

void TTableWindowWatch::Watch() {
  disconnect(gone_);
  watched_ = tableWindow_;
  // Direct: while the window is being destroyed the dialog must not reach it; the
  // guarded pointers read as null only once it is gone.
  if (watched_) gone_ = connect(watched_.data(), &QObject::destroyed, dialog_, &QWidget::hide);
}

bool TTableWindowWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dialog_ && event->type() == QEvent::ActivationChange && follow_ &&
      dialog_->isActiveWindow() && tableWindow_ && !Follows())
    follow_();
  // Hidden by the system (minimised with its owner) is no closing.
  if (watched == dialog_ && event->type() == QEvent::Hide && !event->spontaneous() && watched_ &&
      watched_->isVisible())
    GiveFocus(watched_->SG);
  return QObject::eventFilter(watched, event);
}
