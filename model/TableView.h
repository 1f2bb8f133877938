// The shown rows of a table window: which loaded record each shown row stands for.
// The whole table in file order needs no memory; a filtered or sorted view keeps
// one record number (4 bytes) per shown row. The grid reads its rows through the
// view, so that every row shows its own record, column 0 that record's number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/GridRowSource.h"
#include "model/TableRows.h"

class TTableView : public TGridRowSource {
public:
  // Every loaded record in file order.
  explicit TTableView(std::shared_ptr<const TTableRows> rows);

  // Shows records (numbers 1 .. the loaded rows, each at most once) in that order.
  void ShowRecords(std::vector<uint32_t> records);
  // Shows every loaded record in file order.
  void ShowAll();
  // Whether every record is shown in file order.
  bool IsWhole() const { return whole_; }

  // The shown records in ascending order; none for the whole view.
  std::optional<std::vector<uint32_t>> AscendingRecords() const;
  // The shown records in the order shown; none for the whole view.
  std::optional<std::vector<uint32_t>> ShownRecords() const;

  // Shown rows 1 .. Rows().
  int Rows() const override { return whole_ ? (rows_ ? rows_->Rows() : 0) : int(records_.size()); }
  // The record shown in row, 0 outside 1 .. Rows().
  uint32_t RecordOfRow(int row) const {
    if (row < 1 || row > Rows()) return 0;
    return whole_ ? uint32_t(row) : records_[size_t(row) - 1];
  }
  // The row that shows record, else the row of the shown record nearest to it by
  // number (the lower one of two as near); 0 when no row is shown.
  int NearestRowOfRecord(uint32_t record) const;
  // The rows that show records[i], 0 for one not shown: one walk over the shown rows
  // for all of them (a step of many records).
  std::vector<int> RowsOfRecords(const std::vector<uint32_t>& records) const;

  std::string_view CellText(int col, int row, std::string& scratch) const override;
  void RowCells(int row, std::span<const int> columns, std::span<TGridCellBytes> cells,
                std::span<std::string> scratch) const override;
  const TGridByteSet* ColumnBytes(int col) const override { return rows_ ? rows_->ColumnBytes(col) : nullptr; }

private:
  std::shared_ptr<const TTableRows> rows_;
  bool whole_ = true;
  std::vector<uint32_t> records_;  // the shown records, unless whole_
};
