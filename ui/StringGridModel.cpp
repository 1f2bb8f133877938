// The table model behind TStringGrid.
#include "ui/StringGridModel.h"

#include "ui/TextCodec.h"

#include <algorithm>

// Presents a store that counts the fixed row and column to Qt views that do not, so indexes shift
// by one at each crossing. The size told to the views is kept apart from the store's: outside a
// fill SetSize moves both together, while during a fill only the store changes and EndFill
// publishes the result in one model reset.
TStringGridModel::TStringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows_ - 1;
}

int TStringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownCols_ - 1;
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return FromTableText(store_.Get(index.column() + 1, index.row() + 1), codePage_);
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  return FromTableText(orientation == Qt::Horizontal ? store_.Get(section + 1, 0)
                                                     : store_.Get(0, section + 1),
                       codePage_);
}

void TStringGridModel::SetCodePage(TTableCodePage codePage) {
  if (codePage == codePage_) return;
  codePage_ = codePage;
  // During a fill the reset in EndFill makes the views read everything again; without a data cell,
  // index(0, 0) would be invalid.
  if (filling_ || shownRows_ < 2 || shownCols_ < 2) return;
  emit dataChanged(index(0, 0), index(shownRows_ - 2, shownCols_ - 2));
  emit headerDataChanged(Qt::Horizontal, 0, shownCols_ - 2);
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TStringGridModel::SetSize(int cols, int rows) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  if (filling_) {
    store_.Resize(cols, rows);
    return;
  }
  if (cols > shownCols_) {
    // Model columns are grid columns less one: growing from 3 to 5 inserts model columns 2 to 3.
    // The shown count must change between the begin and end calls, as Qt expects the new count at
    // the end.
    beginInsertColumns(QModelIndex(), shownCols_ - 1, cols - 2);
    store_.Resize(cols, shownRows_);
    shownCols_ = cols;
    endInsertColumns();
  } else if (cols < shownCols_) {
    beginRemoveColumns(QModelIndex(), cols - 1, shownCols_ - 2);
    // Still the old row count: rows change in their own step below, under their own signals.
    store_.Resize(cols, shownRows_);
    shownCols_ = cols;
    endRemoveColumns();
  }
  if (rows > shownRows_) {
    beginInsertRows(QModelIndex(), shownRows_ - 1, rows - 2);
    store_.Resize(shownCols_, rows);
    shownRows_ = rows;
    endInsertRows();
  } else if (rows < shownRows_) {
    beginRemoveRows(QModelIndex(), rows - 1, shownRows_ - 2);
    store_.Resize(shownCols_, rows);
    shownRows_ = rows;
    endRemoveRows();
  }
}

void TStringGridModel::NotifyCellChanged(int col, int row) {
  // Writes outside the shown size notify nobody, as no valid index exists for them.
  if (col < 0 || row < 0 || col >= shownCols_ || row >= shownRows_) return;
  if (col == 0 && row == 0) {
    emit CornerChanged();
  } else if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
  } else if (col == 0) {
    emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
  } else {
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i, {Qt::DisplayRole});
  }
}

void TStringGridModel::BeginFill(int cols, int rows) {
  filling_ = true;
  store_.ClearData(cols, rows);
}

void TStringGridModel::EndFill() {
  // Without a running fill no reset is sent, which would cost the views their selection and
  // current cell.
  if (!filling_) return;
  store_.ReleaseSpare();
  beginResetModel();
  filling_ = false;
  shownCols_ = store_.ColCount();
  shownRows_ = store_.RowCount();
  endResetModel();
  // The corner belongs to neither header's sections, so it has its own signal.
  emit CornerChanged();
}
