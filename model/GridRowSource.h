// Texts of a string grid's data rows made when they are read, in place of stored
// texts: the table window's rows are views into the record bytes it loaded.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "foundation/ByteTable.h"

// A cell as a walk over many cells reads it: Bytes whose text is Map applied to each
// byte, or (Map null) the text itself, code page 1251. A walk that tests the bytes
// through Map spares making the text.
struct TGridCellBytes {
  std::string_view Bytes;
  const TByteTable* Map = nullptr;
};

// Which byte values (code page 1251) a set of texts may hold.
using TGridByteSet = std::array<bool, 256>;

class TGridRowSource {
public:
  virtual ~TGridRowSource() = default;
  // The data rows it gives texts for: 1 .. Rows().
  virtual int Rows() const = 0;
  // The text of cell (col, row), code page 1251, for 1 <= row <= Rows() and any
  // column of the grid: a view into scratch (the caller's storage, reused) or into
  // the source's own, valid until the next call. Never throws.
  virtual std::string_view CellText(int col, int row, std::string& scratch) const = 0;
  // The cells of columns[i] of row into cells[i], each the text CellText gives or
  // bytes that map to it, with scratch[i] as that cell's storage (the three of one
  // size); valid until the next call. Never throws. This one reads each by CellText.
  virtual void RowCells(int row, std::span<const int> columns, std::span<TGridCellBytes> cells,
                        std::span<std::string> scratch) const {
    for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = {CellText(columns[i], row, scratch[i])};
  }
  // The bytes that every text CellText gives in column col is made of, where the
  // source bounds them (a walk passes over a column without the bytes it looks for);
  // null: any byte. This one bounds none.
  virtual const TGridByteSet* ColumnBytes(int) const { return nullptr; }
};
