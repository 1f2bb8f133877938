// GridSearch: the text tests and the cell walk of the search dialog.
#include "operations/GridSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine/CodePageIconv.h"
#include "engine/LetterCase.h"
#include "foundation/CodePage.h"
#include "foundation/RussianLocale.h"

namespace {

using TLowerTable = std::array<unsigned char, 256>;

TLowerTable LowerTableOf(unsigned char (*lower)(unsigned char)) {
  TLowerTable table{};
  for (int c = 0; c < 256; ++c) table[std::size_t(c)] = lower(static_cast<unsigned char>(c));
  return table;
}

// The lower case of every byte: by the Russian rules of 1251, for text that came
// from 866, whose box drawing and signs keep their bytes, or of the other code page.
const TLowerTable& LowerCaseTable(const TGridSearchOptions& options) {
  static const TLowerTable ansi = LowerTableOf(AnsiLowerChar);
  static const TLowerTable dos866 = LowerTableOf(Dos866TextLowerChar);
  if (IsOtherCodePage(options.CodePage)) {
    static std::array<TLowerTable, 256> others;
    static std::array<std::once_flag, 256> made;
    std::call_once(made[options.CodePage], [&] {
      for (int c = 0; c < 256; ++c)
        others[options.CodePage][size_t(c)] = CodePageLowerChar(options.CodePage, (unsigned char)(c));
    });
    return others[options.CodePage];
  }
  return options.CodePage == TableCodePage866 ? dos866 : ansi;
}

// A UTF-8 table's letters beyond ASCII take more than a byte, and a letter's two
// cases may begin with different bytes: its texts are lower-cased whole.
bool FoldsUtf8(const TGridSearchOptions& options) {
  return options.IgnoreCase && options.CodePage == TableCodePageUtf8;
}

constexpr std::size_t MaxFirstBytes = 4;

// How the matching sees the bytes of a cell whose text is Map applied to them (Map
// null: the bytes are the text): Fold[b] the byte of the prepared text (mapped, then
// lower-cased or not), Control[b] whether the text byte has code 0..32 (trimmed).
// First holds the bytes whose Fold is the pattern's first byte when they are at most
// MaxFirstBytes (FirstCount), so that a cell is scanned for them a word at a time.
struct TCellReading {
  const TByteTable* Map = nullptr;
  TByteTable Fold{};
  std::array<bool, 256> Control{};
  std::array<uint64_t, MaxFirstBytes> First{};  // each byte in all eight of a word
  std::size_t FirstCount = 0;
  // Whether a trimmed byte reads as the pattern's first or last byte: else every
  // occurrence lies within the trimmed cell.
  bool ControlAtEnds = false;

  TCellReading(std::string_view pattern, const TByteTable* map, const TLowerTable* lower) : Map(map) {
    for (int b = 0; b < 256; ++b) {
      const unsigned char text = map ? (*map)[std::size_t(b)] : static_cast<unsigned char>(b);
      Fold[std::size_t(b)] = lower ? (*lower)[text] : text;
      Control[std::size_t(b)] = text <= 32;
    }
    for (int b = 0; b < 256 && !pattern.empty(); ++b) {
      if (Fold[std::size_t(b)] != static_cast<unsigned char>(pattern[0])) continue;
      if (FirstCount < MaxFirstBytes) First[FirstCount] = 0x0101010101010101ull * uint64_t(b);
      ++FirstCount;
    }
    for (int b = 0; b < 256 && !pattern.empty(); ++b)
      if (Control[std::size_t(b)] && (Fold[std::size_t(b)] == static_cast<unsigned char>(pattern.front()) ||
                                      Fold[std::size_t(b)] == static_cast<unsigned char>(pattern.back())))
        ControlAtEnds = true;
  }
  unsigned char operator()(char c) const { return Fold[static_cast<unsigned char>(c)]; }
};

std::string_view Trimmed(std::string_view text, const std::array<bool, 256>& control) {
  const auto isControl = [&](char c) { return control[static_cast<unsigned char>(c)]; };
  // Fields are padded with blanks: eight of them are passed over at a time, and the
  // blanks behind the last other byte of a word are counted at once.
  constexpr uint64_t Blanks = 0x2020202020202020ull;
  while (control[' '] && text.size() >= 8) {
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

// Whether fold(cell[at..]) begins with pattern.
bool EqualAt(std::string_view pattern, std::string_view cell, std::size_t at, const TCellReading& fold) {
  if (at > cell.size() || cell.size() - at < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (fold(cell[at + i]) != static_cast<unsigned char>(pattern[i])) return false;
  return true;
}

// 0x80 in each byte of word that is zero, and nothing else.
uint64_t ZeroBytes(uint64_t word) {
  constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((word & Low7) + Low7) | word | Low7);
}

// The first position of pattern in fold(cell), npos when none.
std::size_t FindIn(std::string_view pattern, std::string_view cell, const TCellReading& fold) {
  if (pattern.empty()) return 0;
  if (cell.size() < pattern.size() || fold.FirstCount == 0) return std::string_view::npos;
  const std::size_t last = cell.size() - pattern.size();  // the last place it may start
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Few bytes fold to the pattern's first one: the places of those in a word of
    // the cell (its first byte the lowest) are found at once, and only they compared.
    if (fold.FirstCount <= MaxFirstBytes)
      for (; at <= last && at + 8 <= cell.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, cell.data() + at, 8);
        uint64_t hits = 0;
        for (std::size_t k = 0; k < fold.FirstCount; ++k) hits |= ZeroBytes(word ^ fold.First[k]);
        for (; hits != 0; hits &= hits - 1) {
          const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(hits) / 8);
          if (place > last) return std::string_view::npos;
          if (EqualAt(pattern, cell, place, fold)) return place;
        }
      }
  }
  for (; at <= last; ++at)
    if (fold(cell[at]) == static_cast<unsigned char>(pattern[0]) && EqualAt(pattern, cell, at, fold))
      return at;
  return std::string_view::npos;
}

// CellMatches of fold(cell).
bool FoldedMatches(std::string_view pattern, std::string_view cell, TGridMatchMode mode,
                   const TCellReading& fold) {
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

// The readings of one search, one for each map its cells come with (a few: the
// texts themselves and the code page conversions of the fields' bytes).
class TSearchReadings {
public:
  explicit TSearchReadings(const TGridSearch& search)
      : search_(search), lower_(search.Options.IgnoreCase ? &LowerCaseTable(search.Options) : nullptr) {
    readings_.emplace_back(search.Pattern, nullptr, lower_);
  }

  // Whether a text of those bytes may match: none starts the pattern otherwise.
  bool MayMatch(const TGridByteSet& bytes) const {
    if (search_.Pattern.empty() || FoldsUtf8(search_.Options)) return true;
    const TCellReading& text = readings_.front();
    const auto first = static_cast<unsigned char>(search_.Pattern[0]);
    for (int b = 0; b < 256; ++b)
      if (bytes[std::size_t(b)] && text.Fold[std::size_t(b)] == first) return true;
    return false;
  }

  bool Matches(const TGridCellBytes& cell) {
    if (FoldsUtf8(search_.Options)) {
      std::string text(cell.Bytes);
      if (cell.Map != nullptr)
        for (char& c : text) c = static_cast<char>((*cell.Map)[static_cast<unsigned char>(c)]);
      const std::string folded = PrepareSearchText(text, search_.Options);
      return CellMatches(search_.Pattern, folded, search_.Options.Mode);
    }
    const TCellReading& fold = ReadingOf(cell.Map);
    // No byte of the cell can start the pattern: no mode matches.
    if (fold.FirstCount == 0 && !search_.Pattern.empty()) return false;
    // Whether the pattern occurs does not depend on the trimming where no trimmed
    // byte can start or end it.
    const bool trim = search_.Options.Trim &&
                      (search_.Options.Mode != TGridMatchMode::Context || fold.ControlAtEnds);
    const std::string_view text = trim ? Trimmed(cell.Bytes, fold.Control) : cell.Bytes;
    return FoldedMatches(search_.Pattern, text, search_.Options.Mode, fold);
  }

private:
  const TCellReading& ReadingOf(const TByteTable* map) {
    for (const TCellReading& reading : readings_)
      if (reading.Map == map) return reading;
    return readings_.emplace_back(search_.Pattern, map, lower_);
  }

  const TGridSearch& search_;
  const TLowerTable* lower_;
  std::vector<TCellReading> readings_;
};

const std::array<bool, 256>& TextControls() {
  static const TCellReading text({}, nullptr, nullptr);
  return text.Control;
}

}  // namespace

std::string PrepareSearchText(const std::string& text, const TGridSearchOptions& options) {
  std::string prepared(options.Trim ? Trimmed(text, TextControls()) : std::string_view(text));
  if (FoldsUtf8(options)) {
    prepared = Utf8LowerCase(prepared);
  } else if (options.IgnoreCase) {
    const TLowerTable& lower = LowerCaseTable(options);
    for (char& c : prepared) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
  }
  return prepared;
}

bool CellMatches(std::string_view pattern, std::string_view cell, TGridMatchMode mode) {
  return FoldedMatches(pattern, cell, mode, TCellReading(pattern, nullptr, nullptr));
}

std::optional<TGridCell> FindNextCell(const TGridSearch& search, int currentCol,
                                      int currentRow, int rowCount,
                                      const TGridCellText& cellText) {
  std::vector<std::string> texts;
  return FindNextCell(search, currentCol, currentRow, rowCount,
                      [&](int row, std::span<const int> columns, std::span<TGridCellBytes> cells) {
                        // Each view lasts only until the next read: the row's texts are kept.
                        texts.resize(columns.size());
                        for (std::size_t i = 0; i < columns.size(); ++i) {
                          texts[i] = cellText(columns[i], row);
                          cells[i] = {texts[i]};
                        }
                      });
}

std::optional<TGridCell> FindNextCell(const TGridSearch& search, int currentCol,
                                      int currentRow, int rowCount,
                                      const TGridRowCells& rowCells,
                                      const TGridColumnBytes& columnBytes) {
  TSearchReadings readings(search);
  // The grid columns of the ticked items that may match, in order.
  std::vector<int> columns;
  for (std::size_t item = 0; item < search.Ticked.size(); ++item) {
    const int col = static_cast<int>(item) + 2;
    const TGridByteSet* bytes = columnBytes ? columnBytes(col) : nullptr;
    if (search.Ticked[item] && (!bytes || readings.MayMatch(*bytes))) columns.push_back(col);
  }
  std::vector<TGridCellBytes> cells(columns.size());
  // In the first row the columns from the one right of the current cell.
  auto first = std::lower_bound(columns.begin(), columns.end(), std::max(currentCol - 1, 0) + 2);
  for (int row = std::max(currentRow, 1); row < rowCount; ++row, first = columns.begin()) {
    const std::span<const int> rowColumns(first, columns.end());
    const std::span<TGridCellBytes> rowCellsRead(cells.data(), rowColumns.size());
    rowCells(row, rowColumns, rowCellsRead);
    for (std::size_t i = 0; i < rowColumns.size(); ++i)
      if (readings.Matches(rowCellsRead[i])) return TGridCell{rowColumns[i], row};
  }
  return std::nullopt;
}
