// The view of a grid's frozen columns: laid over the grid's left part, on the grid's
// model and selection, it shows the first columns at the left edge while the grid
// scrolls sideways (TStringGrid::SetFrozenCols).
#pragma once

#include <QTableView>

class TStringGrid;

class TFrozenColumns : public QTableView {
  Q_OBJECT
public:
  explicit TFrozenColumns(TStringGrid* grid);

  // Takes the grid's column order, widths, hidden columns, row heights, header
  // height, sort indicator, selection mode and context menu policies, shows the first
  // count visual columns and lays itself over them.
  void Sync(int count);
  // The width of the frozen columns in the grid's viewport, in pixels.
  int FrozenWidth() const;
  // Lays itself over the grid's frozen columns (after the grid's geometry changed).
  void Place();

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;  // the grid's MouseEntered
  // Presses and drags give the grid's range selection (TStringGrid::PressedCell).
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;  // the sort indicator

private:
  void SyncSortIndicator();

  TStringGrid* grid_;
  int count_ = 0;
  bool syncing_ = false;  // the header changes are the grid's, taken over
};
