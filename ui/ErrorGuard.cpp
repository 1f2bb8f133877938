// The general error display and the program's message boxes.
#include "ui/ErrorGuard.h"

#include "ui/TextCodec.h"

#include <QMessageBox>
#include <QWidget>

#include <exception>

QString MessageCaption() { return QCoreApplication::applicationName(); }

void ShowCurrentException(QWidget* parent) {
  QString text;
  try {
    throw;
  } catch (const std::exception& e) {
    text = FromCp1251(e.what());
  } catch (...) {
    text = QStringLiteral("Неизвестная ошибка");
  }
  try {
    QMessageBox::critical(parent, MessageCaption(), text);
  } catch (...) {
    // Nothing more can be shown; the event loop goes on.
  }
}

void ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, MessageCaption(), text, QMessageBox::Ok);
}

bool AskYesNo(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, MessageCaption(), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException(activeWindow());
    return false;
  }
}
