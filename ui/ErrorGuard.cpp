// The general error display and the program's message boxes.
#include "ui/ErrorGuard.h"

#include "ui/ErrorText.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include <exception>

QString MessageCaption() { return QCoreApplication::applicationName(); }

void ShowCurrentException(QWidget* parent) {
  try {
    QMessageBox::critical(parent, MessageCaption(), ErrorText(std::current_exception()));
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
