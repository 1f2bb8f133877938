// GridSearch: the text tests and the cell walk of the search dialog.
#include "ui/dialogs/GridSearch.h"

#include <algorithm>

#include "foundation/CodePage.h"
#include "foundation/RussianLocale.h"

std::string PrepareSearchText(const std::string& text, const TGridSearchOptions& options) {
  std::string prepared = options.Trim ? TrimControl(text) : text;
  if (options.IgnoreCase)
    prepared = options.Dos866Text ? Dos866TextLowerCase(prepared) : AnsiLowerCase(prepared);
  return prepared;
}

bool CellMatches(const std::string& pattern, const std::string& cell, TGridMatchMode mode) {
  const bool begins = cell.starts_with(pattern);
  const bool ends = cell.ends_with(pattern);
  switch (mode) {
    case TGridMatchMode::Context: return cell.find(pattern) != std::string::npos;
    case TGridMatchMode::Equal: return cell == pattern;
    case TGridMatchMode::Left: return begins;
    case TGridMatchMode::Right: return ends;
    case TGridMatchMode::Middle: {
      // Only the first occurrence counts: abxab does not match ab, although its
      // second ab would neither start nor end it alone.
      const std::size_t at = cell.find(pattern);
      return at != std::string::npos && at >= 1 && at + pattern.size() < cell.size();
    }
    case TGridMatchMode::LeftAndRight: return begins && ends;
  }
  return false;
}

std::optional<TGridCell> FindNextCell(const TGridSearch& search, int currentCol,
                                      int currentRow, int rowCount,
                                      const TGridCellText& cellText) {
  const int items = static_cast<int>(search.Ticked.size());
  int firstItem = std::max(currentCol - 1, 0);
  for (int row = std::max(currentRow, 1); row < rowCount; ++row, firstItem = 0) {
    for (int item = firstItem; item < items; ++item) {
      if (!search.Ticked[static_cast<std::size_t>(item)]) continue;
      const std::string cell = PrepareSearchText(cellText(item + 2, row), search.Options);
      if (CellMatches(search.Pattern, cell, search.Options.Mode)) return TGridCell{item + 2, row};
    }
  }
  return std::nullopt;
}
