// Texts of a string grid's data rows made when they are read, in place of stored
// texts: the table window's rows are views into the record bytes it loaded.
#pragma once

#include <string>
#include <string_view>

class TGridRowSource {
public:
  virtual ~TGridRowSource() = default;
  // The data rows it gives texts for: 1 .. Rows().
  virtual int Rows() const = 0;
  // The text of cell (col, row), code page 1251, for 1 <= row <= Rows() and any
  // column of the grid: a view into scratch (the caller's storage, reused) or into
  // the source's own, valid until the next call. Never throws.
  virtual std::string_view CellText(int col, int row, std::string& scratch) const = 0;
};
