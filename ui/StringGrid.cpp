// TStringGrid: a QTableView over TStringGridModel. The fixed row 0 and column 0 are
// the view's headers (column 0's width is the vertical header's width, row 0's height
// the horizontal header's height); cell (0, 0) is painted on the corner button.
#include "ui/StringGrid.h"

#include "ui/CellLinePainter.h"
#include "ui/FrozenColumns.h"
#include "ui/StringGridModel.h"
#include "ui/TextCodec.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>

namespace {

constexpr int InitialColWidth = 64;
constexpr int InitialRowHeight = 24;
constexpr int TextMargin = 5;

// Keys that the grid reports as KeyPress instead of moving: printable characters and
// the control characters Enter and Backspace, without Ctrl, Alt or Meta (Delete, whose
// text is DEL, and Escape and Tab are not text keys here).
bool IsTextKey(const QKeyEvent* event) {
  if (event->text().isEmpty()) return false;
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const char16_t c = event->text().at(0).unicode();
  return c == u'\r' || c == u'\b' || (c >= 0x20 && c != 0x7F);
}

}  // namespace

void TStringGrid::DrawCellLine(QPainter& painter, const QRect& area, Qt::Alignment alignment,
                               const QString& text) const {
  linePainter_->Draw(painter, area, alignment, text, lineBound_, coveredFrame_);
}

// The row header of the fixed column. Its width is fixed (the fixed column's width), so
// the view takes that width whatever the size hint says; the hint is then given without
// measuring the texts of its sections, which costs milliseconds at each reset of a
// table of a million rows.
class TRowHeader : public QHeaderView {
public:
  // Clickable, as the view's own row header: a click selects the row.
  explicit TRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    setSectionsClickable(true);
  }

  QSize sizeHint() const override {
    if (minimumWidth() != maximumWidth()) return QHeaderView::sizeHint();
    return QSize(minimumWidth(), defaultSectionSize());
  }
};

// Paints every data cell: background, then the owner-draw hook or the plain text.
class TStringGridDelegate : public QStyledItemDelegate {
public:
  explicit TStringGridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The view gives the cell with its grid line (the grid draws the lines itself).
    grid_->PaintCell(*painter, option.rect.adjusted(0, 0, -1, -1), index,
                     option.state & QStyle::State_Selected, option.palette, option.font);
  }

private:
  TStringGrid* grid_;
};

void TStringGrid::PaintCell(QPainter& painter, const QRect& cell, const QModelIndex& index,
                            bool selected, const QPalette& palette, const QFont& font) {
  const QString text = Cell(index.column() + 1, index.row() + 1);  // the model's text
  const bool clipped = draw_ && drawClip_ == TCellClip::Painter;
  if (clipped) {
    painter.save();
    painter.setClipRect(cell);
  }
  // The view has filled its area with the base colour already.
  if (selected) painter.fillRect(cell, palette.highlight());
  // Unclipped cells keep the painter's state from cell to cell: pen and font are set
  // only where they change what a text looks like (its colour, or no text at all).
  const QColor& pen = selected ? palette.highlightedText().color() : palette.text().color();
  if (clipped || painter.pen().color() != pen || painter.pen().style() == Qt::NoPen ||
      painter.pen().brush().style() != Qt::SolidPattern)
    painter.setPen(pen);
  if (clipped || painter.font() != font) painter.setFont(font);
  lineBound_ = clipped ? TCellLinePainter::Unbounded : cell;
  if (draw_)
    draw_(painter, cell, index.column() + 1, index.row() + 1, text, selected);
  else
    DrawCellLine(painter, cell.adjusted(TextMargin, TextMargin, 0, 0), Qt::AlignLeft, text);
  lineBound_ = TCellLinePainter::Unbounded;
  if (clipped) painter.restore();
}

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent),
      model_(new TStringGridModel(this)),
      linePainter_(std::make_unique<TCellLinePainter>()),
      lineBound_(TCellLinePainter::Unbounded),
      colWidths_(1, InitialColWidth) {
  setVerticalHeader(new TRowHeader(this));
  setModel(model_);
  setItemDelegate(new TStringGridDelegate(this));
  setEditTriggers(NoEditTriggers);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setShowGrid(false);  // drawn by PaintGridLines
  setSelectionMode(SingleSelection);
  setSelectionBehavior(SelectItems);
  for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setHighlightSections(false);
  }
  horizontalHeader()->setDefaultSectionSize(InitialColWidth);
  verticalHeader()->setDefaultSectionSize(InitialRowHeight);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setMinimumSectionSize(1);
  ApplySizes();

  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) { RememberSize(Qt::Horizontal, section, size); });
  connect(verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) { RememberSize(Qt::Vertical, section, size); });
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { emit CellClicked(i.column() + 1, i.row() + 1); });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { emit CellDoubleClicked(i.column() + 1, i.row() + 1); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) {
            if (i.isValid()) emit CurrentCellChanged(i.column() + 1, i.row() + 1);
          });
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = indexAt(at);
    emit CellMenuRequested(index.isValid() ? index.column() + 1 : 0, index.isValid() ? index.row() + 1 : 0,
                           viewport()->mapToGlobal(at));
  });
  connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const int logical = horizontalHeader()->logicalIndexAt(at);
    emit HeaderMenuRequested(logical < 0 ? 0 : logical + 1, horizontalHeader()->viewport()->mapToGlobal(at));
  });
  for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
    connect(h, &QHeaderView::sectionResized, this, &TStringGrid::SyncFrozen);
    connect(h, &QHeaderView::sectionMoved, this, &TStringGrid::SyncFrozen);
  }
  if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
  connect(model_, &TStringGridModel::CornerChanged, this, [this] {
    if (auto* corner = findChild<QAbstractButton*>()) corner->update();
  });
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::ColCount() const { return model_->Store().ColCount(); }
int TStringGrid::RowCount() const { return model_->Store().RowCount(); }

void TStringGrid::SetColCount(int count) {
  model_->SetSize(count, RowCount());
  colWidths_.resize(static_cast<std::size_t>(ColCount()), InitialColWidth);
  if (!model_->Filling()) ApplySizes();
}

void TStringGrid::SetRowCount(int count) {
  model_->SetSize(ColCount(), count);
  std::erase_if(rowHeights_, [this](const auto& e) { return e.first >= RowCount(); });
  if (!model_->Filling()) ApplySizes();
}

QString TStringGrid::Cell(int col, int row) const {
  return FromTableText(model_->Store().Get(col, row), model_->CodePage());
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
  model_->SetCellBytes(col, row, ToTableText(text, model_->CodePage()));
}

TTableCodePage TStringGrid::TextCodePage() const { return model_->CodePage(); }

void TStringGrid::SetTextCodePage(TTableCodePage codePage) { model_->SetCodePage(codePage); }

std::string TStringGrid::CellBytes(int col, int row) const {
  return std::string(model_->Store().Get(col, row));
}

std::string_view TStringGrid::CellView(int col, int row) const { return model_->Store().Get(col, row); }
void TStringGrid::RowCells(int row, std::span<const int> columns, std::span<TGridCellBytes> cells) const {
  model_->Store().RowCells(row, columns, cells);
}
const TGridByteSet* TStringGrid::ColumnBytes(int col) const { return model_->Store().ColumnBytes(col); }

void TStringGrid::SetCellBytes(int col, int row, std::string_view bytes) {
  model_->SetCellBytes(col, row, bytes);
}

void TStringGrid::BeginFill(int colCount, int rowCount) {
  if (!model_->Filling()) {
    pendingCol_ = Col();
    pendingRow_ = Row();
  }
  model_->BeginFill(colCount, rowCount);
  colWidths_.resize(static_cast<std::size_t>(ColCount()), InitialColWidth);
  std::erase_if(rowHeights_, [this](const auto& e) { return e.first >= RowCount(); });
}

void TStringGrid::ReserveColBytes(int col, std::size_t bytes) { model_->ReserveText(col, bytes); }

void TStringGrid::SetRowSource(std::shared_ptr<const TGridRowSource> source) {
  model_->SetRowSource(std::move(source));
}

void TStringGrid::EndFill() {
  if (!model_->Filling()) return;
  const int col = pendingCol_, row = pendingRow_;
  const int hScroll = horizontalScrollBar()->value(), vScroll = verticalScrollBar()->value();
  model_->EndFill();
  pendingCol_ = pendingRow_ = -1;
  ApplySizes();
  // The reset forgets the current cell and the scroll position; both come back,
  // limited to the new size.
  if (ColCount() > 1 && RowCount() > 1)
    SetCurrentCell(std::clamp(col, 1, ColCount() - 1), std::clamp(row, 1, RowCount() - 1));
  executeDelayedItemsLayout();
  updateGeometries();
  horizontalScrollBar()->setValue(hScroll);
  verticalScrollBar()->setValue(vScroll);
}

int TStringGrid::Col() const {
  if (model_->Filling() && pendingCol_ >= 0) return pendingCol_;
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() + 1 : 1;
}

int TStringGrid::Row() const {
  if (model_->Filling() && pendingRow_ >= 0) return pendingRow_;
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : 1;
}

void TStringGrid::SetCol(int col) { SetCurrentCell(col, Row()); }
void TStringGrid::SetRow(int row) { SetCurrentCell(Col(), row); }

void TStringGrid::SetCurrentCell(int col, int row) {
  if (col < 1 || row < 1 || col >= ColCount() || row >= RowCount()) return;
  if (model_->Filling()) {
    pendingCol_ = col;
    pendingRow_ = row;
    return;
  }
  const QModelIndex i = model_->index(row - 1, col - 1);
  QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
  if (selectionBehavior() == SelectRows) flags |= QItemSelectionModel::Rows;
  selectionModel()->setCurrentIndex(i, flags);
  anchor_ = i;
  scrollTo(i);
}

int TStringGrid::ColWidth(int col) const {
  return col >= 0 && col < ColCount() ? colWidths_[static_cast<std::size_t>(col)] : 0;
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= ColCount()) return;
  colWidths_[static_cast<std::size_t>(col)] = std::max(width, 0);
  if (!model_->Filling()) ApplySizes();
}

int TStringGrid::RowHeight(int row) const {
  if (row < 0 || row >= RowCount()) return 0;
  auto it = rowHeights_.find(row);
  return it == rowHeights_.end() ? InitialRowHeight : it->second;
}

void TStringGrid::SetRowHeight(int row, int height) {
  if (row < 0 || row >= RowCount()) return;
  rowHeights_[row] = std::max(height, 0);
  if (!model_->Filling()) ApplySizes();
}

int TStringGrid::DefaultColWidth() const { return InitialColWidth; }

void TStringGrid::ApplySizes() {
  applyingSizes_ = true;
  verticalHeader()->setFixedWidth(colWidths_[0]);
  for (int c = 1; c < ColCount(); ++c)
    horizontalHeader()->resizeSection(c - 1, colWidths_[static_cast<std::size_t>(c)]);
  horizontalHeader()->setFixedHeight(RowHeight(0));
  for (const auto& [row, height] : rowHeights_)
    if (row > 0) verticalHeader()->resizeSection(row - 1, height);
  applyingSizes_ = false;
  SyncFrozen();
}

void TStringGrid::SetFrozenCols(int count) {
  frozenCols_ = std::clamp(count, 0, std::max(ColCount() - 1, 0));
  if (frozenCols_ > 0 && !frozen_) frozen_ = new TFrozenColumns(this);
  SyncFrozen();
}

void TStringGrid::SyncFrozen() {
  if (!frozen_ || model_->Filling()) return;
  frozenCols_ = std::min(frozenCols_, horizontalHeader()->count());
  frozen_->Sync(frozenCols_);
}

void TStringGrid::updateGeometries() {
  QTableView::updateGeometries();
  if (frozen_) frozen_->Place();
}

void TStringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QScrollBar* sideways = horizontalScrollBar();
  const int before = sideways->value();
  QTableView::scrollTo(index, hint);
  if (!frozen_ || frozenCols_ == 0 || !index.isValid()) return;
  const QHeaderView* cols = horizontalHeader();
  // A frozen cell shows wherever the grid is scrolled; any other is moved out from
  // under the frozen columns.
  if (cols->visualIndex(index.column()) < frozenCols_) {
    sideways->setValue(before);
    return;
  }
  const int frozenWidth = frozen_->FrozenWidth();
  while (sideways->value() > sideways->minimum() &&
         cols->sectionViewportPosition(index.column()) < frozenWidth)
    sideways->setValue(sideways->value() - 1);
}

void TStringGrid::RememberSize(Qt::Orientation orientation, int section, int size) {
  if (applyingSizes_ || model_->Filling()) return;
  if (orientation == Qt::Horizontal) {
    if (section + 1 < ColCount()) colWidths_[static_cast<std::size_t>(section + 1)] = size;
  } else if (section + 1 < RowCount()) {
    if (size == InitialRowHeight)
      rowHeights_.erase(section + 1);
    else
      rowHeights_[section + 1] = size;
  }
}

void TStringGrid::SetRowSelect(bool rowSelect) {
  setSelectionBehavior(rowSelect ? SelectRows : SelectItems);
  SyncFrozen();
}

void TStringGrid::SetRangeSelect(bool rangeSelect) {
  setSelectionMode(rangeSelect ? ExtendedSelection : SingleSelection);
  SyncFrozen();
}

TGridRect TStringGrid::Selection() const {
  const QItemSelection selection = selectionModel()->selection();
  if (selection.isEmpty()) return {Col(), Row(), Col(), Row()};
  TGridRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const QItemSelectionRange& range : selection) {
    r.Left = std::min(r.Left, range.left() + 1);
    r.Top = std::min(r.Top, range.top() + 1);
    r.Right = std::max(r.Right, range.right() + 1);
    r.Bottom = std::max(r.Bottom, range.bottom() + 1);
  }
  return r;
}

void TStringGrid::SetSelection(const TGridRect& rect) {
  if (ColCount() < 2 || RowCount() < 2) return;
  const int left = std::clamp(std::min(rect.Left, rect.Right), 1, ColCount() - 1);
  const int right = std::clamp(std::max(rect.Left, rect.Right), 1, ColCount() - 1);
  const int top = std::clamp(std::min(rect.Top, rect.Bottom), 1, RowCount() - 1);
  const int bottom = std::clamp(std::max(rect.Top, rect.Bottom), 1, RowCount() - 1);
  const QModelIndex topLeft = model_->index(top - 1, left - 1);
  selectionModel()->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(topLeft, model_->index(bottom - 1, right - 1)),
                           QItemSelectionModel::ClearAndSelect);
  anchor_ = topLeft;
}

std::vector<int> TStringGrid::ShownCols() const {
  const QHeaderView* header = horizontalHeader();
  std::vector<int> cols;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical)) cols.push_back(logical + 1);
  }
  return cols;
}

void TStringGrid::SetRowsMovable(bool movable) { verticalHeader()->setSectionsMovable(movable); }

int TStringGrid::LogicalRow(int visualRow) const {
  if (visualRow < 1 || visualRow >= RowCount()) return visualRow;
  const int logical = verticalHeader()->logicalIndex(visualRow - 1);
  return logical < 0 ? visualRow : logical + 1;
}

void TStringGrid::SetDrawCell(TDrawCell draw, TCellClip clip) {
  draw_ = std::move(draw);
  drawClip_ = clip;
  viewport()->update();
}

QRect TStringGrid::visualRect(const QModelIndex& index) const {
  const QRect rect = QTableView::visualRect(index);
  return rect.isValid() ? rect.adjusted(0, 0, -1, -1) : rect;
}

void TStringGrid::paintEvent(QPaintEvent* event) {
  // The lines at the right and bottom edges of the cells cover the pixels around each
  // cell (the first row's and column's top and left ones lie outside the viewport);
  // right to left the lines lie within the cells.
  const QColor lines = GridLineColour();
  coveredFrame_ = lines.alpha() == 255 && !isRightToLeft() ? 1 : 0;
  if (!PaintCells(event->region())) QTableView::paintEvent(event);
  coveredFrame_ = 0;
  PaintGridLines(*this, lines);
}

// The view's painting, without what it does per cell for nothing here: it copies a
// style option per cell and has the style paint each cell's row panel, which in this
// style shows only for a selected cell (alternating rows are off; the style tracks no
// hovered cell in item views). The grid sets no spans and no drop indicator shows
// (nothing is dragged onto it).
bool TStringGrid::PaintCells(const QRegion& region) {
  if (qstrcmp(style()->metaObject()->className(), "QFusionStyle") != 0 ||
      alternatingRowColors() || showGrid())
    return false;
  const QHeaderView* rows = verticalHeader();
  const QHeaderView* cols = horizontalHeader();
  QPainter painter(viewport());
  if (rows->count() == 0 || cols->count() == 0) return true;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // As the view paints a cell: the items are enabled, so the palette's normal colours
  // apply when the view is enabled.
  if (option.state & QStyle::State_Enabled) option.palette.setCurrentColorGroup(QPalette::Normal);
  const bool rightToLeft = isRightToLeft();
  const int right = cols->length() - cols->offset() - (rightToLeft ? 0 : 1);
  const int bottom = rows->length() - rows->offset() - 1;

  // The cells shown, each painted once however the region's rectangles overlap.
  const int firstRow = std::max(rows->visualIndexAt(0), 0);
  int lastRow = rows->visualIndexAt(rows->height());
  if (lastRow == -1) lastRow = model_->rowCount() - 1;
  int firstCol = cols->visualIndexAt(0);
  int lastCol = cols->visualIndexAt(cols->width());
  if (rightToLeft) std::swap(firstCol, lastCol);
  if (firstCol == -1) firstCol = 0;
  if (lastCol == -1) lastCol = cols->count() - 1;
  const int shownCols = lastCol - firstCol + 1;
  std::vector<bool> drawn(static_cast<std::size_t>(std::max((lastRow - firstRow + 1) * shownCols, 0)));
  // The cells do not overlap: a line clipped at its sides only may be drawn after the
  // other cells, under one clip for its column.
  linePainter_->BeginDeferring();

  for (QRect dirty : region) {
    dirty.setBottom(std::min(dirty.bottom(), bottom));
    if (rightToLeft)
      dirty.setLeft(std::max(dirty.left(), viewport()->width() - right));
    else
      dirty.setRight(std::min(dirty.right(), right));
    if (!dirty.isValid()) continue;
    int left = cols->visualIndexAt(dirty.left());
    int rightCol = cols->visualIndexAt(dirty.right());
    if (rightToLeft) std::swap(left, rightCol);
    if (left == -1) left = 0;
    if (rightCol == -1) rightCol = cols->count() - 1;
    int bottomRow = rows->visualIndexAt(dirty.bottom());
    if (bottomRow == -1) bottomRow = rows->count() - 1;
    const int topRow = rows->visualIndexAt(dirty.top());
    if (topRow == -1 || topRow > bottomRow) continue;
    for (int visualRow = topRow; visualRow <= bottomRow; ++visualRow) {
      const int row = rows->logicalIndex(visualRow);
      if (rows->isSectionHidden(row)) continue;
      const int y = rows->sectionViewportPosition(row);
      const int height = rows->sectionSize(row);
      for (int visualCol = left; visualCol <= rightCol; ++visualCol) {
        const int bit = (visualRow - firstRow) * shownCols + visualCol - firstCol;
        if (bit < 0 || bit >= static_cast<int>(drawn.size()) || drawn[static_cast<std::size_t>(bit)])
          continue;
        drawn[static_cast<std::size_t>(bit)] = true;
        const int col = cols->logicalIndex(visualCol);
        if (cols->isSectionHidden(col)) continue;
        const QModelIndex index = model_->index(row, col);
        if (!index.isValid()) continue;
        const QRect rect(cols->sectionViewportPosition(col), y, cols->sectionSize(col), height);
        const bool selected = selectionModel()->isSelected(index);
        if (selected) {
          QStyleOptionViewItem cellOption = option;
          cellOption.rect = rect;
          cellOption.state |= QStyle::State_Selected;
          if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
            cellOption.state |= QStyle::State_HasFocus;
          style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cellOption, &painter, this);
        }
        PaintCell(painter, rect.adjusted(0, 0, -1, -1), index, selected, option.palette, option.font);
      }
    }
  }
  linePainter_->DrawDeferred(painter);
  return true;
}

QColor TStringGrid::GridLineColour() const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  return QColor::fromRgba(
      static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
}

// The lines at the right and bottom edge of every cell shown, up to the last row and
// column, in colour (the view's grid colour), where the view's own grid would put
// them; as rectangles one pixel wide: the view's line drawing sets their pixels one
// by one and costs more than all the texts of a screen.
void TStringGrid::PaintGridLines(QTableView& view, const QColor& colour) {
  const QHeaderView* rows = view.verticalHeader();
  const QHeaderView* cols = view.horizontalHeader();
  if (rows->count() == 0 || cols->count() == 0) return;
  const bool rightToLeft = view.isRightToLeft();
  QRect area = view.viewport()->rect();
  area.setBottom(std::min(area.bottom(), rows->length() - rows->offset() - 1));
  if (rightToLeft)
    area.setLeft(std::max(area.left(), area.width() - (cols->length() - cols->offset())));
  else
    area.setRight(std::min(area.right(), cols->length() - cols->offset() - 1));
  if (!area.isValid()) return;

  // The visual positions shown in an extent of the viewport, the last one when the
  // sections end before it.
  const auto shown = [](const QHeaderView* header, int from, int to) {
    const int first = std::max(header->visualIndexAt(from), 0);
    const int last = header->visualIndexAt(to);
    return std::pair(first, last < 0 ? header->count() - 1 : last);
  };
  QPainter painter(view.viewport());
  const auto [top, bottom] = shown(rows, 0, view.viewport()->height());
  for (int visual = top; visual <= bottom; ++visual) {
    const int row = rows->logicalIndex(visual);
    if (rows->isSectionHidden(row)) continue;
    const int y = rows->sectionViewportPosition(row) + rows->sectionSize(row) - 1;
    painter.fillRect(QRect(area.left(), y, area.width(), 1), colour);
  }
  const auto [left, right] =
      rightToLeft ? shown(cols, view.viewport()->width(), 0) : shown(cols, 0, view.viewport()->width());
  for (int visual = std::min(left, right); visual <= std::max(left, right); ++visual) {
    const int col = cols->logicalIndex(visual);
    if (cols->isSectionHidden(col)) continue;
    const int x = cols->sectionViewportPosition(col) + (rightToLeft ? 0 : cols->sectionSize(col) - 1);
    painter.fillRect(QRect(x, area.top(), 1, area.height()), colour);
  }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  bool handled = false;
  emit KeyDown(event, handled);
  if (handled) {
    event->accept();
    return;
  }
  if (IsTextKey(event)) {
    emit KeyPress(event, handled);
    event->accept();
    return;
  }
  if (const auto action = ShiftMove(event); action && selectionMode() == ExtendedSelection) {
    // The range reaches from the anchor, also when it lies in the frozen columns.
    SelectFromAnchor(moveCursor(*action, event->modifiers()));
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
  if (!event->modifiers().testFlag(Qt::ShiftModifier)) anchor_ = currentIndex();
}

void TStringGrid::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) emit KeyUp(event);
  QTableView::keyReleaseEvent(event);
}

void TStringGrid::enterEvent(QEnterEvent* event) {
  emit MouseEntered();
  QTableView::enterEvent(event);
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  auto* corner = qobject_cast<QAbstractButton*>(watched);
  if (corner && event->type() == QEvent::Paint) {
    QStylePainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    // The first of the horizontal header's sections: the style draws its divider
    // towards the column headers (a section alone gets none), also when the first
    // column header shown is cut at its left by a sideways scroll.
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::Beginning;
    option.text = Cell(0, 0);
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    painter.drawControl(QStyle::CE_Header, option);
    return true;
  }
  return QTableView::eventFilter(watched, event);
}
