// How the dialogs that work on a table window (sort, row view, replace, search) follow
// it. A dialog's contents (its field lists, its lines) come from one table window, the
// watched one; its TableWindow field may since point at another. The watch hides the
// dialog when the watched window is destroyed, so a closed window is never used, and
// calls the dialog back when the dialog becomes the active window while TableWindow
// is another window than the watched one, so the contents follow the window the user
// is in. When the dialog closes, the watched window's grid gets the keyboard focus.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class TTableWindow;

class TTableWindowWatch : public QObject {
public:
  // dialog: the dialog, which must outlive the watch (make the watch a member declared
  // after tableWindow); tableWindow: the dialog's TableWindow field; follow: called on
  // activation while TableWindow is set and is not the watched window (none: no call).
  TTableWindowWatch(QWidget* dialog, const QPointer<TTableWindow>& tableWindow,
                    std::function<void()> follow = {});

  // From now on the contents come from TableWindow (null: from no window).
  void Watch();
  // TableWindow is the window the contents come from.
  bool Follows() const { return tableWindow_ == watched_; }
  // Whether a command of the dialog may run on TableWindow now. False with no window
  // (the dialog is hidden), and false when TableWindow is another window than the
  // watched one: refill then gives the dialog that window's contents, for the user to
  // see before the command runs.
  bool ReadyForCommand(const std::function<void()>& refill);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* dialog_;
  const QPointer<TTableWindow>& tableWindow_;
  std::function<void()> follow_;
  QPointer<TTableWindow> watched_;
  QMetaObject::Connection gone_;
  bool windowGoing_ = false;  // the watched window is being destroyed
};
