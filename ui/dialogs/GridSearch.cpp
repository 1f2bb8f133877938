// GridSearch: the text tests and the cell walk of the search dialog.
#include "ui/dialogs/GridSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/CodePage.h"
#include "foundation/RussianLocale.h"

namespace {

using TLowerTable = std::array<unsigned char, 256>;

TLowerTable LowerTableOf(unsigned char (*lower)(unsigned char)) {
  TLowerTable table{};
  for (int c = 0; c < 256; ++c) table[std::size_t(c)] = lower(static_cast<unsigned char>(c));
  return table;
}

// The lower case of every byte, looked up once per byte of every cell walked: by
// the Russian rules of 1251, or for text that came from 866, whose box drawing and
// signs keep their bytes.
const TLowerTable& LowerCaseTable(const TGridSearchOptions& options) {
  static const TLowerTable ansi = LowerTableOf(AnsiLowerChar);
  static const TLowerTable dos866 = LowerTableOf(Dos866TextLowerChar);
  return options.Dos866Text ? dos866 : ansi;
}

std::string_view Trimmed(std::string_view text) {
  const auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  // Fields are padded with blanks: eight of them are passed over at a time, and the
  // blanks behind the last other byte of a word are counted at once.
  constexpr uint64_t Blanks = 0x2020202020202020ull;
  while (text.size() >= 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + text.size() - 8, 8);
    const uint64_t others = word ^ Blanks;  // zero bytes where blanks are
    if (others == 0) {
      text.remove_suffix(8);
      continue;
    }
    // The last byte of the text is the word's most significant byte.
    if constexpr (std::endian::native == std::endian::little)
      text.remove_suffix(static_cast<std::size_t>(std::countl_zero(others) / 8));
    break;
  }
  while (!text.empty() && isControl(text.back())) text.remove_suffix(1);
  while (!text.empty() && isControl(text.front())) text.remove_prefix(1);
  return text;
}

// The cell's bytes as the matching sees them: through the lower-case table, or as
// they are. A walk matches every cell without making its prepared copy.
struct TFold {
  const std::array<unsigned char, 256>* Lower = nullptr;
  char operator()(char c) const {
    return Lower ? static_cast<char>((*Lower)[static_cast<unsigned char>(c)]) : c;
  }
};

// Whether fold(cell[at..]) begins with pattern.
bool EqualAt(std::string_view pattern, std::string_view cell, std::size_t at, TFold fold) {
  if (at > cell.size() || cell.size() - at < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (fold(cell[at + i]) != pattern[i]) return false;
  return true;
}

// The first position of pattern in fold(cell), npos when none.
std::size_t FindIn(std::string_view pattern, std::string_view cell, TFold fold) {
  if (pattern.empty()) return 0;
  if (cell.size() < pattern.size()) return std::string_view::npos;
  for (std::size_t at = 0; at + pattern.size() <= cell.size(); ++at)
    if (fold(cell[at]) == pattern[0] && EqualAt(pattern, cell, at, fold)) return at;
  return std::string_view::npos;
}

// CellMatches of fold(cell).
bool FoldedMatches(std::string_view pattern, std::string_view cell, TGridMatchMode mode, TFold fold) {
  const auto begins = [&] { return EqualAt(pattern, cell, 0, fold); };
  const auto ends = [&] {
    return cell.size() >= pattern.size() && EqualAt(pattern, cell, cell.size() - pattern.size(), fold);
  };
  switch (mode) {
    case TGridMatchMode::Context: return FindIn(pattern, cell, fold) != std::string_view::npos;
    case TGridMatchMode::Equal: return cell.size() == pattern.size() && begins();
    case TGridMatchMode::Left: return begins();
    case TGridMatchMode::Right: return ends();
    case TGridMatchMode::Middle: {
      // Only the first occurrence counts: abxab does not match ab, although its
      // second ab would neither start nor end it alone.
      const std::size_t at = FindIn(pattern, cell, fold);
      return at != std::string_view::npos && at >= 1 && at + pattern.size() < cell.size();
    }
    case TGridMatchMode::LeftAndRight: return begins() && ends();
  }
  return false;
}

}  // namespace

std::string PrepareSearchText(const std::string& text, const TGridSearchOptions& options) {
  std::string prepared(options.Trim ? Trimmed(text) : std::string_view(text));
  if (options.IgnoreCase) {
    const TFold lower{&LowerCaseTable(options)};
    for (char& c : prepared) c = lower(c);
  }
  return prepared;
}

bool CellMatches(std::string_view pattern, std::string_view cell, TGridMatchMode mode) {
  return FoldedMatches(pattern, cell, mode, TFold{});
}

std::optional<TGridCell> FindNextCell(const TGridSearch& search, int currentCol,
                                      int currentRow, int rowCount,
                                      const TGridCellText& cellText) {
  const TFold fold{search.Options.IgnoreCase ? &LowerCaseTable(search.Options) : nullptr};
  const bool trim = search.Options.Trim;
  const TGridMatchMode mode = search.Options.Mode;
  // The grid columns of the ticked items, in order.
  std::vector<int> columns;
  for (std::size_t item = 0; item < search.Ticked.size(); ++item)
    if (search.Ticked[item]) columns.push_back(static_cast<int>(item) + 2);
  // In the first row the columns from the one right of the current cell.
  auto first = std::lower_bound(columns.begin(), columns.end(), std::max(currentCol - 1, 0) + 2);
  for (int row = std::max(currentRow, 1); row < rowCount; ++row, first = columns.begin()) {
    for (auto col = first; col != columns.end(); ++col) {
      const std::string_view text = cellText(*col, row);
      if (FoldedMatches(search.Pattern, trim ? Trimmed(text) : text, mode, fold)) return TGridCell{*col, row};
    }
  }
  return std::nullopt;
}
