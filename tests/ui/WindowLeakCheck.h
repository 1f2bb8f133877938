// Qt test helpers: the leak check of top-level windows that every UI test runs at
// cleanup, and answering a modal dialog from a timer.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Remembers the top-level widgets at construction; Leaked() lists the ones added since
// that still exist after deferred deletions ran.
class TWindowLeakCheck {
public:
  TWindowLeakCheck() {
    for (QWidget* w : QApplication::topLevelWidgets()) before_.insert(w);
  }
  QStringList Leaked() const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList leaked;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before_.contains(w))
        leaked << QString::fromLatin1(w->metaObject()->className()) + " " + w->windowTitle();
    return leaked;
  }

private:
  QSet<QWidget*> before_;
};

// Calls answer with the modal dialog once one is shown (polling every 10 ms, for up to
// five seconds). answer must close the dialog; when it does not (a failed check inside
// it), the dialog is closed so that the test goes on and reports the failure.
inline void AnswerModal(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  auto deadline = std::make_shared<int>(500);
  QObject::connect(timer, &QTimer::timeout, [timer, answer, deadline] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr && --*deadline > 0) return;
    timer->stop();
    timer->deleteLater();
    if (modal == nullptr) return;
    QPointer<QWidget> guard(modal);
    answer(modal);
    if (guard && guard->isVisible()) guard->close();
  });
  timer->start(10);
}

#define DBF_CHECK_NO_LEAKED_WINDOWS(check) QCOMPARE((check).Leaked(), QStringList())
