// Texts of a string grid's data rows made when they are read, in place of stored
// texts: the table window's rows are views into the record bytes it loaded.
#pragma once

#include <string>

class TGridRowSource {
public:
  virtual ~TGridRowSource() = default;
  // The data rows it gives texts for: 1 .. Rows().
  virtual int Rows() const = 0;
  // The text of cell (col, row), code page 1251, for 1 <= row <= Rows() and any
  // column of the grid, into text (its storage reused). Never throws.
  virtual void CellText(int col, int row, std::string& text) const = 0;
};
