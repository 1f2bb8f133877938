// "ОК" in Cyrillic letters on every OK button.
#include "ui/CyrillicOk.h"

QString OkButtonText() { return QStringLiteral("ОК"); }

QString TCyrillicOkTranslator::translate(const char* context, const char* sourceText,
                                         const char* disambiguation, int n) const {
  const QString text = qtRussian_.translate(context, sourceText, disambiguation, n);
  if (text == QStringLiteral("OK")) return OkButtonText();
  if (text == QStringLiteral("&OK")) return u'&' + OkButtonText();
  // A null text lets the next translator answer.
  return QString();
}
