// The table model behind TStringGrid: grid cell (col, row) with col, row >= 1 is model
// cell (row - 1, col - 1); row 0 is the horizontal header and column 0 the vertical
// header. Texts live in a TGridStore as code page 1251 bytes and are decoded in
// data() and headerData() as text of the model's table code page (ui/TextCodec.h).
#pragma once

#include "engine/TableCodePage.h"
#include "ui/GridStore.h"

#include <QAbstractTableModel>

class TStringGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TStringGridModel(QObject* parent = nullptr);

  const TGridStore& Store() const { return store_; }

  // The code page whose text the bytes are (1251 unless set); the views repaint.
  TTableCodePage CodePage() const { return codePage_; }
  void SetCodePage(TTableCodePage codePage);

  // Grid size (fixed row and column included), with the row and column signals.
  void SetSize(int cols, int rows);
  // Stores a cell and tells the views, unless a fill is running.
  void SetCellBytes(int col, int row, std::string_view bytes) {
    store_.Set(col, row, bytes);
    if (!filling_) NotifyCellChanged(col, row);
  }
  // Room for about bytes of text in a column, ahead of a fill.
  void ReserveText(int col, std::size_t bytes) { store_.ReserveText(col, bytes); }

  // During a fill the views keep the old size (texts read as stored so far); EndFill
  // resets them once.
  void BeginFill(int cols, int rows);
  void EndFill();
  bool Filling() const { return filling_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  void CornerChanged();

private:
  void NotifyCellChanged(int col, int row);

  TGridStore store_;
  int shownCols_ = 1, shownRows_ = 1;  // the size the views know
  bool filling_ = false;
  TTableCodePage codePage_ = TableCodePage1251;
};
