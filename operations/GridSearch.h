// GridSearch: the text tests and the cell walk of the search dialog (TSearchDialog), on code
// page 1251 bytes and free of Qt, so that they are tested directly.
//
// The dialog searches the texts shown in a table window's data grid: column 0 the
// record number, column 1 the deletion mark, field item k in column k + 2, records
// from row 1. Texts compare byte for byte after PrepareSearchText; letter case is
// ignored only through that lower-casing.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TableCodePage.h"
#include "model/GridRowSource.h"

// How a cell text c must relate to the search text t.
enum class TGridMatchMode {
  Context,      // t occurs anywhere in c
  Equal,        // c equals t
  Left,         // c begins with t
  Right,        // c ends with t (a cell shorter than t never matches)
  Middle,       // the first occurrence of t neither starts c nor ends it
  LeftAndRight  // c begins and ends with t; the two may overlap, so c == t matches
};

struct TGridSearchOptions {
  bool Trim = true;        // codes 0..32 removed at both ends of the search text and of cells
  bool IgnoreCase = true;  // both lower-cased by the Russian rules (Cyrillic included)
  TGridMatchMode Mode = TGridMatchMode::Context;
  // The code page of the window's texts. 866: 866 text in 1251 bytes, only 866's
  // letters change case, never the bytes of its box drawing and signs; 1251: its own
  // letters; the other code pages (the table's own bytes): their own letters.
  TTableCodePage CodePage = TableCodePage866;
};

// The text as the options prepare it: trimmed, then lower-cased.
std::string PrepareSearchText(const std::string& text, const TGridSearchOptions& options);

// Whether the prepared cell matches the prepared, non-empty pattern in that mode.
bool CellMatches(std::string_view pattern, std::string_view cell, TGridMatchMode mode);

struct TGridCell {
  int Col = 0;
  int Row = 0;
};

// One search: the prepared pattern (non-empty), the ticked items (item k stands for
// grid column k + 2) and the options the cells are prepared and tested by.
struct TGridSearch {
  std::string Pattern;
  std::vector<bool> Ticked;
  TGridSearchOptions Options;
};

// The text of a grid cell, code page 1251; the view lasts until the next call.
using TGridCellText = std::function<std::string_view(int col, int row)>;

// The first matching cell after the current one (currentCol, currentRow): rows from
// currentRow to rowCount - 1 in order; in the first row the items from currentCol - 1
// (the column right of the current cell), in later rows from item 0; only ticked
// items are read. No wrap to the top: nullopt when nothing matches up to the end.
std::optional<TGridCell> FindNextCell(const TGridSearch& search, int currentCol,
                                      int currentRow, int rowCount,
                                      const TGridCellText& cellText);

// The cells of one grid row: cells[i] of grid column columns[i] (the two of one
// size), each its text or bytes that map to it; the views last until the next call.
using TGridRowCells =
    std::function<void(int row, std::span<const int> columns, std::span<TGridCellBytes> cells)>;

// The bytes that every data cell of a grid column is made of, where they are
// bounded (TStringGrid::ColumnBytes); null: any byte.
using TGridColumnBytes = std::function<const TGridByteSet*(int col)>;

// The same walk with the cells read a row at a time (TStringGrid::RowCells), and
// without the columns whose bytes never start the pattern (columnBytes, when given):
// the same cell found as by their texts one at a time.
std::optional<TGridCell> FindNextCell(const TGridSearch& search, int currentCol,
                                      int currentRow, int rowCount,
                                      const TGridRowCells& rowCells,
                                      const TGridColumnBytes& columnBytes = {});
