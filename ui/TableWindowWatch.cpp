// How the dialogs that work on a table window follow it.
#include "ui/TableWindowWatch.h"

#include "ui/FocusReturn.h"
#include "ui/StringGrid.h"
#include "ui/TableWindow.h"

#include <QEvent>
#include <QWidget>

TTableWindowWatch::TTableWindowWatch(QWidget* dialog, const QPointer<TTableWindow>& tableWindow,
                                     std::function<void()> follow)
    : dialog_(dialog), tableWindow_(tableWindow), follow_(std::move(follow)) {
  dialog_->installEventFilter(this);
}

void TTableWindowWatch::Watch() {
  disconnect(gone_);
  watched_ = tableWindow_;
  if (!watched_) return;
  // Direct, so the dialog is hidden before the window's parts are gone. Until the
  // window is fully destroyed the guarded pointers to it still read as set but must
  // not be read (they would cast a dying object): windowGoing_ tells the filter so.
  gone_ = connect(watched_.data(), &QObject::destroyed, this, [this] {
    windowGoing_ = true;
    dialog_->hide();
    QMetaObject::invokeMethod(this, [this] { windowGoing_ = false; }, Qt::QueuedConnection);
  });
}

bool TTableWindowWatch::ReadyForCommand(const std::function<void()>& refill) {
  if (!tableWindow_) {
    dialog_->hide();
    return false;
  }
  if (!Follows()) {
    refill();
    return false;
  }
  return true;
}

bool TTableWindowWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched != dialog_ || windowGoing_) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::ActivationChange && follow_ && dialog_->isActiveWindow() &&
      tableWindow_ && !Follows())
    follow_();
  // Hidden by the system (minimised with its owner) is no closing.
  if (event->type() == QEvent::Hide && !event->spontaneous() && watched_ && watched_->isVisible())
    GiveFocus(watched_->DataGrid());
  return QObject::eventFilter(watched, event);
}
