// Compact cell storage of the string grid.
#include "ui/GridStore.h"

#include "ui/TextCodec.h"

#include <algorithm>
#include <stdexcept>

std::string_view TGridStore::TColumn::Row(int r) const {
  const std::uint32_t begin = r == 0 ? 0 : ends[static_cast<std::size_t>(r) - 1];
  return std::string_view(arena).substr(begin, ends[static_cast<std::size_t>(r)] - begin);
}

void TGridStore::ThrowArenaFull() {
  throw std::length_error(ToCp1251(QStringLiteral("Слишком много текста в столбце таблицы")));
}

void TGridStore::TColumn::Truncate(int rows) {
  if (rows >= Stored()) return;
  ends.resize(static_cast<std::size_t>(rows));
  arena.resize(ends.empty() ? 0 : ends.back());
}

TGridStore::TGridStore() : columns_(1) {}
TGridStore::~TGridStore() = default;

std::uint64_t TGridStore::Key(int col, int row) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) |
         static_cast<std::uint32_t>(row);
}

void TGridStore::Resize(int cols, int rows) {
  cols_ = std::max(cols, 1);
  rows_ = std::max(rows, 1);
  columns_.resize(static_cast<std::size_t>(cols_));
  for (TColumn& c : columns_) c.Truncate(rows_);
  if (keptFixed_) keptFixed_->Truncate(rows_);
  std::erase_if(overrides_, [this](const auto& entry) {
    return static_cast<int>(entry.first >> 32) >= cols_ ||
           static_cast<int>(entry.first & 0xFFFFFFFFu) >= rows_;
  });
  MarkEditedRows();
}

void TGridStore::MarkEditedRows() {
  editedRows_.assign(source_ ? static_cast<std::size_t>(sourceRows_) + 1 : 0, false);
  for (const auto& entry : overrides_) {
    const int row = static_cast<int>(entry.first & 0xFFFFFFFFu);
    if (FromSource(row)) editedRows_[static_cast<std::size_t>(row)] = true;
  }
}

void TGridStore::ClearData(int cols, int rows) {
  // Column 0 is compacted into keptFixed_ (overrides folded in) and read from there
  // until the fill writes its rows again; the other columns keep only row 0. The rows
  // of a row source are not kept: the fill gives its own.
  auto kept = std::make_unique<TColumn>();
  const int keptRows = source_ ? 1 : rows_;
  for (int r = 0; r < keptRows; ++r) kept->Append(Get(0, r));
  std::vector<std::string> header;
  for (int c = 0; c < cols_; ++c) header.emplace_back(Get(c, 0));
  overrides_.clear();
  // The columns keep their storage: a reload of the same table fills it again
  // without new memory; ReleaseSpare gives back what a smaller fill left unused.
  for (int c = 0; c < cols_; ++c) {
    TColumn& column = columns_[static_cast<std::size_t>(c)];
    column.Truncate(0);
    column.Append(header[static_cast<std::size_t>(c)]);
  }
  keptFixed_ = std::move(kept);
  source_.reset();
  sourceRows_ = 0;
  Resize(cols, rows);
  for (TColumn& c : columns_) c.ends.reserve(static_cast<std::size_t>(rows_));
}

void TGridStore::ReserveText(int col, std::size_t bytes) {
  if (col < 0 || col >= cols_) return;
  columns_[static_cast<std::size_t>(col)].arena.reserve(std::min(bytes, MaxArena));
}

void TGridStore::ReleaseSpare() {
  constexpr std::size_t Slack = 1 << 16;
  for (TColumn& c : columns_) {
    if (c.arena.capacity() > 2 * c.arena.size() + Slack) c.arena.shrink_to_fit();
    if (c.ends.capacity() > 2 * c.ends.size() + Slack) c.ends.shrink_to_fit();
  }
}

void TGridStore::SetRowSource(std::shared_ptr<const TGridRowSource> source) {
  source_ = std::move(source);
  sourceRows_ = source_ ? source_->Rows() : 0;
  // Texts stored for the rows the source now gives are no longer read.
  for (TColumn& c : columns_) c.Truncate(std::min(c.Stored(), 1));
  std::erase_if(overrides_, [this](const auto& entry) {
    return FromSource(static_cast<int>(entry.first & 0xFFFFFFFFu));
  });
  MarkEditedRows();
  if (sourceRows_ > 0) keptFixed_.reset();
}

std::string_view TGridStore::Lookup(int col, int row) const {
  if (!overrides_.empty()) {
    auto it = overrides_.find(Key(col, row));
    if (it != overrides_.end()) return it->second;
  }
  if (FromSource(row)) return source_->CellText(col, row, made_);
  const TColumn& c = columns_[static_cast<std::size_t>(col)];
  if (row < c.Stored()) return c.Row(row);
  if (col == 0 && keptFixed_ && row < keptFixed_->Stored()) return keptFixed_->Row(row);
  return {};
}

std::string_view TGridStore::Get(int col, int row) const {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
  return Lookup(col, row);
}

void TGridStore::RowCells(int row, std::span<const int> columns,
                          std::span<TGridCellBytes> cells) const {
  if (!FromSource(row) || row >= rows_) {
    for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = {Get(columns[i], row)};
    return;
  }
  if (madeRow_.size() < columns.size()) madeRow_.resize(columns.size());
  source_->RowCells(row, columns, cells, std::span(madeRow_).first(columns.size()));
  // Cells outside the grid and edited cells, as Get reads them.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int col = columns[i];
    if (col < 0 || col >= cols_) {
      cells[i] = {};
    } else if (editedRows_[static_cast<std::size_t>(row)]) {
      const auto it = overrides_.find(Key(col, row));
      if (it != overrides_.end()) cells[i] = {it->second};
    }
  }
}

const TGridByteSet* TGridStore::ColumnBytes(int col) const {
  if (!source_ || col < 0 || col >= cols_) return nullptr;
  // Rows behind the source's hold stored texts, edited cells any text.
  if (columns_[static_cast<std::size_t>(col)].Stored() > sourceRows_ + 1) return nullptr;
  if (col == 0 && keptFixed_) return nullptr;
  for (const auto& entry : overrides_)
    if (static_cast<int>(entry.first >> 32) == col && (entry.first & 0xFFFFFFFFu) != 0) return nullptr;
  return source_->ColumnBytes(col);
}

void TGridStore::SetOther(int col, int row, std::string_view bytes) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  TColumn& c = columns_[static_cast<std::size_t>(col)];
  if (row < c.Stored() || FromSource(row)) {
    overrides_[Key(col, row)] = std::string(bytes);
    if (FromSource(row)) editedRows_[static_cast<std::size_t>(row)] = true;
    return;
  }
  // The gap up to row is padded with what the cells show now (empty, or column 0's kept
  // text); the rows of a source only hold their place, as they are read from it.
  while (c.Stored() < row)
    c.Append(FromSource(c.Stored()) ? std::string_view() : Lookup(col, c.Stored()));
  c.Append(bytes);
  if (col == 0 && keptFixed_ && keptFixed_->Stored() <= c.Stored()) keptFixed_.reset();
}
