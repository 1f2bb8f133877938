// The general error display and the program's message boxes.
#include "ui/ErrorGuard.h"

#include "ui/ErrorText.h"
#include "ui/FocusReturn.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include <exception>

// Turns a caught exception or a given text into a modal box captioned with the application name.
// An exception goes from ShowCurrentException through ErrorText to ShowError. Each box function
// holds a TFocusReturn while its box is open, so the focus goes back only after the box has
// closed.
QString MessageCaption() { return QCoreApplication::applicationName(); }

void ShowCurrentException(QWidget* parent) {
  try {
    // ErrorText or the box itself may throw, for example when memory runs out; the catch below
    // keeps that inside.
    ShowError(parent, ErrorText(std::current_exception()));
  } catch (...) {
    // Nothing more can be shown; the event loop goes on.
  }
}

void ShowError(QWidget* parent, const QString& text) {
  const TFocusReturn focusReturn;
  QMessageBox::critical(parent, MessageCaption(), text);
}

void ShowMessage(QWidget* parent, const QString& text) {
  const TFocusReturn focusReturn;
  QMessageBox::information(parent, MessageCaption(), text, QMessageBox::Ok);
}

void ShowWarning(QWidget* parent, const QString& text) {
  const TFocusReturn focusReturn;
  QMessageBox::warning(parent, MessageCaption(), text, QMessageBox::Ok);
}

bool AskYesNo(QWidget* parent, const QString& text) {
  const TFocusReturn focusReturn;
  // No default button is given, so Qt picks the one Enter presses.
  return QMessageBox::question(parent, MessageCaption(), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool AskYesNo(QWidget* parent, const QString& text, TDefaultAnswer defaultAnswer) {
  const TFocusReturn focusReturn;
  return QMessageBox::question(parent, MessageCaption(), text, QMessageBox::Yes | QMessageBox::No,
                               defaultAnswer == TDefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes) ==
         QMessageBox::Yes;
}
