// The cell texts of a string grid, in code page 1251, stored compactly: each column
// keeps the texts of its rows one after another in one byte arena with an end offset
// per row, so a grid of a million rows costs about its text plus four bytes a cell.
// Rows are appended in order (a write at or past the column's last stored row pads
// the gap with empty cells and appends); a write to a row already stored goes to a
// small override map. No object per cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TGridStore {
public:
  TGridStore();
  ~TGridStore();

  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }

  // Resizes to at least 1 x 1; cells still inside keep their text, new cells are empty.
  void Resize(int cols, int rows);

  // Empties every cell outside row 0 and column 0, keeping the fixed cells, and resizes.
  // Column 0 keeps its old texts until rows are written into it again.
  void ClearData(int cols, int rows);

  // A cell's bytes; empty outside the grid. The view lasts until the next write.
  std::string_view Get(int col, int row) const;
  // Stores a cell's bytes; ignored outside the grid. Throws std::length_error when one
  // column would exceed 4 GiB of text.
  void Set(int col, int row, std::string_view bytes);

private:
  struct TColumn {
    std::string arena;
    std::vector<std::uint32_t> ends;  // ends[r]: end of row r's text in arena
    int Stored() const { return static_cast<int>(ends.size()); }
    std::string_view Row(int r) const;
    void Append(std::string_view bytes);
    void Truncate(int rows);
  };
  static std::uint64_t Key(int col, int row);
  std::string_view Lookup(int col, int row) const;  // without bounds checks

  int cols_ = 1, rows_ = 1;
  std::vector<TColumn> columns_;
  std::unordered_map<std::uint64_t, std::string> overrides_;
  std::unique_ptr<TColumn> keptFixed_;  // column 0 as it was before ClearData
};
