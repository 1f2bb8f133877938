// TStringGrid's range selection: one anchor for the grid and its frozen columns, so
// that a Shift+click, Shift+arrows or a drag select the cells between by their shown
// positions wherever the two ends lie, and the selected columns as the header shows
// them.
#include "ui/StringGrid.h"

#include "ui/FrozenColumns.h"
#include "ui/StringGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <optional>
#include <utility>

std::vector<int> TStringGrid::SelectedCols() const {
  std::vector<int> cols = ShownCols();
  std::erase_if(cols, [this](int col) { return !selectionModel()->columnIntersectsSelection(col - 1, QModelIndex()); });
  if (cols.empty()) cols.push_back(Col());
  return cols;
}

void TStringGrid::SelectFromAnchor(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QModelIndex from = anchor_.isValid() ? QModelIndex(anchor_) : index;
  // The shown positions between the two, as logical runs: a moved column makes the
  // columns between them others than their numbers say.
  const auto runs = [](const QHeaderView* header, int a, int b) {
    std::vector<std::pair<int, int>> spans;
    if (!header->sectionsMoved() && header->hiddenSectionCount() == 0) {
      spans.push_back({std::min(a, b), std::max(a, b)});  // a million rows: no walk
      return spans;
    }
    const int first = std::min(header->visualIndex(a), header->visualIndex(b));
    const int last = std::max(header->visualIndex(a), header->visualIndex(b));
    for (int visual = first; visual <= last; ++visual) {
      const int logical = header->logicalIndex(visual);
      if (header->isSectionHidden(logical)) continue;
      if (!spans.empty() && spans.back().second + 1 == logical)
        spans.back().second = logical;
      else
        spans.push_back({logical, logical});
    }
    return spans;
  };
  QItemSelection selection;
  for (const auto& [top, bottom] : runs(verticalHeader(), from.row(), index.row()))
    for (const auto& [left, right] : runs(horizontalHeader(), from.column(), index.column()))
      selection.select(model_->index(top, left), model_->index(bottom, right));
  QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
  if (selectionBehavior() == SelectRows) flags |= QItemSelectionModel::Rows;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, flags);
}

void TStringGrid::PressedCell(const QModelIndex& index, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
  if (button != Qt::LeftButton || selectionMode() != ExtendedSelection || !index.isValid()) return;
  dragSelecting_ = true;
  shiftDrag_ = modifiers.testFlag(Qt::ShiftModifier) && !modifiers.testFlag(Qt::ControlModifier);
  if (shiftDrag_)
    SelectFromAnchor(index);
  else
    anchor_ = index;
}

bool TStringGrid::DragTo(const QPoint& globalPos, bool leftView) {
  if (!dragSelecting_ || !(leftView || shiftDrag_)) return false;
  SelectFromAnchor(CellAtGlobal(globalPos));
  return true;
}

QModelIndex TStringGrid::CellAtGlobal(const QPoint& globalPos) const {
  const QRect area = viewport()->rect();
  QPoint at = viewport()->mapFromGlobal(globalPos);
  at = QPoint(std::clamp(at.x(), area.left(), area.right()), std::clamp(at.y(), area.top(), area.bottom()));
  if (frozen_ && frozen_->isVisible()) {
    const QPoint over = frozen_->viewport()->mapFromGlobal(viewport()->mapToGlobal(at));
    if (frozen_->viewport()->rect().contains(over)) return frozen_->indexAt(over);
  }
  return indexAt(at);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  PressedCell(indexAt(event->position().toPoint()), event->modifiers(), event->button());
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
  // Over the frozen columns the view would take the cells they cover.
  const bool overFrozen = frozen_ && frozen_->isVisible() &&
                          frozen_->geometry().contains(mapFromGlobal(event->globalPosition().toPoint()));
  if ((event->buttons() & Qt::LeftButton) && DragTo(event->globalPosition().toPoint(), overFrozen)) return;
  QTableView::mouseMoveEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  EndDrag();
  QTableView::mouseReleaseEvent(event);
}

// The cursor move of a navigation key held with Shift, which extends the range.
std::optional<QAbstractItemView::CursorAction> TStringGrid::ShiftMove(const QKeyEvent* event) {
  if (!event->modifiers().testFlag(Qt::ShiftModifier)) return std::nullopt;
  switch (event->key()) {
    case Qt::Key_Up: return QAbstractItemView::MoveUp;
    case Qt::Key_Down: return QAbstractItemView::MoveDown;
    case Qt::Key_Left: return QAbstractItemView::MoveLeft;
    case Qt::Key_Right: return QAbstractItemView::MoveRight;
    case Qt::Key_Home: return QAbstractItemView::MoveHome;
    case Qt::Key_End: return QAbstractItemView::MoveEnd;
    case Qt::Key_PageUp: return QAbstractItemView::MovePageUp;
    case Qt::Key_PageDown: return QAbstractItemView::MovePageDown;
    default: return std::nullopt;
  }
}

