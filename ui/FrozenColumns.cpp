// TFrozenColumns: a second view of the grid's model, laid over the grid's left part.
// It takes the grid's sizes and order instead of keeping its own, so that a frozen
// column looks and acts as the grid's column it covers; the grid keeps the focus and
// the keys, and the clicks here move the selection the two views share.
#include "ui/FrozenColumns.h"

#include "ui/StringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

// Mirrors the grid's first visual columns in an overlay and hands what the user does there back to
// the grid. Layout flows from the grid to this view: Sync copies it and then calls Place, which
// keeps the view hidden while the count is 0. Width drags, clicks, menus and mouse drags flow the
// other way, with columns and rows numbered one above the model's. syncing_ separates the two
// directions, so that a copied width is not taken for a user's drag.
TFrozenColumns::TFrozenColumns(TStringGrid* grid) : QTableView(grid), grid_(grid) {
  setModel(grid->model());
  // Must follow setModel, which gives the view a selection model of its own.
  setSelectionModel(grid->selectionModel());
  setItemDelegate(grid->itemDelegate());  // paints through the grid (PaintCell)
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setEditTriggers(NoEditTriggers);
  setWordWrap(false);
  setShowGrid(false);  // drawn as the grid draws its lines
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->hide();
  // A larger minimum would raise the grid's small row heights here, and the rows would no longer
  // line up.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
  QHeaderView* header = horizontalHeader();
  header->setMinimumSectionSize(1);
  header->setDefaultAlignment(grid->horizontalHeader()->defaultAlignment());
  header->setHighlightSections(false);
  header->setSectionsClickable(true);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->installEventFilter(this);

  // One vertical position for both views.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(), &QScrollBar::setValue);
  // setValue emits valueChanged only for a new value, so the pair of connections comes to rest.
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
  // A width dragged here is the grid column's width.
  connect(header, &QHeaderView::sectionResized, grid, [this, grid](int section, int, int size) {
    // Only a drag by the user passes: dragging section 2 to 80 pixels calls SetColWidth(3, 80).
    if (!syncing_ && !horizontalHeader()->isSectionHidden(section) &&
        grid->horizontalHeader()->sectionSize(section) != size)
      grid->SetColWidth(section + 1, size);
  });
  // A header click here is one on the grid's header (the sorted view's click).
  connect(header, &QHeaderView::sectionClicked, grid->horizontalHeader(), &QHeaderView::sectionClicked);
  connect(header, &QWidget::customContextMenuRequested, grid, [this, grid](const QPoint& at) {
    const int logical = horizontalHeader()->logicalIndexAt(at);
    // Right of the last section logicalIndexAt gives -1, reported as column 0; section 2 is
    // reported as 3.
    emit grid->HeaderMenuRequested(logical < 0 ? 0 : logical + 1, horizontalHeader()->viewport()->mapToGlobal(at));
  });
  connect(this, &QWidget::customContextMenuRequested, grid, [this, grid](const QPoint& at) {
    const QModelIndex index = indexAt(at);
    emit grid->CellMenuRequested(index.isValid() ? index.column() + 1 : 0, index.isValid() ? index.row() + 1 : 0,
                                 viewport()->mapToGlobal(at));
  });
  // This view takes no focus itself, so a press must give it to the grid for the keys to work.
  connect(this, &QAbstractItemView::pressed, grid, [grid] { grid->setFocus(Qt::MouseFocusReason); });
  connect(this, &QAbstractItemView::clicked, grid,
          [grid](const QModelIndex& i) { emit grid->CellClicked(i.column() + 1, i.row() + 1); });
  connect(this, &QAbstractItemView::doubleClicked, grid,
          [grid](const QModelIndex& i) { emit grid->CellDoubleClicked(i.column() + 1, i.row() + 1); });
}

void TFrozenColumns::Sync(int count) {
  const QScopedValueRollback syncing(syncing_, true);
  count_ = count;
  const QHeaderView* from = grid_->horizontalHeader();
  QHeaderView* to = horizontalHeader();
  to->setContextMenuPolicy(from->contextMenuPolicy());
  setContextMenuPolicy(grid_->contextMenuPolicy());
  to->setFixedHeight(from->height());
  // Goes left to right, so a section once placed is not shifted by later moves. With the grid's
  // order 2, 0, 1 and 0, 1, 2 here, the first step moves section 2 to the front and the rest
  // already fit; a count of 2 then hides section 1.
  for (int visual = 0; visual < from->count(); ++visual) {
    const int logical = from->logicalIndex(visual);
    if (to->visualIndex(logical) != visual) to->moveSection(to->visualIndex(logical), visual);
    to->setSectionHidden(logical, visual >= count || from->isSectionHidden(logical));
    if (visual < count) to->resizeSection(logical, from->sectionSize(logical));
  }
  const QHeaderView* rowsFrom = grid_->verticalHeader();
  // The two row counts may differ, so the loop stops at the smaller one.
  for (int row = 0; row < rowsFrom->count() && row < verticalHeader()->count(); ++row)
    if (verticalHeader()->sectionSize(row) != rowsFrom->sectionSize(row))
      verticalHeader()->resizeSection(row, rowsFrom->sectionSize(row));
  setSelectionBehavior(grid_->selectionBehavior());
  setSelectionMode(grid_->selectionMode());
  SyncSortIndicator();
  executeDelayedItemsLayout();
  Place();
  // Comes after the row heights and the geometry, which set the bar's range: a value cut to an
  // outdated range would also scroll the grid through the connected bars.
  verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
  viewport()->update();
}

int TFrozenColumns::FrozenWidth() const {
  const QHeaderView* header = grid_->horizontalHeader();
  int width = 0;
  // Walks the visual order, as columns may have been moved: widths 50, hidden and 70 with a count
  // of 3 give 120.
  for (int visual = 0; visual < count_ && visual < header->count(); ++visual)
    width += header->sectionSize(header->logicalIndex(visual));  // 0 when hidden
  return width;
}

void TFrozenColumns::Place() {
  // Starts right of the row header, if that is shown. With a frame of 1, a row header of 40,
  // frozen columns of 120 and a viewport of 100, the view lies at 41 and is 100 wide, so it does
  // not cover the grid's vertical scroll bar.
  const int left = grid_->frameWidth() + (grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0);
  const int width = std::min(FrozenWidth(), grid_->viewport()->width());
  setGeometry(left, grid_->frameWidth(), width, grid_->horizontalHeader()->height() + grid_->viewport()->height());
  setVisible(count_ > 0 && width > 0);
}

void TFrozenColumns::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // Drawn after the cells, which would otherwise paint over the lines.
  TStringGrid::PaintGridLines(*this, grid_->GridLineColour());
}

void TFrozenColumns::enterEvent(QEnterEvent* event) {
  emit grid_->MouseEntered();
  QTableView::enterEvent(event);
}

void TFrozenColumns::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  // The base class has already handled the press and, on a cell, emitted pressed; beside the cells
  // the index is invalid.
  grid_->PressedCell(indexAt(event->position().toPoint()), event->modifiers(), event->button());
}

void TFrozenColumns::mouseMoveEvent(QMouseEvent* event) {
  // This view knows only its own columns: a drag past them is the grid's.
  const int x = event->position().toPoint().x();
  // With a width of 120, x from 0 to 119 is inside; -1 and 120 are past the columns.
  const bool pastColumns = x < 0 || x >= viewport()->width();
  // The position goes over in global coordinates, since the two viewports have different origins.
  // Where DragTo returns true, the base class must not act on the move as well.
  if ((event->buttons() & Qt::LeftButton) && grid_->DragTo(event->globalPosition().toPoint(), pastColumns)) return;
  QTableView::mouseMoveEvent(event);
}

void TFrozenColumns::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, even with the pointer over the grid, so
  // the drag has to be ended from here.
  grid_->EndDrag();
  QTableView::mouseReleaseEvent(event);
}

bool TFrozenColumns::eventFilter(QObject* watched, QEvent* event) {
  // Catches a change of the grid's indicator made without a Sync, just before the header draws.
  if (watched == horizontalHeader() && event->type() == QEvent::Paint) SyncSortIndicator();
  return QTableView::eventFilter(watched, event);
}

void TFrozenColumns::SyncSortIndicator() {
  const QHeaderView* from = grid_->horizontalHeader();
  QHeaderView* to = horizontalHeader();
  // Sets only what differs: this also runs from the header's paint event, where a needless change
  // could ask for yet another repaint.
  if (to->isSortIndicatorShown() != from->isSortIndicatorShown())
    to->setSortIndicatorShown(from->isSortIndicatorShown());
  if (to->sortIndicatorSection() != from->sortIndicatorSection() ||
      to->sortIndicatorOrder() != from->sortIndicatorOrder())
    to->setSortIndicator(from->sortIndicatorSection(), from->sortIndicatorOrder());
}
