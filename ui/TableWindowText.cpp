// Text rules of the table window's data grid.
#include "ui/TableWindowText.h"


void NormaliseNumericText(std::string& text, int decimals) {
  // Returning here also keeps the cast below from turning a negative count into a huge size.
  if (decimals <= 0) return;
  const std::size_t wanted = static_cast<std::size_t>(decimals);
  const std::size_t comma = text.find(GridDecimalComma);
  if (comma == std::string::npos) {
    text.push_back(GridDecimalComma);
    text.append(wanted, '0');
    return;
  }
  // With decimals 2, "12,5" has comma 2 and behind 1 and gains one zero; "12,345" has behind 3 and
  // is cut to 2 + 1 + 2 = 5 characters, "12,34".
  const std::size_t behind = text.size() - comma - 1;
  if (behind < wanted)
    text.append(wanted - behind, '0');
  else if (behind > wanted)
    text.resize(comma + 1 + wanted);
}

QString TrimRightBlanks(const QString& text) {
  // Testing end first keeps at(end - 1) in range when the text is empty or all blanks.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).unicode() <= 32) --end;
  return text.left(end);
}

QString ClearMarker() { return QString(QChar(1)); }

bool IsClearMarker(const QString& text) { return text.size() == 1 && text.at(0).unicode() == 1; }
