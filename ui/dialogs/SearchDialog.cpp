// The search dialog TSearchDialog: its controls, the options they choose and the walk
// through the data grid.
#include "ui/dialogs/SearchDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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
#include "ui/TableWindow.h"
#include "ui/dialogs/DialogPlacement.h"

namespace {

// The items of partGroup_, in the order of its item indexes.
const TGridMatchMode PartModes[] = {TGridMatchMode::Left, TGridMatchMode::Right,
                                    TGridMatchMode::Middle, TGridMatchMode::LeftAndRight};

// Returns the widget with its own type, so creating, naming and storing it fit in one expression.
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

// The callback reaches fieldList_, which is still null while watch_ is constructed, so it must not
// run before the body has built the controls.
TSearchDialog::TSearchDialog(QWidget* parent)
    : QDialog(parent),
      watch_(this, TableWindow, [this] { GuardedCall(this, [this] { FollowTableWindow(); }); }) {
  setObjectName(QStringLiteral("Form5"));
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("Поиск"));

  fieldList_ = Named(new QListWidget(this), "CLB");
  searchEdit_ = Named(new QLineEdit(this), "E");
  // The filter sees Enter before searchEdit_ does; eventFilter turns it into a search.
  searchEdit_->installEventFilter(this);
  trimBox_ = CheckedBox(this, "CB1", "Очистить от пробелов (Trim)");
  ignoreCaseBox_ = CheckedBox(this, "CB2", "Игнорировать регистр букв");
  contextButton_ = Named(new QRadioButton(QStringLiteral("Контекстный поиск"), this), "RB1");
  equalButton_ = Named(new QRadioButton(QStringLiteral("Равное значение"), this), "RB2");
  partButton_ = Named(new QRadioButton(QStringLiteral("Часть значения:"), this), "RB3");
  contextButton_->setChecked(true);
  // The three modes are exclusive among themselves only. The part choices have their own group, so
  // choosing one of them does not clear the mode.
  auto* modes = new QButtonGroup(this);
  for (QRadioButton* rb : {contextButton_, equalButton_, partButton_}) modes->addButton(rb);

  // The choices of the part are always open to a click, which also chooses the part
  // mode; partButton_ names them.
  partGroup_ = Named(new QGroupBox(this), "RG");
  auto* rgLayout = new QVBoxLayout(partGroup_);
  partItems_ = new QButtonGroup(partGroup_);
  const char* const items[] = {"Слева", "Справа", "В середине", "Слева и справа"};
  // The id i is the index into PartModes, so the captions must keep the order of that array: id 0,
  // "Слева", is Left and id 3, "Слева и справа", is LeftAndRight.
  for (int i = 0; i < 4; ++i) {
    auto* item = new QRadioButton(QString::fromUtf8(items[i]), partGroup_);
    partItems_->addButton(item, i);
    rgLayout->addWidget(item);
  }
  partItems_->button(0)->setChecked(true);
  // buttonClicked comes from a user's click and not from setChecked, so the preset choice above
  // would not switch the mode away from contextButton_.
  connect(partItems_, &QButtonGroup::buttonClicked, partButton_, [this] { partButton_->setChecked(true); });

  findButton_ = Named(new QPushButton(QStringLiteral("Искать"), this), "Button1");
  findNextButton_ = Named(new QPushButton(QStringLiteral("Искать далее"), this), "Button2");
  // Enter in searchEdit_ searches from the start; it must not also press a default button.
  for (QPushButton* button : {findButton_, findNextButton_}) button->setAutoDefault(false);
  connect(findButton_, &QPushButton::clicked, this, &TSearchDialog::FindFirst);
  connect(findNextButton_, &QPushButton::clicked, this, &TSearchDialog::FindNext);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("искать в полях:"), this));
  layout->addWidget(fieldList_, 1);
  layout->addWidget(new QLabel(QStringLiteral("Искать:"), this));
  layout->addWidget(searchEdit_);
  layout->addWidget(trimBox_);
  layout->addWidget(ignoreCaseBox_);
  layout->addWidget(contextButton_);
  layout->addWidget(equalButton_);
  auto* partRow = new QHBoxLayout;
  partRow->addWidget(partButton_, 0, Qt::AlignTop);
  partRow->addWidget(partGroup_, 1);
  layout->addLayout(partRow);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(findButton_);
  buttons->addWidget(findNextButton_);
  layout->addLayout(buttons);
  resize(260, 440);
}

// Reads the controls only. The code page is not set here: it belongs to the table, and
// SearchFurther fills it in before the options are used.
TGridSearchOptions TSearchDialog::Options() const {
  TGridSearchOptions options;
  options.Trim = trimBox_->isChecked();
  options.IgnoreCase = ignoreCaseBox_->isChecked();
  // With neither of the two tested buttons checked the mode is Context. checkedId() is -1 when no
  // part is checked, and the clamp turns that into 0, Left, so PartModes is never indexed out of
  // range.
  if (equalButton_->isChecked())
    options.Mode = TGridMatchMode::Equal;
  else if (partButton_->isChecked())
    options.Mode = PartModes[std::clamp(partItems_->checkedId(), 0, 3)];
  else
    options.Mode = TGridMatchMode::Context;
  return options;
}

void TSearchDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored by the system is no new showing.
  if (!event->spontaneous()) GuardedCall(this, [this] { FormShow(); });
}

void TSearchDialog::FormShow() {
  FillFields({});
  if (!TableWindow) {
    searchEdit_->clear();
    return;
  }
  const TStringGrid* grid = TableWindow->DataGrid();
  // The first field is in grid column 2. Column 4 gives item 2; column 1 gives -1, belongs to no
  // field, and so leaves every field unticked and the text empty.
  const int item = grid->Col() - 2;
  if (item >= 0 && item < fieldList_->count()) {
    fieldList_->item(item)->setCheckState(Qt::Checked);
    searchEdit_->setText(TableWindow->CellText(grid->Col(), grid->Row()));
  } else {
    searchEdit_->clear();
  }
  // With the whole text selected, typing replaces the proposed text and Enter searches for it as
  // it is.
  searchEdit_->setFocus();
  searchEdit_->selectAll();
}

// The watch is renewed together with the list, so that watch_ and fieldList_ refer to the same
// window. The list is emptied even without a window, so no stale fields remain.
void TSearchDialog::FillFields(const QStringList& ticked) {
  watch_.Watch();
  fieldList_->clear();
  if (!TableWindow) return;
  for (const TDBF_Field& field : TableWindow->Session().Fields().Items) {
    auto* item = new QListWidgetItem(FromCp1251(field.Name), fieldList_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a state is also what gives the item its check box. Names are compared exactly,
    // including case.
    item->setCheckState(ticked.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
  }
}

// TickedNames() is evaluated before FillFields clears the list; read afterwards, the ticks would
// be lost.
void TSearchDialog::FollowTableWindow() { FillFields(TickedNames()); }

// Returning true consumes the key, so neither the line edit nor the dialog handles the same Enter
// again. Other keys pass on unchanged.
bool TSearchDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchEdit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      FindFirst();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TSearchDialog::FindFirst() {
  GuardedCall(this, [this] {
    if (!TableWindow) return hide();
    if (!watch_.Follows()) FollowTableWindow();
    // The walk begins right of the current cell, so from (1, 1) the first cell examined is column
    // 2 of row 1, the first field. SearchFurther also recognises a search from the start by this
    // position.
    TableWindow->DataGrid()->SetCurrentCell(1, 1);
    SearchFurther();
  });
}

bool TSearchDialog::HasSearchText() const { return !searchEdit_->text().isEmpty(); }

// Without a table window this does nothing, whereas FindFirst hides the dialog.
void TSearchDialog::FindNext() {
  GuardedCall(this, [this] { SearchFurther(); });
}

// Position k is field k of the list, the numbering SearchFurther relies on when it clears hidden
// columns.
std::vector<bool> TSearchDialog::TickedItems() const {
  std::vector<bool> ticked(static_cast<std::size_t>(fieldList_->count()));
  for (int i = 0; i < fieldList_->count(); ++i)
    ticked[static_cast<std::size_t>(i)] = fieldList_->item(i)->checkState() == Qt::Checked;
  return ticked;
}

QStringList TSearchDialog::TickedNames() const {
  QStringList names;
  for (int i = 0; i < fieldList_->count(); ++i)
    if (fieldList_->item(i)->checkState() == Qt::Checked) names << fieldList_->item(i)->text();
  return names;
}

std::optional<TGridCell> FindNextGridCell(const TGridSearch& search, const TStringGrid& grid,
                                          int currentCol, int currentRow, int rowCount) {
  // A negative rowCount means the whole grid, and a larger one than the grid has is cut to its
  // size. The callbacks refer to grid and are meant for this call only.
  return FindNextCell(
      search, currentCol, currentRow, rowCount < 0 ? grid.RowCount() : std::min(rowCount, grid.RowCount()),
      [&grid](int row, std::span<const int> columns, std::span<TGridCellBytes> cells) {
        grid.RowCells(row, columns, cells);
      },
      [&grid](int col) { return grid.ColumnBytes(col); });
}

// Builds the search from the controls, walks on from the current cell and either makes the match
// current or says why there is none. The list has to follow the window first, because the ticks
// are matched to grid columns by position.
void TSearchDialog::SearchFurther() {
  if (!TableWindow) return;
  if (!watch_.Follows()) FollowTableWindow();
  // F3 searches while the dialog is hidden: its boxes then belong to the table window.
  QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : TableWindow.data();
  TGridSearch search;
  search.Options = Options();
  // The grid's cells are the window's table text: the pattern is made the same way.
  const TTableCodePage codePage = TableWindow->TextCodePage();
  search.Options.CodePage = codePage;
  search.Pattern = PrepareSearchText(ToTableText(searchEdit_->text(), codePage), search.Options);
  // Tested after the preparation, so a text that PrepareSearchText reduces to nothing also ends
  // the search without a message.
  if (search.Pattern.empty()) return;
  search.Ticked = TickedItems();
  // Checked before hidden columns are dropped: a user whose only ticked field is hidden is told
  // that nothing was found, not that no field is chosen.
  if (std::find(search.Ticked.begin(), search.Ticked.end(), true) == search.Ticked.end())
    return ShowMessage(owner, QStringLiteral("Не выбрано(ы) поле(я) для поиска"));
  // Item k is grid column k + 2 counted from 1, while header sections count from 0, hence section
  // k + 1 below.
  TStringGrid* grid = TableWindow->DataGrid();
  // A hidden column is not searched: a match there would be a current cell out of sight.
  for (std::size_t k = 0; k < search.Ticked.size(); ++k)
    if (grid->horizontalHeader()->isSectionHidden(int(k) + 1)) search.Ticked[k] = false;
  const int startCol = grid->Col(), startRow = grid->Row();
  const auto found = FindNextGridCell(search, *grid, startCol, startRow);
  if (!found) {
    // A match up to the cell the search went on from (in the rows up to it) means the
    // last one has been passed; a search from the start found none at all.
    const bool fromStart = startRow <= 1 && startCol <= 1;
    // The limit is exclusive, so startRow + 1 takes in the starting row itself: from row 7 this
    // walk covers rows 1 to 7. The cells right of the start were already searched without a match,
    // so a hit here lies at or before it.
    const bool passed = !fromStart && FindNextGridCell(search, *grid, 1, 1, startRow + 1);
    return ShowMessage(owner, passed ? QStringLiteral("Больше совпадений нет")
                                     : QStringLiteral("Поиск не дал результатов"));
  }
  // The match becomes the current cell, which is where the next FindNext goes on from.
  grid->SetCurrentCell(found->Col, found->Row);
  if (isVisible()) MoveClearOfCell(grid, found->Col, found->Row);
}

void TSearchDialog::MoveClearOfCell(const TStringGrid* grid, int col, int row) {
  // Grid cells count from 1 and model indexes from 0. This must follow SetCurrentCell, since the
  // grid may have scrolled to show the cell.
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
  if (cell.isEmpty()) return;
  // visualRect is in viewport coordinates and frameGeometry in screen coordinates, so the cell is
  // mapped before the two are compared.
  const QRect spot(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
  const QScreen* screen = this->screen();
  // Without a known screen, the area spanned by the dialog and the cell stands in for it.
  const QRect available = screen ? screen->availableGeometry() : frameGeometry().united(spot);
  const QPoint corner = PlaceClearOf(frameGeometry(), spot, available);
  // move() places the frame's corner for a top-level window.
  if (corner != frameGeometry().topLeft()) move(corner);
}
