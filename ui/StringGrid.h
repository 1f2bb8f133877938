// A string grid on Qt's model/view: cells addressed as (column, row) with a fixed
// row 0 and a fixed column 0 (shown as the horizontal and vertical headers), compact
// per-column byte storage in code page 1251, and an owner-draw hook.
#pragma once

#include "engine/TableCodePage.h"
#include "model/GridRowSource.h"

#include <QTableView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TCellLinePainter;
class TFrozenColumns;
class TStringGridModel;

// A rectangle of cells, inclusive, in grid coordinates.
struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TStringGrid : public QTableView {
  Q_OBJECT
public:
  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  // Size: ColCount columns and RowCount rows, fixed ones included (at least 1 each).
  int ColCount() const;
  int RowCount() const;
  void SetColCount(int count);
  void SetRowCount(int count);  // new rows are empty; rows cut off are dropped

  // Cell text. Cells outside the grid read as empty and ignore writes.
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);
  std::string CellBytes(int col, int row) const;            // code page 1251
  // The same bytes without a copy, valid until the next read or write of a cell.
  std::string_view CellView(int col, int row) const;
  // The cells of columns[i] of row into cells[i], for a walk over many cells
  // (TGridStore::RowCells); valid until the next read or write of a cell.
  void RowCells(int row, std::span<const int> columns, std::span<TGridCellBytes> cells) const;
  // The bytes every data cell of column col is made of, where known (TGridStore).
  const TGridByteSet* ColumnBytes(int col) const;
  void SetCellBytes(int col, int row, std::string_view bytes);
  // The code page whose text the cell bytes are, for Cell, SetCell and the view
  // (ui/TextCodec.h): 1251 unless set.
  TTableCodePage TextCodePage() const;
  void SetTextCodePage(TTableCodePage codePage);

  // Bulk filling: resizes to colCount x rowCount with every data cell empty and the
  // fixed cells kept; SetCellBytes during the fill appends compactly; EndFill resets
  // the view once. Reads during the fill see what was written so far.
  void BeginFill(int colCount, int rowCount);
  void EndFill();
  // Room for about bytes of text in column col, for a fill that knows its sizes.
  void ReserveColBytes(int col, std::size_t bytes);
  // During a fill: rows 1 .. source->Rows() show the texts the source makes when
  // they are read; cells set later are held apart and show instead.
  void SetRowSource(std::shared_ptr<const TGridRowSource> source);

  // The current cell (grid coordinates; data cells start at 1, 1).
  int Col() const;
  int Row() const;
  void SetCol(int col);
  void SetRow(int row);
  void SetCurrentCell(int col, int row);

  // Sizes in pixels.
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);
  int DefaultColWidth() const;

  // Selection: whole rows or single cells, and whether a range may be selected.
  void SetRowSelect(bool rowSelect);
  void SetRangeSelect(bool rangeSelect);
  TGridRect Selection() const;  // the selected range (the current cell alone when none)
  void SetSelection(const TGridRect& rect);
  // The shown columns (ShownCols) that hold selected cells, in the header's order;
  // the current column when none of them does. Never empty.
  std::vector<int> SelectedCols() const;

  // The grid columns shown (not hidden), from 1, in the order the header shows them.
  std::vector<int> ShownCols() const;

  // Rows movable by dragging the fixed column; LogicalRow gives the row that shows
  // at visual position row, so readers can take the rows in the order seen.
  void SetRowsMovable(bool movable);
  int LogicalRow(int visualRow) const;

  // The first count columns, by their visual positions, stay at the left edge while
  // the grid scrolls sideways; 0 frees them. Clicks, selection and editing there act
  // on the grid's own cells, and a range (Shift+click, Shift+arrows, a drag) reaches
  // across the frozen and the scrolled part as in one grid: one anchor serves both.
  // Limited to the columns there are.
  void SetFrozenCols(int count);
  int FrozenCols() const { return frozenCols_; }

  // Owner draw: called for every data cell painted, after the background is filled;
  // text is the cell's text. When unset, cells are drawn left-aligned with 5 px
  // margins. The hook must not change cells. What it draws is clipped to the cell:
  // by the painter (Painter), or, for a hook that draws only through DrawCellLine
  // (CellLines), by DrawCellLine where a line could leave the cell, which spares a
  // clip per cell.
  using TDrawCell = std::function<void(QPainter& painter, const QRect& rect, int col, int row,
                                       const QString& text, bool selected)>;
  enum class TCellClip { Painter, CellLines };
  void SetDrawCell(TDrawCell draw, TCellClip clip = TCellClip::Painter);
  // Draws text on one line at the top of area, against its left or right edge (by
  // alignment), clipped by the painter and, in a CellLines hook, to the cell: what
  // drawText with Qt::TextSingleLine and Qt::AlignTop draws, without a line layout
  // per cell painted (ui/CellLinePainter.h).
  void DrawCellLine(QPainter& painter, const QRect& area, Qt::Alignment alignment,
                    const QString& text) const;

  // A data cell's rectangle in the viewport, without the grid line at its right and
  // bottom edges.
  QRect visualRect(const QModelIndex& index) const override;
  // Scrolls as the view does, then sideways until the cell is clear of the frozen
  // columns.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
  void CellClicked(int col, int row);
  void CellDoubleClicked(int col, int row);
  void CurrentCellChanged(int col, int row);
  void KeyDown(QKeyEvent* event, bool& handled);    // before the grid moves the cell
  void KeyPress(QKeyEvent* event, bool& handled);   // for a key that gives text
  void KeyUp(QKeyEvent* event);
  void MouseEntered();
  // The column header's context menu is asked for at globalPos over grid column col
  // (0 where no column is), when the header's policy is Qt::CustomContextMenu.
  void HeaderMenuRequested(int col, const QPoint& globalPos);
  // A data cell's context menu is asked for at globalPos over cell (col, row) (0, 0
  // where no cell is), in the grid or its frozen columns, when the grid's policy is
  // Qt::CustomContextMenu.
  void CellMenuRequested(int col, int row, const QPoint& globalPos);

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;  // paints the corner cell
  void updateGeometries() override;  // and lays the frozen columns over the grid

private:
  friend class TStringGridDelegate;
  friend class TFrozenColumns;
  void ApplySizes();
  // Paints one data cell, without its grid line: background, then the hook or the
  // plain text, in the palette's current colours.
  void PaintCell(QPainter& painter, const QRect& cell, const QModelIndex& index, bool selected,
                 const QPalette& palette, const QFont& font);
  // Paints the data cells in region as the view's own painting does, without its
  // work per cell that shows nothing here; false where that work may show (another
  // style, alternating rows, the view's grid, spans), left to the view.
  bool PaintCells(const QRegion& region);
  QColor GridLineColour() const;
  // The grid's lines of view's cells (the grid's or its frozen columns').
  static void PaintGridLines(QTableView& view, const QColor& colour);
  void SyncFrozen();
  // Range selection over the grid and its frozen columns. PressedCell: a left press
  // on index in either view, after the view's own handling: with Shift the range
  // from the anchor to it, else it becomes the anchor; a drag follows. A view leaves
  // a move of that drag to it (DragTo: the range to the cell at globalPos) where its
  // own drag would miss: the point lies over the other view (leftView), or the press
  // was a Shift+click, whose anchor the view does not know; false when not taken.
  void PressedCell(const QModelIndex& index, Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
  bool DragTo(const QPoint& globalPos, bool leftView);
  void EndDrag() { dragSelecting_ = shiftDrag_ = false; }
  // The cell under globalPos, in the frozen columns where they cover it; a point
  // outside the viewport counts as on its nearest edge.
  QModelIndex CellAtGlobal(const QPoint& globalPos) const;
  // Selects the cells from the anchor to index, by their shown positions (hidden
  // columns left out), and makes index current.
  void SelectFromAnchor(const QModelIndex& index);
  // The cursor move of a navigation key held with Shift, which extends the range.
  static std::optional<CursorAction> ShiftMove(const QKeyEvent* event);
  void RememberSize(Qt::Orientation orientation, int section, int size);

  TStringGridModel* model_;
  std::unique_ptr<TCellLinePainter> linePainter_;
  TDrawCell draw_;
  TCellClip drawClip_ = TCellClip::Painter;
  QRect lineBound_;  // what DrawCellLine clips to: the cell being painted, if not clipped
  // The pixels around each cell that the grid's lines paint over after the cells: 1
  // while painting with opaque lines, else 0.
  int coveredFrame_ = 0;
  std::vector<int> colWidths_;               // per grid column; [0] is the fixed column
  std::unordered_map<int, int> rowHeights_;  // grid rows whose height is not the default
  int pendingCol_ = -1, pendingRow_ = -1;    // current cell set during a fill
  bool applyingSizes_ = false;
  int frozenCols_ = 0;
  TFrozenColumns* frozen_ = nullptr;  // made at the first freeze
  QPersistentModelIndex anchor_;      // where a range selection starts
  bool dragSelecting_ = false;        // a left button press is being dragged
  bool shiftDrag_ = false;            // one that began as a Shift+click
};
