// Text rules of the table window's data grid.
#include "ui/TableWindowText.h"

#include "ui/TextCodec.h"

// Words the damage notice and tests cell texts by character code, keeping no state.
QString ReadOnlyTableText(const std::string& reason) {
  return QStringLiteral("Таблица повреждена и открыта только для чтения:\n") + FromCp1251(reason);
}

QString TrimRightBlanks(const QString& text) {
  // "AB  " ends at 2; blanks alone end at 0 and give an empty text.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).unicode() <= 32) --end;
  return text.left(end);
}

QString ClearMarker() { return QString(QChar(1)); }

bool IsClearMarker(const QString& text) { return text.size() == 1 && text.at(0).unicode() == 1; }
