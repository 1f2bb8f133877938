// The row view TRowView: the field lines, the record shown and the moves between records.
#include "ui/RowView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TableWindow.h"

namespace {

QString ViewCaption() { return QStringLiteral("Построчный просмотр"); }
QString DeletedSuffix() { return QStringLiteral(" (удалена)"); }
constexpr int SideMargin = 5;

// The height of a field's line in text heights h: long character fields get three
// lines of text, memo fields six. lengthText is the fields grid's "Размер" (1 when not a number).
int LineHeight(const QString& type, const QString& lengthText, int h) {
  if (type == QStringLiteral("M")) return 6 * h;
  if (type == QStringLiteral("C")) {
    bool isNumber = false;
    int length = lengthText.toInt(&isNumber);
    if (!isNumber) length = 1;
    return length > 30 ? 3 * h : h;
  }
  return h;
}

}  // namespace

TRowView::TRowView(QWidget* parent) : QDialog(parent), watch_(this, TableWindow) {
  setObjectName(QStringLiteral("Form9"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(ViewCaption());

  linesGrid_ = new TStringGrid(this);
  linesGrid_->setObjectName(QStringLiteral("SG"));
  linesGrid_->SetColCount(2);
  linesGrid_->SetRowCount(1);
  linesGrid_->SetCell(0, 0, QStringLiteral("Имя поля"));
  linesGrid_->SetCell(1, 0, QStringLiteral("Значение"));
  linesGrid_->SetColWidth(0, 104);
  linesGrid_->SetColWidth(1, 362);
  linesGrid_->SetRangeSelect(true);
  // Field names start at the top of their line, as the values do.
  linesGrid_->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  linesGrid_->SetDrawCell([this](QPainter& painter, const QRect& rect, int col, int row,
                                 const QString& text,
                                 bool) { DrawLineCell(painter, rect, col, row, text); });

  previousButton_ = new QPushButton(QStringLiteral("Предыдущая "), this);
  previousButton_->setObjectName(QStringLiteral("Button1"));
  nextButton_ = new QPushButton(QStringLiteral("Следующая"), this);
  nextButton_->setObjectName(QStringLiteral("Button2"));
  recordBar_ = new QScrollBar(Qt::Horizontal, this);
  recordBar_->setObjectName(QStringLiteral("SB"));
  recordBar_->setRange(1, 1);
  recordBar_->setPageStep(1);
  recordBar_->setValue(1);
  recordBar_->setFocusPolicy(Qt::StrongFocus);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(previousButton_);
  bottom->addWidget(recordBar_, 1);
  bottom->addWidget(nextButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(linesGrid_, 1);
  layout->addLayout(bottom);
  resize(510, 554);

  // The wheel over the values or the scroll bar steps through the records.
  linesGrid_->viewport()->installEventFilter(this);
  recordBar_->installEventFilter(this);

  connect(previousButton_, &QPushButton::clicked, this, &TRowView::ShowPreviousRecord);
  connect(nextButton_, &QPushButton::clicked, this, &TRowView::ShowNextRecord);
  connect(recordBar_, &QScrollBar::valueChanged, this, &TRowView::ShowRecordAt);
  connect(linesGrid_, &TStringGrid::CellClicked, this, &TRowView::GoToFieldOfLine);
  connect(linesGrid_->verticalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) { GoToFieldOfLine(0, section + 1); });
  connect(linesGrid_, &TStringGrid::MouseEntered, this, &TRowView::FocusLines);
}

TRowView::~TRowView() = default;

// Centred over the main window at the first showing; later showings keep the place
// the user gave it. The record is shown at once, not only once the window manager
// activates the view.
void TRowView::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    if (QWidget* owner = parentWidget()) {
      QRect frame = frameGeometry();
      frame.moveCenter(owner->window()->frameGeometry().center());
      move(frame.topLeft());
    }
  }
  QDialog::showEvent(event);
  GuardedCall(this, [this] {
    FormShow();
    ShowRecord();
  });
}

bool TRowView::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) GuardedCall(this, [this] { FormActivate(); });
  if (event->type() == QEvent::Wheel) {
    FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    event->accept();
    return true;
  }
  return QDialog::event(event);
}

bool TRowView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  if (watched == recordBar_ && event->type() == QEvent::Enter) FocusRecordBar();
  return QDialog::eventFilter(watched, event);
}

void TRowView::FormShow() {
  watch_.Watch();
  if (!TableWindow) {
    shownPath_.clear();
    linesGrid_->SetRowCount(1);
    return;
  }
  shownPath_ = TableWindow->BasePath();
  const TStringGrid* fields = TableWindow->FieldsGrid();
  const int h =
      QFontMetrics(linesGrid_->font()).size(Qt::TextSingleLine, QStringLiteral("T")).height();
  linesGrid_->BeginFill(2, fields->RowCount());
  for (int r = 1; r < fields->RowCount(); ++r) {
    linesGrid_->SetCell(0, r, fields->Cell(1, r));
    linesGrid_->SetRowHeight(r, LineHeight(fields->Cell(2, r), fields->Cell(3, r), h));
  }
  linesGrid_->EndFill();
  const QSignalBlocker blocker(recordBar_);
  recordBar_->setMaximum(std::max(1, TableWindow->DataGrid()->RowCount() - 1));
}

void TRowView::FormActivate() {
  if (!TableWindow) return;
  watch_.Watch();
  if (shownPath_ != TableWindow->BasePath()) FormShow();
  ShowRecord();
}

void TRowView::ShowRecord() {
  if (!TableWindow) return;
  const TStringGrid* data = TableWindow->DataGrid();
  const int row = data->Row();
  // The values are the window's table text: shown in its code page.
  linesGrid_->SetTextCodePage(data->TextCodePage());
  for (int r = 1; r < linesGrid_->RowCount(); ++r)
    linesGrid_->SetCellBytes(1, r, data->CellBytes(r + 1, row));
  QString caption = ViewCaption();
  if (data->Cell(1, row) == QStringLiteral("*")) caption += DeletedSuffix();
  setWindowTitle(caption);
  const int lastRow = data->RowCount() - 1;
  previousButton_->setEnabled(row > 1);
  nextButton_->setEnabled(row < lastRow);
  // The maximum follows reloads of the table window, so the position is never cut
  // back to a record count that the window no longer has.
  const QSignalBlocker blocker(recordBar_);
  recordBar_->setMaximum(std::max(1, lastRow));
  recordBar_->setValue(row);
}

void TRowView::SetCurrentLine(int line) {
  if (line >= 1 && line < linesGrid_->RowCount()) linesGrid_->SetCurrentCell(1, line);
}

void TRowView::MoveToRow(int row) {
  if (!TableWindow) return;
  TableWindow->DataGrid()->SetRow(row);
  ShowRecord();
}

void TRowView::ShowPreviousRecord() {
  GuardedCall(this, [this] {
    if (TableWindow) MoveToRow(TableWindow->DataGrid()->Row() - 1);
  });
}

void TRowView::ShowNextRecord() {
  GuardedCall(this, [this] {
    if (TableWindow) MoveToRow(TableWindow->DataGrid()->Row() + 1);
  });
}

void TRowView::ShowRecordAt(int position) {
  GuardedCall(this, [this, position] { MoveToRow(position); });
}

void TRowView::FormMouseWheel(int delta) {
  if (delta < 0) recordBar_->setValue(recordBar_->value() - 1);
  if (delta > 0) recordBar_->setValue(recordBar_->value() + 1);
}

void TRowView::GoToFieldOfLine(int, int row) {
  GuardedCall(this, [this, row] {
    if (TableWindow) TableWindow->DataGrid()->SetCol(row + 1);
  });
}

void TRowView::FocusLines() { linesGrid_->setFocus(); }

void TRowView::FocusRecordBar() { recordBar_->setFocus(); }

void TRowView::DrawLineCell(QPainter& painter, const QRect& rect, int col, int row,
                            const QString& text) {
  const bool numeric =
      col == 1 && TableWindow && TableWindow->FieldsGrid()->Cell(2, row) == QStringLiteral("N");
  QTextOption option(Qt::AlignTop | (numeric ? Qt::AlignRight : Qt::AlignLeft));
  // Words longer than the line are broken too, so no part of a value is cut off.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  painter.drawText(QRectF(rect.adjusted(SideMargin, 0, -SideMargin, 0)), lines, option);
}
