// The cell texts of a string grid, in code page 1251, stored compactly: each column
// keeps the texts of its rows one after another in one byte arena with an end offset
// per row, so a grid of a million rows costs about its text plus four bytes a cell.
// Rows are appended in order (a write at or past the column's last stored row pads
// the gap with empty cells and appends); a write to a row already stored goes to a
// small override map. No object per cell. A new fill reuses the columns' storage.
// The data rows may instead come from a row source, which makes their texts when
// read; writes to those rows go to the override map (edited cells held apart).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/GridRowSource.h"

class TGridStore {
public:
  TGridStore();
  ~TGridStore();

  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }

  // Resizes to at least 1 x 1; cells still inside keep their text, new cells are empty.
  void Resize(int cols, int rows);

  // Empties every cell outside row 0 and column 0, keeping the fixed cells, and resizes.
  // Column 0 keeps its old texts until rows are written into it again (those of a row
  // source excepted, which is dropped). Room for the
  // row offsets of every column is reserved, so a fill appends without regrowing them.
  void ClearData(int cols, int rows);
  // Reserves room for about bytes of text in column col (a fill that knows its sizes
  // appends without copying the arena as it grows); ignored outside the grid.
  void ReserveText(int col, std::size_t bytes);
  // Gives back storage a column holds well beyond its text (after a smaller fill).
  void ReleaseSpare();
  // Rows 1 .. source->Rows() of every column read from source from now on (cells
  // written later excepted), in place of their stored texts; ClearData drops it.
  void SetRowSource(std::shared_ptr<const TGridRowSource> source);

  // A cell's bytes; empty outside the grid. The view lasts until the next read or write.
  std::string_view Get(int col, int row) const;
  // The cells of columns[i] of row into cells[i] (of the same size), as Get gives them
  // or as the row source's bytes that map to them; valid until the next read or write.
  void RowCells(int row, std::span<const int> columns, std::span<TGridCellBytes> cells) const;
  // The bytes every data cell (rows from 1) of column col is made of, where the row
  // source bounds them (TGridRowSource::ColumnBytes) and no cell of the column is
  // written apart from it; null otherwise.
  const TGridByteSet* ColumnBytes(int col) const;
  // Stores a cell's bytes; ignored outside the grid. Throws std::length_error when one
  // column would exceed 4 GiB of text. The next row of a column (the case of a fill)
  // is appended straight into its arena.
  void Set(int col, int row, std::string_view bytes) {
    if (col > 0 && col < cols_ && row >= 0 && row < rows_) {
      TColumn& c = columns_[static_cast<std::size_t>(col)];
      if (row == c.Stored() && !FromSource(row)) {
        c.Append(bytes);
        return;
      }
    }
    SetOther(col, row, bytes);
  }

private:
  struct TColumn {
    std::string arena;
    std::vector<std::uint32_t> ends;  // ends[r]: end of row r's text in arena
    int Stored() const { return static_cast<int>(ends.size()); }
    std::string_view Row(int r) const;
    void Append(std::string_view bytes) {
      if (arena.size() + bytes.size() > MaxArena) ThrowArenaFull();
      arena.append(bytes);
      ends.push_back(static_cast<std::uint32_t>(arena.size()));
    }
    void Truncate(int rows);
  };
  static constexpr std::size_t MaxArena = 0xFFFFFFFFu;
  [[noreturn]] static void ThrowArenaFull();
  void SetOther(int col, int row, std::string_view bytes);  // every case but the fast one
  static std::uint64_t Key(int col, int row);
  std::string_view Lookup(int col, int row) const;  // without bounds checks
  bool FromSource(int row) const { return source_ && row >= 1 && row <= sourceRows_; }

  int cols_ = 1, rows_ = 1;
  std::vector<TColumn> columns_;
  std::unordered_map<std::uint64_t, std::string> overrides_;
  std::unique_ptr<TColumn> keptFixed_;  // column 0 as it was before ClearData
  std::shared_ptr<const TGridRowSource> source_;
  int sourceRows_ = 0;
  // editedRows_[row]: an override holds a cell of that row of the source, so that a
  // walk over the source's rows looks them up only there (the header row's cells
  // are overrides, too).
  std::vector<bool> editedRows_;
  void MarkEditedRows();
  mutable std::string made_;  // storage for the texts the source makes
  mutable std::vector<std::string> madeRow_;  // the same for the cells of one row
};
