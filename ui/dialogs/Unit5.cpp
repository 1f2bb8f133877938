// Unit5: the search dialog TForm5.
#include "ui/dialogs/Unit5.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/Unit2.h"
#include "ui/dialogs/DialogPlacement.h"

namespace {

// The items of RG, in the order of its item indexes.
const TGridMatchMode PartModes[] = {TGridMatchMode::Left, TGridMatchMode::Right,
                                    TGridMatchMode::Middle, TGridMatchMode::LeftAndRight};

// Returns the widget with its own type, so that a control can be named in the expression that
// creates it.
template <class TWidget>
TWidget* Named(TWidget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QCheckBox* CheckedBox(QWidget* parent, const char* name, const char* caption) {
  auto* box = Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
  box->setChecked(true);
  return box;
}

}  // namespace

// TableWindow is declared before watch_ in the class and so exists when watch_ is given it. The
// callback ends in FillFields, which uses CLB; CLB is null until the body below creates it, so the
// callback must not run before that.
TForm5::TForm5(QWidget* parent)
    : QDialog(parent),
      watch_(this, TableWindow, [this] { GuardedCall(this, [this] { FollowTableWindow(); }); }) {
  setObjectName(QStringLiteral("Form5"));
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("Поиск"));

  CLB = Named(new QListWidget(this), "CLB");
  E = Named(new QLineEdit(this), "E");
  // Lets eventFilter see the keys typed in E before the line edit handles them.
  E->installEventFilter(this);
  CB1 = CheckedBox(this, "CB1", "Очистить от пробелов (Trim)");
  CB2 = CheckedBox(this, "CB2", "Игнорировать регистр букв");
  RB1 = Named(new QRadioButton(QStringLiteral("Контекстный поиск"), this), "RB1");
  RB2 = Named(new QRadioButton(QStringLiteral("Равное значение"), this), "RB2");
  RB3 = Named(new QRadioButton(this), "RB3");
  RB1->setChecked(true);
  auto* modes = new QButtonGroup(this);
  // These three exclude one another, while the items of RG have a group of their own, so that
  // choosing a part of the value does not switch RB3 off.
  for (QRadioButton* rb : {RB1, RB2, RB3}) modes->addButton(rb);

  RG = Named(new QGroupBox(QStringLiteral("Часть значения"), this), "RG");
  auto* rgLayout = new QVBoxLayout(RG);
  rgItems_ = new QButtonGroup(RG);
  const char* const items[] = {"Слева", "Справа", "В середине", "Слева и справа"};
  for (int i = 0; i < 4; ++i) {
    auto* item = new QRadioButton(QString::fromUtf8(items[i]), RG);
    // The id is the index into PartModes, so the captions above must keep the order of that array:
    // item 2, "В середине", stands for Middle.
    rgItems_->addButton(item, i);
    rgLayout->addWidget(item);
  }
  rgItems_->button(0)->setChecked(true);
  // RB3 starts unchecked and sends no signal for that, so the starting state is set by hand.
  RG->setEnabled(false);
  // RB1 and RB2 disable the group, RB3 enables it: RB3 is toggled off by either.
  connect(RB3, &QAbstractButton::toggled, RG, &QWidget::setEnabled);

  Button1 = Named(new QPushButton(QStringLiteral("Искать"), this), "Button1");
  Button2 = Named(new QPushButton(QStringLiteral("Искать далее"), this), "Button2");
  // Enter in E searches from the start; it must not also press a default button.
  for (QPushButton* button : {Button1, Button2}) button->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("искать в полях:"), this));
  layout->addWidget(CLB, 1);
  layout->addWidget(new QLabel(QStringLiteral("Искать:"), this));
  layout->addWidget(E);
  layout->addWidget(CB1);
  layout->addWidget(CB2);
  layout->addWidget(RB1);
  layout->addWidget(RB2);
  auto* partRow = new QHBoxLayout;
  partRow->addWidget(RB3, 0, Qt::AlignTop);
  partRow->addWidget(RG, 1);
  layout->addLayout(partRow);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  layout->addLayout(buttons);
  resize(260, 440);
}

TGridSearchOptions TForm5::Options() const {
  TGridSearchOptions options;
  options.Trim = CB1->isChecked();
  options.IgnoreCase = CB2->isChecked();
  // RG counts only while RB3 is on, though its choice is kept meanwhile. The clamp keeps the index
  // inside PartModes even for the -1 that a group with no checked button returns.
  if (RB2->isChecked())
    options.Mode = TGridMatchMode::Equal;
  else if (RB3->isChecked())
    options.Mode = PartModes[std::clamp(rgItems_->checkedId(), 0, 3)];
  else
    options.Mode = TGridMatchMode::Context;
  return options;
}

void TForm5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored by the system is no new showing.
  if (!event->spontaneous()) GuardedCall(this, [this] { FormShow(); });
}

void TForm5::FormShow() {
  // A new showing starts with no field ticked, unlike FollowTableWindow, which carries the ticks
  // over.
  FillFields({});
  if (!TableWindow) {
    E->clear();
    return;
  }
  const TStringGrid* grid = TableWindow->SG;
  // The fields start at grid column 2: column 5 is item 3. Column 1 gives -1, which belongs to no
  // field, so nothing is ticked and the text is emptied.
  const int item = grid->Col() - 2;
  if (item >= 0 && item < CLB->count()) {
    CLB->item(item)->setCheckState(Qt::Checked);
    E->setText(grid->Cell(grid->Col(), grid->Row()));
  } else {
    E->clear();
  }
  E->setFocus();
  // Selected, so that typing replaces the suggested text at once.
  E->selectAll();
}

void TForm5::FillFields(const QStringList& ticked) {
  // Comes before the early return, so that the watch is renewed without a table window too;
  // Follows() is what the searches ask to learn whether the list is still the right one.
  watch_.Watch();
  CLB->clear();
  if (!TableWindow) return;
  const TStringGrid* fields = TableWindow->SG2;
  for (int row = 1; row < fields->RowCount(); ++row) {
    // Giving CLB as the parent appends the item and hands it to the list, which deletes it in
    // clear(). Row 1 of SG2 becomes item 0, which stands for grid column 2.
    auto* item = new QListWidgetItem(fields->Cell(1, row), CLB);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Ticks are matched by name, so a field keeps its tick even if it has another position in the
    // new table.
    item->setCheckState(ticked.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
  }
}

// The names are collected as copies before FillFields clears the list they come from.
void TForm5::FollowTableWindow() { FillFields(TickedNames()); }

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
  if (watched == E && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports the main Enter key as Key_Return and the one of the number pad as Key_Enter.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Button1Click();
      // The key press ends here: neither the line edit nor the dialog gets it.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TForm5::Button1Click() {
  GuardedCall(this, [this] {
    if (!TableWindow) return hide();
    if (!watch_.Follows()) FollowTableWindow();
    // The search starts right of the current cell, so from (1, 1) the first cell looked at is in
    // column 2, the first field. The move stays even when the search then finds nothing.
    TableWindow->SG->SetCurrentCell(1, 1);
    SearchFurther();
  });
}

void TForm5::Button2Click() {
  GuardedCall(this, [this] { SearchFurther(); });
}

// Entry i belongs to item i and so to grid column i + 2; the search needs positions, while
// TickedNames serves to carry ticks to another list.
std::vector<bool> TForm5::TickedItems() const {
  std::vector<bool> ticked(static_cast<std::size_t>(CLB->count()));
  for (int i = 0; i < CLB->count(); ++i)
    ticked[static_cast<std::size_t>(i)] = CLB->item(i)->checkState() == Qt::Checked;
  return ticked;
}

QStringList TForm5::TickedNames() const {
  QStringList names;
  for (int i = 0; i < CLB->count(); ++i)
    if (CLB->item(i)->checkState() == Qt::Checked) names << CLB->item(i)->text();
  return names;
}

std::optional<TGridCell> FindNextGridCell(const TGridSearch& search, const TStringGrid& grid,
                                          int currentCol, int currentRow) {
  // The lambdas give the search its access to the grid; columns and rows keep the grid's own
  // numbering, so the result can go straight to SetCurrentCell.
  return FindNextCell(
      search, currentCol, currentRow, grid.RowCount(),
      [&grid](int row, std::span<const int> columns, std::span<TGridCellBytes> cells) {
        grid.RowCells(row, columns, cells);
      },
      [&grid](int col) { return grid.ColumnBytes(col); });
}

void TForm5::SearchFurther() {
  if (!TableWindow) return;
  // Must come before the ticks are read, since their positions have to fit the columns of the
  // present grid.
  if (!watch_.Follows()) FollowTableWindow();
  // F3 searches while the dialog is hidden: its boxes then belong to the table window.
  QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : TableWindow.data();
  TGridSearch search;
  search.Options = Options();
  // The grid's cells are the window's table text: the pattern is made the same way.
  const TTableCodePage codePage = TableWindow->TextCodePage();
  // Set before the next line, as PrepareSearchText is given these options.
  search.Options.Dos866Text = codePage == TableCodePage866;
  search.Pattern = PrepareSearchText(ToTableText(E->text(), codePage), search.Options);
  // Tests the prepared pattern, not the typed text, and comes before the check of the ticks: with
  // no pattern there is no message even if no field is ticked.
  if (search.Pattern.empty()) return;
  search.Ticked = TickedItems();
  if (std::find(search.Ticked.begin(), search.Ticked.end(), true) == search.Ticked.end())
    return ShowMessage(owner, QStringLiteral("Не выбрано(ы) поле(я) для поиска"));
  TStringGrid* grid = TableWindow->SG;
  // Each match becomes the current cell below, so the next call goes on behind it; without a match
  // the current cell stays where it is.
  const auto found = FindNextGridCell(search, *grid, grid->Col(), grid->Row());
  if (!found) return ShowMessage(owner, QStringLiteral("Поиск не дал результатов"));
  grid->SetCurrentCell(found->Col, found->Row);
  if (isVisible()) MoveClearOfCell(grid, found->Col, found->Row);
}

void TForm5::MoveClearOfCell(const TStringGrid* grid, int col, int row) {
  // Grid cells count from 1 and model indexes from 0: column 5, row 3 is index(2, 4).
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
  // A cell that is not laid out in the view has an empty rectangle, so there is nothing to
  // uncover.
  if (cell.isEmpty()) return;
  // visualRect is relative to the viewport, while the dialog's frame is in screen coordinates;
  // both must be in the same system to be compared.
  const QRect spot(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
  const QScreen* screen = this->screen();
  // Without a screen the area is the smallest one that holds both the dialog and the cell.
  const QRect available = screen ? screen->availableGeometry() : frameGeometry().united(spot);
  const QPoint corner = PlaceClearOf(frameGeometry(), spot, available);
  // move() places the frame's corner for a top-level window.
  if (corner != frameGeometry().topLeft()) move(corner);
}
