// The general error display and the program's message boxes.
//
// Every UI handler runs its body through GuardedCall: an exception that escapes the
// body is shown in a critical message box (engine texts are code page 1251 bytes and
// are converted for display) and the handler returns to the event loop. TApplication
// does the same for anything that escapes an event handler.
#pragma once

#include <QString>

class QWidget;

// The caption of every message box: the application name.
QString MessageCaption();

// Shows the exception that is being handled (call only inside a catch block) in a
// critical message box over parent. Never throws.
void ShowCurrentException(QWidget* parent);

// Runs body; an exception escaping it is shown by ShowCurrentException and swallowed.
template <class F>
void GuardedCall(QWidget* parent, F&& body) {
  try {
    body();
  } catch (...) {
    ShowCurrentException(parent);
  }
}

// The boxes below give the keyboard focus back when they close (FocusReturn.h).

// A critical box with the button OK: an error, in words of the window's own.
void ShowError(QWidget* parent, const QString& text);
// An information box with the button OK.
void ShowMessage(QWidget* parent, const QString& text);
// A warning box with the button OK: what the user wanted cannot be done now.
void ShowWarning(QWidget* parent, const QString& text);

// A question box with the question icon and the buttons Yes and No; true only for Yes.
bool AskYesNo(QWidget* parent, const QString& text);
// The same with the answer that Enter gives: No for a question whose Yes changes a
// file in a way the user may not expect.
enum class TDefaultAnswer { Yes, No };
bool AskYesNo(QWidget* parent, const QString& text, TDefaultAnswer defaultAnswer);
