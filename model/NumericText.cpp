// The numeric rule of the table window's cells.
#include "model/NumericText.h"

void NormaliseNumericText(std::string& text, int decimals) {
  if (decimals <= 0) return;
  const std::size_t wanted = static_cast<std::size_t>(decimals);
  const std::size_t comma = text.find(GridDecimalComma);
  // A point does not count as the comma: with 2 decimals "1.5" becomes "1.5,00", so callers
  // convert it first.
  if (comma == std::string::npos) {
    text.push_back(GridDecimalComma);
    text.append(wanted, '0');
    return;
  }
  // With 2 decimals, "3,5" has 1 digit behind and becomes "3,50"; "3,149" has 3 and becomes
  // "3,14".
  const std::size_t behind = text.size() - comma - 1;
  if (behind < wanted)
    text.append(wanted - behind, '0');
  else if (behind > wanted)
    text.resize(comma + 1 + wanted);
}
