// "ОК" in Cyrillic letters on every OK button: Qt's Russian translation keeps the
// Latin "OK" of the message boxes and button boxes, and the text input dialog shows
// the same text.
#pragma once

#include <QString>
#include <QTranslator>

// The text of the OK buttons, "ОК".
QString OkButtonText();

// Installed after Qt's Russian translation, so that it is asked first: gives "ОК" where
// that translation gives the Latin "OK" (and "&ОК" for "&OK"), and leaves every other
// text to it.
class TCyrillicOkTranslator : public QTranslator {
public:
  // qtRussian must outlive this translator.
  explicit TCyrillicOkTranslator(const QTranslator& qtRussian) : qtRussian_(qtRussian) {}

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }

private:
  const QTranslator& qtRussian_;
};
