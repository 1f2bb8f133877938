// The text input dialog: a modal window built at each call, sized from the average
// character size of its font, with a prompt, a single-line or multi-line input and the
// buttons "ОК" (Cyrillic, as on every OK button) and "Отмена".
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;

// a * b / c with a 64-bit product, rounded to the nearest integer, halves away from
// zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Width: the width of "A".."Z" followed by "a".."z" divided by 52 (fractions dropped);
// height: the font's text height.
QSize AverageCharSize(const QFontMetrics& metrics);

// The dialog's geometry for an average character size (x, y) and the heights of the
// wrapped prompt and of the input control, in client coordinates.
struct TInputLayout {
  int ClientWidth = 0;
  int ClientHeight = 0;
  QRect Prompt;  // left, top and maximum width; height as given
  QRect Input;
  QRect OkButton;
  QRect CancelButton;
};
TInputLayout InputDialogLayout(int x, int y, int promptHeight, int inputHeight);

// Shows the dialog with value as the initial text, all of it selected (with
// caretAtEnd nothing selected and the caret behind the text, for a text begun by a
// typed character, so that the next key adds to it). True after
// "ОК", with value the edited text (line breaks of the multi-line box included, as
// "\r\n" unless the initial text used bare "\n");
// false after "Отмена", Escape or closing the window, with value unchanged. In the
// multi-line box (200 px high) Enter starts a new line. The focus goes back where it was.
bool InputTextQuery(const QString& caption, const QString& prompt, QString& value, bool multiLine,
                    bool caretAtEnd = false);

// InputTextQuery on a copy of defaultText: the edited text after "ОК", else defaultText.
QString InputText(const QString& caption, const QString& prompt, const QString& defaultText,
                  bool multiLine);
