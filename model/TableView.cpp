// The shown rows of a table window and their texts through the record each shows.
#include "model/TableView.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

// Maps shown rows, counted from 1, to record numbers and passes cell reads on to the loaded rows
// under that number. While whole_ is set, row and record number are equal and records_ is not
// consulted; otherwise row r shows records_[r - 1]. ShowRecords and ShowAll switch between the two
// states, which the lookups here depend on.
TTableView::TTableView(std::shared_ptr<const TTableRows> rows) : rows_(std::move(rows)) {}

void TTableView::ShowRecords(std::vector<uint32_t> records) {
  records_ = std::move(records);
  records_.shrink_to_fit();
  whole_ = false;
}

void TTableView::ShowAll() {
  records_ = {};
  whole_ = true;
}

int TTableView::NearestRowOfRecord(uint32_t record) const {
  const int rows = Rows();
  if (rows == 0) return 0;
  // Record 0 gives row 1, and a number past the last row gives the last row.
  if (whole_) return int(std::clamp<int64_t>(record, 1, rows));
  int best = 1;
  uint32_t bestDistance = UINT32_MAX;
  for (int row = 1; row <= rows; ++row) {
    const uint32_t shown = records_[size_t(row) - 1];
    // The smaller is taken from the larger because an unsigned difference would wrap.
    const uint32_t distance = shown > record ? shown - record : record - shown;
    // With rows showing 7 and 3, record 5 is 2 away from both; row 2 wins because 3 is lower.
    if (distance < bestDistance || (distance == bestDistance && shown < records_[size_t(best) - 1])) {
      best = row;
      bestDistance = distance;
    }
    if (distance == 0) break;
  }
  return best;
}

std::vector<int> TTableView::RowsOfRecords(const std::vector<uint32_t>& records) const {
  std::vector<int> rows(records.size(), 0);
  if (whole_) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i] >= 1 && records[i] <= uint32_t(Rows())) rows[i] = int(records[i]);
    return rows;
  }
  std::unordered_map<uint32_t, size_t> wanted;
  wanted.reserve(records.size());
  // emplace keeps the first index of a repeated record, so the walk fills only that place.
  for (size_t i = 0; i < records.size(); ++i) wanted.emplace(records[i], i);
  for (size_t at = 0; at < records_.size(); ++at)
    if (const auto it = wanted.find(records_[at]); it != wanted.end()) rows[it->second] = int(at) + 1;
  // A record asked for twice gets the row at its first place as well.
  for (size_t i = 0; i < records.size(); ++i) rows[i] = rows[wanted[records[i]]];
  return rows;
}

std::optional<std::vector<uint32_t>> TTableView::AscendingRecords() const {
  // No value means the whole table, while an empty list means that no row is shown.
  if (whole_) return std::nullopt;
  std::vector<uint32_t> records = records_;
  std::sort(records.begin(), records.end());
  return records;
}

std::optional<std::vector<uint32_t>> TTableView::ShownRecords() const {
  if (whole_) return std::nullopt;
  return records_;
}

std::string_view TTableView::CellText(int col, int row, std::string& scratch) const {
  const uint32_t record = RecordOfRow(row);
  return record ? rows_->CellText(col, int(record), scratch) : std::string_view();
}

void TTableView::RowCells(int row, std::span<const int> columns, std::span<TGridCellBytes> cells,
                          std::span<std::string> scratch) const {
  const uint32_t record = RecordOfRow(row);
  if (record) return rows_->RowCells(int(record), columns, cells, scratch);
  // A row without a record clears its cells, so the caller's old contents don't remain.
  for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = {};
}
