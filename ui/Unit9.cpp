// Unit9: the row view TForm9.
#include "ui/Unit9.h"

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
#include "ui/Unit2.h"

namespace {

QString ViewCaption() { return QStringLiteral("Построчный просмотр"); }
QString DeletedSuffix() { return QStringLiteral(" (удалена)"); }
constexpr int SideMargin = 5;

// The height of a field's line in text heights h: long character fields get three
// lines of text, memo fields six. lengthText is SG2's "Размер" (1 when not a number).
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

TForm9::TForm9(QWidget* parent) : QDialog(parent), watch_(this, TableWindow) {
  setObjectName(QStringLiteral("Form9"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(ViewCaption());

  SG = new TStringGrid(this);
  SG->setObjectName(QStringLiteral("SG"));
  SG->SetColCount(2);
  SG->SetRowCount(1);
  SG->SetCell(0, 0, QStringLiteral("Имя поля"));
  SG->SetCell(1, 0, QStringLiteral("Значение"));
  SG->SetColWidth(0, 104);
  SG->SetColWidth(1, 362);
  SG->SetRangeSelect(true);
  // Field names start at the top of their line, as the values do.
  SG->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  SG->SetDrawCell([this](QPainter& painter, const QRect& rect, int col, int row,
                         const QString& text, bool) { SGDrawCell(painter, rect, col, row, text); });

  Button1 = new QPushButton(QStringLiteral("Предыдущая "), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("Следующая"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  SB = new QScrollBar(Qt::Horizontal, this);
  SB->setObjectName(QStringLiteral("SB"));
  SB->setRange(1, 1);
  SB->setPageStep(1);
  SB->setValue(1);
  SB->setFocusPolicy(Qt::StrongFocus);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Button1);
  bottom->addWidget(SB, 1);
  bottom->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SG, 1);
  layout->addLayout(bottom);
  resize(510, 554);

  // The wheel over the values or the scroll bar steps through the records.
  SG->viewport()->installEventFilter(this);
  SB->installEventFilter(this);

  connect(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm9::Button2Click);
  connect(SB, &QScrollBar::valueChanged, this, &TForm9::SBChange);
  connect(SG, &TStringGrid::CellClicked, this, &TForm9::SGClick);
  connect(SG->verticalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) { SGClick(0, section + 1); });
  connect(SG, &TStringGrid::MouseEntered, this, &TForm9::SGMouseEnter);
}

TForm9::~TForm9() = default;

// Centred over the main window at the first showing; later showings keep the place
// the user gave it. The record is shown at once, not only once the window manager
// activates the view.
void TForm9::showEvent(QShowEvent* event) {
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

bool TForm9::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate)
    GuardedCall(this, [this] { FormActivate(); });
  if (event->type() == QEvent::Wheel) {
    FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    event->accept();
    return true;
  }
  return QDialog::event(event);
}

bool TForm9::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  if (watched == SB && event->type() == QEvent::Enter) SBMouseEnter();
  return QDialog::eventFilter(watched, event);
}

void TForm9::FormShow() {
  watch_.Watch();
  if (!TableWindow) {
    ShownPath.clear();
    SG->SetRowCount(1);
    return;
  }
  ShownPath = TableWindow->BasePath();
  const TStringGrid* fields = TableWindow->SG2;
  const int h = QFontMetrics(SG->font()).size(Qt::TextSingleLine, QStringLiteral("T")).height();
  SG->BeginFill(2, fields->RowCount());
  for (int r = 1; r < fields->RowCount(); ++r) {
    SG->SetCell(0, r, fields->Cell(1, r));
    SG->SetRowHeight(r, LineHeight(fields->Cell(2, r), fields->Cell(3, r), h));
  }
  SG->EndFill();
  const QSignalBlocker blocker(SB);
  SB->setMaximum(std::max(1, TableWindow->SG->RowCount() - 1));
}

void TForm9::FormActivate() {
  if (!TableWindow) return;
  watch_.Watch();
  if (ShownPath != TableWindow->BasePath()) FormShow();
  ShowRecord();
}

void TForm9::ShowRecord() {
  if (!TableWindow) return;
  const TStringGrid* data = TableWindow->SG;
  const int row = data->Row();
  // The values are the window's table text: shown in its code page.
  SG->SetTextCodePage(data->TextCodePage());
  for (int r = 1; r < SG->RowCount(); ++r) SG->SetCellBytes(1, r, data->CellBytes(r + 1, row));
  QString caption = ViewCaption();
  if (data->Cell(1, row) == QStringLiteral("*")) caption += DeletedSuffix();
  setWindowTitle(caption);
  const int lastRow = data->RowCount() - 1;
  Button1->setEnabled(row > 1);
  Button2->setEnabled(row < lastRow);
  // The maximum follows reloads of the table window, so the position is never cut
  // back to a record count that the window no longer has.
  const QSignalBlocker blocker(SB);
  SB->setMaximum(std::max(1, lastRow));
  SB->setValue(row);
}

void TForm9::SetCurrentLine(int line) {
  if (line >= 1 && line < SG->RowCount()) SG->SetCurrentCell(1, line);
}

void TForm9::MoveToRow(int row) {
  if (!TableWindow) return;
  TableWindow->SG->SetRow(row);
  ShowRecord();
}

void TForm9::Button1Click() {
  GuardedCall(this, [this] {
    if (TableWindow) MoveToRow(TableWindow->SG->Row() - 1);
  });
}

void TForm9::Button2Click() {
  GuardedCall(this, [this] {
    if (TableWindow) MoveToRow(TableWindow->SG->Row() + 1);
  });
}

void TForm9::SBChange(int position) {
  GuardedCall(this, [this, position] { MoveToRow(position); });
}

void TForm9::FormMouseWheel(int delta) {
  if (delta < 0) SB->setValue(SB->value() - 1);
  if (delta > 0) SB->setValue(SB->value() + 1);
}

void TForm9::SGClick(int, int row) {
  GuardedCall(this, [this, row] {
    if (TableWindow) TableWindow->SG->SetCol(row + 1);
  });
}

void TForm9::SGMouseEnter() { SG->setFocus(); }

void TForm9::SBMouseEnter() { SB->setFocus(); }

void TForm9::SGDrawCell(QPainter& painter, const QRect& rect, int col, int row,
                        const QString& text) {
  const bool numeric = col == 1 && TableWindow && TableWindow->SG2->Cell(2, row) == QStringLiteral("N");
  QTextOption option(Qt::AlignTop | (numeric ? Qt::AlignRight : Qt::AlignLeft));
  // Words longer than the line are broken too, so no part of a value is cut off.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  painter.drawText(QRectF(rect.adjusted(SideMargin, 0, -SideMargin, 0)), lines, option);
}
