// The table window's selected cells: copied to the clipboard (Ctrl+C) and, when
// several are numbers, their totals below the grid.
#include "ui/TableWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

#include "ui/ClipboardCells.h"
#include "ui/MenuCommand.h"
#include "ui/SelectionTotals.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"

namespace {

// Number columns: N and F fields, and the binary format's integers.
bool IsNumberField(const TDBF_Field& field) {
  return field.FieldType == 'N' || field.FieldType == 'F' || field.FieldType == 'I';
}

// The item view copies its current cell on the copy key itself, before a shortcut
// sees it: the key is taken here and copies the whole selection.
class TCopyKey : public QObject {
public:
  TCopyKey(QObject* parent, std::function<void()> copy) : QObject(parent), copy_(std::move(copy)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
      copy_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> copy_;
};

}  // namespace

void TTableWindow::BuildCellCommands(QMenu* menu) {
  dataGrid_->SetRangeSelect(true);
  ::AddCommand(this, menu, "CopyCommand", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
               &TTableWindow::CopyCells, Qt::WidgetWithChildrenShortcut);
  ::AddCommand(this, menu, "PasteCommand", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V),
               &TTableWindow::PasteCells, Qt::WidgetWithChildrenShortcut);
  dataGrid_->installEventFilter(new TCopyKey(dataGrid_, [this] { GuardedCall(this, [this] { CopyCells(); }); }));
  connect(dataGrid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GuardedCall(this, [this] { ShowViewStatus(); }); });
}

QList<QStringList> TTableWindow::SelectedCells() const {
  QList<QStringList> rows;
  if (session_.ShownRows() == 0) return rows;
  // The columns as the header shows them, the hidden ones left out.
  const TGridRect r = dataGrid_->Selection();
  const std::vector<int> cols = dataGrid_->SelectedCols();
  for (int row = std::max(1, r.Top); row <= std::min(r.Bottom, session_.ShownRows()); ++row) {
    QStringList cells;
    for (const int col : cols) cells << TrimRightBlanks(CellText(col, row));
    rows << cells;
  }
  return rows;
}

void TTableWindow::CopyCells() {
  const QList<QStringList> rows = SelectedCells();
  if (!rows.isEmpty()) QApplication::clipboard()->setMimeData(CellsAsMimeData(rows));
}

QString TTableWindow::SelectionTotals() const {
  if (session_.ShownRows() == 0) return {};
  const TGridRect r = dataGrid_->Selection();
  const std::vector<int> cols = dataGrid_->SelectedCols();
  if (r.Top == r.Bottom && cols.size() < 2) return {};
  QStringList numbers;
  for (const int col : cols) {
    const int field = session_.FieldOfColumn(col);
    if (field < 0 || field >= session_.FieldCount() || !IsNumberField(session_.Field(field))) continue;
    for (int row = std::max(1, r.Top); row <= std::min(r.Bottom, session_.ShownRows()); ++row)
      numbers << CellText(col, row);
  }
  return SelectionTotalsText(numbers).value_or(QString());
}
