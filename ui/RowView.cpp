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
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/ErrorGuard.h"
#include "ui/ScreenFit.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/TableWindow.h"

namespace {

QString ViewCaption() { return QStringLiteral("Построчный просмотр"); }
QString DeletedSuffix() { return QStringLiteral(" (удалена)"); }
constexpr int SideMargin = 5;

// The number of text lines a field's line has at least: long character fields three,
// memo fields six, all others one.
int LineCount(const TDBF_Field& field) {
  if (field.FieldType == 'M') return 6;
  if (field.FieldType == 'C') return field.Length > 30 ? 3 : 1;
  return 1;
}

// A value as it is drawn: line breaks of every kind as one, wrapped at word boundaries
// or, for words longer than the line, anywhere, so that no part of it is cut off.
QString ValueLines(const QString& text) {
  QString lines = text;
  return lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QTextOption ValueOption(Qt::Alignment alignment) {
  QTextOption option(Qt::AlignTop | alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

// The height the value's lines take in font, wrapped at width, as drawText lays them out.
int WrappedHeight(const QString& lines, const QFont& font, qreal width) {
  // drawText lays the lines out with a line separator for each line break.
  QString text = lines;
  QTextLayout layout(text.replace(u'\n', QChar::LineSeparator), font);
  layout.setTextOption(ValueOption(Qt::AlignLeft));
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    height += line.height();
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(height));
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
  // Field names start at the top of their line, as the values do, and a value taller
  // than the view scrolls.
  linesGrid_->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  linesGrid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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
  // A wider or narrower value column wraps the values anew.
  connect(linesGrid_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section) {
            if (section == 0) GuardedCall(this, [this] { FitLineHeights(); });
          });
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
    // Within the screen it opens on, at any scale: its buttons must be reachable.
    FitIntoScreen(this);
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
  const TTableSession& session = TableWindow->Session();
  linesGrid_->BeginFill(2, session.FieldCount() + 1);
  lineCounts_.assign(static_cast<std::size_t>(session.FieldCount()) + 1, 1);
  for (int i = 0; i < session.FieldCount(); ++i) {
    linesGrid_->SetCell(0, i + 1, FromCp1251(session.Field(i).Name));
    lineCounts_[static_cast<std::size_t>(i) + 1] = LineCount(session.Field(i));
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
  const TTableSession& session = TableWindow->Session();
  const int row = data->Row();
  // The values are the window's table text: shown in its code page.
  linesGrid_->SetTextCodePage(session.CodePage());
  std::string scratch;
  for (int r = 1; r < linesGrid_->RowCount(); ++r)
    linesGrid_->SetCellBytes(1, r, session.CellText(r + 1, row, scratch));
  FitLineHeights();
  // The record shown and how many there are; a table without records shows none.
  QString caption = ViewCaption();
  if (!session.NoRecords())
    caption += QStringLiteral(" — Запись %1 из %2").arg(row).arg(data->RowCount() - 1);
  if (session.IsMarkedDeleted(row)) caption += DeletedSuffix();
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

int TRowView::TextMargin() const {
  return linesGrid_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, linesGrid_->verticalHeader());
}

void TRowView::FitLineHeights() {
  // Names and values are drawn from the top of their line at the margin the header
  // gives its labels, so they stand on one baseline; a line holds its least number of
  // text lines, or its whole wrapped value when that is taller.
  const QFont font = linesGrid_->font();
  const int lineHeight = QFontMetrics(font).height();
  const int margin = TextMargin();
  const qreal width = linesGrid_->ColWidth(1) - 2 * SideMargin;
  for (int r = 1; r < linesGrid_->RowCount() && r < static_cast<int>(lineCounts_.size()); ++r) {
    const int least = lineCounts_[static_cast<std::size_t>(r)] * lineHeight;
    const int value = WrappedHeight(ValueLines(linesGrid_->Cell(1, r)), font, width);
    linesGrid_->SetRowHeight(r, std::max(least, value) + 2 * margin);
  }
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
  // Numbers (N and F fields) stand against the right edge.
  const bool numeric = col == 1 && TableWindow &&
                       TableWindow->Session().NumericDecimals(row - 1) >= 0;
  painter.drawText(QRectF(rect.adjusted(SideMargin, TextMargin(), -SideMargin, 0)), ValueLines(text),
                   ValueOption(numeric ? Qt::AlignRight : Qt::AlignLeft));
}
