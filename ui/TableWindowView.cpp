// The table window's view: its filter (the filter dialog and the quick filter of a
// cell's context menu), its order by the header's columns, and the grid refilled
// through the session's view, at the record that was current.
#include "ui/TableWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>

#include "model/ViewOrder.h"
#include "operations/FilterExpression.h"
#include "ui/ErrorGuard.h"
#include "ui/MenuCommand.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"
#include "ui/TextCodec.h"
#include "ui/dialogs/FilterDialog.h"

namespace {

// Turns the user's choice of filter and sort keys, kept in viewChoice_, into the rows of the grid.
// The commands that change it edit a copy and pass that to ChooseView, which installs it, has
// ShowChosenView work out the records, and puts the former choice back on failure. The session
// then holds the list of shown records, and FillGridFromView makes the grid read from it and
// renews the status line. Rows change their meaning with each new list, so the cursor is carried
// across as a record number. ShowViewAgain applies the stored choice anew and drops the parts that
// no longer work.
QString NotReadableText() { return QStringLiteral("БД не доступна для чтения"); }

// A text constant of the expression: in the first of "..", '..' and [..] that its
// text does not end; empty when it ends all three.
std::string Quoted(const std::string& text) {
  if (text.find('"') == std::string::npos) return '"' + text + '"';
  if (text.find('\'') == std::string::npos) return '\'' + text + '\'';
  if (text.find(']') == std::string::npos) return '[' + text + ']';
  return {};
}

}  // namespace

// Needs dataGrid_ to sit already in a parent that has a layout, because the status label is added
// there. The shortcuts act only while the focus is in this window or its children, so several open
// table windows can use the same keys.
void TTableWindow::BuildViewCommands(QMenu* menu) {
  ::AddCommand(this, menu, "GoToRecordCommand", QStringLiteral("Перейти к записи…"), QKeySequence(Qt::CTRL | Qt::Key_G),
               &TTableWindow::AskRecordToGoTo, Qt::WidgetWithChildrenShortcut);
  ::AddCommand(this, menu, "PrintCommand", QStringLiteral("Печать…"), QKeySequence(Qt::CTRL | Qt::Key_P),
               &TTableWindow::PrintView, Qt::WidgetWithChildrenShortcut);
  menu->addSeparator()->setObjectName(QStringLiteral("ViewSeparator"));
  ::AddCommand(this, menu, "FilterCommand", QStringLiteral("Фильтр…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
               &TTableWindow::ShowFilterDialog, Qt::WidgetWithChildrenShortcut);
  ::AddCommand(this, menu, "ClearFilterCommand", QStringLiteral("Снять фильтр"), QKeySequence(),
               &TTableWindow::ClearFilter, Qt::WidgetWithChildrenShortcut);
  ::AddCommand(this, menu, "FileOrderCommand", QStringLiteral("Исходный порядок"), QKeySequence(),
               &TTableWindow::ShowFileOrder, Qt::WidgetWithChildrenShortcut);

  viewStatus_ = new QLabel(dataGrid_->parentWidget());
  viewStatus_->setObjectName(QStringLiteral("ViewStatus"));
  // Stays hidden until ShowViewStatus has a line to show.
  viewStatus_->hide();
  dataGrid_->parentWidget()->layout()->addWidget(viewStatus_);

  BuildCellCommands(menu);
  BuildColumnCommands();
  dataGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dataGrid_, &TStringGrid::CellMenuRequested, this, &TTableWindow::ShowCellMenu);
  connect(dataGrid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TTableWindow::SortByClickedHeader);
}

void TTableWindow::ShowCellMenu(int col, int row, const QPoint& at) {
  GuardedCall(this, [this, col, row, at] {
    // The grid keeps a blank row 1 when no record is shown, so a row above ShownRows() has no
    // record behind it and gets no menu.
    if (col < 1 || row < 1 || row > session_.ShownRows()) return;
    if (session_.FieldOfColumn(col) < 0) return;
    QMenu menu(this);
    const auto item = [&](const QString& caption, const char* name, TQuickFilter kind) {
      QAction* action = menu.addAction(caption);
      action->setObjectName(QString::fromLatin1(name));
      // The slot runs inside the menu's own event loop, and Qt does not support exceptions passing
      // through that, so it has a guard of its own.
      connect(action, &QAction::triggered, this,
              [this, col, row, kind] { GuardedCall(this, [=, this] { QuickFilter(col, row, kind); }); });
      return action;
    };
    item(QStringLiteral("равно"), "QuickEqual", TQuickFilter::Equal);
    item(QStringLiteral("содержит"), "QuickContains", TQuickFilter::Contains)
        ->setEnabled(QuickFilterText(col, row, TQuickFilter::Contains).has_value());
    item(QStringLiteral("не равно"), "QuickNotEqual", TQuickFilter::NotEqual);
    menu.exec(at);
  });
}

// Builds the filter test for one cell, or nullopt when no test can be written for it. ShowCellMenu
// calls it to decide whether "contains" is enabled, QuickFilter to get the expression.
std::optional<std::string> TTableWindow::QuickFilterText(int col, int row, TQuickFilter kind) const {
  const int field = session_.FieldOfColumn(col);
  const uint32_t record = session_.RecordOfRow(row);
  if (field < 0 || field >= session_.FieldCount() || record == 0) return std::nullopt;
  const TDBF_Field& f = session_.Field(field);
  const std::string& name = f.Name;
  const bool text = f.FieldType == 'C' || f.FieldType == 'M';
  // Numbers, dates and logicals of the text format by their stored text (a blank
  // date shows as a date in the grid); the rest by the text the cell shows.
  std::string value;
  const uint16_t width = StoredWidth(f, false);
  // The record's bytes are used only when the field lies wholly inside the record; otherwise the
  // cell's text stands in.
  const bool stored = !text && !session_.Rows()->IsBinaryFormat() && f.Offset + width <= session_.Rows()->RecordSize();
  if (stored) {
    value.assign(reinterpret_cast<const char*>(session_.Rows()->RecordBytes(int(record))) + f.Offset, width);
    // For an all-blank field the search gives npos, and erasing that many characters leaves the
    // value empty.
    value.erase(0, value.find_first_not_of(' '));
  } else {
    std::string scratch;
    value = session_.CellText(col, row, scratch);
  }
  // With nothing but blanks npos + 1 wraps to 0 and the whole value goes, which leads to the EMPTY
  // test below.
  value.erase(value.find_last_not_of(' ') + 1);
  if (kind == TQuickFilter::Contains) {
    if (!text || value.empty() || Quoted(value).empty()) return std::nullopt;
    return Quoted(value) + " $ " + name;
  }
  std::string test;
  if (value.empty() || (stored && f.FieldType == 'D' && value == "00000000")) {
    test = "EMPTY(" + name + ")";
  } else if (text) {
    if (Quoted(value).empty()) return std::nullopt;
    // The value has lost its trailing blanks above, so the field is trimmed too: a cell "AB   "
    // gives TRIM(NAME) == "AB".
    test = "TRIM(" + name + ") == " + Quoted(value);
  } else if (f.FieldType == 'D') {
    // A stored date is already eight digits, year first, the form DTOS gives; a displayed one has
    // to go through CTOD.
    test = stored ? "DTOS(" + name + ") == \"" + value + "\"" : name + " = CTOD(\"" + value + "\")";
  } else if (f.FieldType == 'L') {
    // The first character exists, since an empty value was turned into EMPTY above.
    const char c = value[0];
    test = name + (c == 'T' || c == 't' || c == 'Y' || c == 'y' || value == "True" ? " = .T." : " = .F.");
  } else {
    std::string number = value;
    for (char& c : number)
      if (c == ',') c = '.';
    // "12,5" has become "12.5" and passes; text with other characters, such as "1E5" or "***",
    // gets no test.
    if (Quoted(number).empty() || number.find_first_not_of("0123456789.-+") != std::string::npos) return std::nullopt;
    test = name + " = " + number;
  }
  return kind == TQuickFilter::NotEqual ? ".NOT. (" + test + ")" : test;
}

void TTableWindow::QuickFilter(int col, int row, TQuickFilter kind) {
  const std::optional<std::string> test = QuickFilterText(col, row, kind);
  if (!test) return;
  TViewChoice choice = viewChoice_;
  // The parentheses keep an .OR. in the old filter together: A = 1 .OR. A = 2 narrowed by B = 3
  // becomes (A = 1 .OR. A = 2) .AND. B = 3.
  choice.Filter = choice.Filter.empty() ? *test : "(" + choice.Filter + ") .AND. " + *test;
  ChooseView(choice);
}

// Only a filter error becomes a returned problem, with its text and position for the dialog; other
// exceptions pass to the caller.
std::optional<TFilterProblem> TTableWindow::SetFilter(const QString& expression) {
  TViewChoice choice = viewChoice_;
  choice.Filter = ToTableText(expression, TextCodePage());
  try {
    ChooseView(choice);
  } catch (const TFilterError& error) {
    return TFilterProblem{QString::fromStdString(FilterErrorText(error)), error.Position};
  }
  return std::nullopt;
}

void TTableWindow::ShowFilterDialog() {
  QStringList names;
  for (const TDBF_Field& field : session_.Fields().Items) names << FromTableText(field.Name, TextCodePage());
  TFilterDialog dialog(this, FromTableText(viewChoice_.Filter, TextCodePage()), names.join(QStringLiteral(", ")),
                       [this](const QString& text) { return SetFilter(text); });
  dialog.exec();
}

void TTableWindow::ClearFilter() {
  TViewChoice choice = viewChoice_;
  // The sort keys stay, so the records keep their chosen order.
  choice.Filter.clear();
  ChooseView(choice);
}

void TTableWindow::ShowFileOrder() {
  TViewChoice choice = viewChoice_;
  choice.Keys.clear();
  ChooseView(choice);
}

void TTableWindow::SortByClickedHeader(int section) {
  GuardedCall(this, [this, section] {
    SortByColumn(section + 1, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
  });
}

// Without addKey the column becomes the only key, ascending, or is reversed if it already was the
// only one. With keys A, B a click on A leaves A ascending, and a second click makes it
// descending. With addKey a column already among the keys is reversed in its place, and a new one
// goes last, as the least significant.
void TTableWindow::SortByColumn(int col, bool addKey) {
  const int field = session_.FieldOfColumn(col);
  if (field < 0 || field >= session_.FieldCount()) return;
  TViewChoice choice = viewChoice_;
  std::vector<TViewSortKey>& keys = choice.Keys;
  const auto same = std::find_if(keys.begin(), keys.end(), [field](const TViewSortKey& k) { return k.Field == field; });
  if (addKey) {
    if (same != keys.end())
      same->Descending = !same->Descending;
    else
      keys.push_back({field, false});
  } else {
    const bool reverse = keys.size() == 1 && same != keys.end();
    // Worked out before keys is assigned, because the assignment invalidates the iterator same.
    const bool descending = reverse && !same->Descending;
    keys = {{field, descending}};
  }
  ChooseView(choice);
}

void TTableWindow::ChooseView(const TViewChoice& choice) {
  // Read first: after a reload or a new view the same row may hold another record.
  const uint32_t current = session_.RecordOfRow(dataGrid_->Row());
  // Texts this window wrote (memo texts among them) show from the file after a
  // reload, in the view as it was.
  if (session_.WroteSinceLoad()) LoadTable(1);
  // ShowChosenView reads the member, so the new choice must be in place before the call; the old
  // one is kept for both failure paths.
  const TViewChoice before = std::exchange(viewChoice_, choice);
  bool shown = false;
  try {
    // A wrong filter throws before the view changes.
    shown = ShowChosenView();
  } catch (...) {
    viewChoice_ = before;
    throw;
  }
  if (!shown) {
    viewChoice_ = before;
    return ShowMessage(this, NotReadableText());
  }
  GoToShownRecord(current);
  ShowStatus(dataGrid_->Col(), dataGrid_->Row());
}

void TTableWindow::GoToShownRecord(uint32_t record) {
  // Row 0 stands for no row to go to, and the cursor then stays where it is.
  const int row = record != 0 && session_.View() ? session_.View()->NearestRowOfRecord(record) : 0;
  if (row > 0) dataGrid_->SetRow(row);
}

// Moves or adds one record to the end of a filtered or sorted view without testing it against the
// filter or sorting again. The whole, unsorted view is left alone.
void TTableWindow::ShowRecordAtTheEnd(uint32_t record) {
  if (viewChoice_.Whole() || !session_.View() || record == 0) return;
  std::optional<std::vector<uint32_t>> records = session_.View()->ShownRecords();
  if (!records) return;
  const uint32_t current = session_.RecordOfRow(dataGrid_->Row());
  // Removed first so that it is not listed twice: 4, 9, 2 with record 9 becomes 4, 2, 9.
  std::erase(*records, record);
  records->push_back(record);
  session_.ShowRecords(std::move(*records));
  FillGridFromView();
  GoToShownRecord(current);
}

// False means the records could not be obtained, and the session's view and the grid are then
// untouched. Having no view at all counts as success.
bool TTableWindow::ShowChosenView() {
  if (!session_.View()) return true;
  if (viewChoice_.Whole()) {
    session_.ShowAllRecords();
  } else {
    std::vector<uint32_t> records;
    if (!ChosenRecords(session_, viewChoice_, records)) return false;
    session_.ShowRecords(std::move(records));
  }
  FillGridFromView();
  return true;
}

void TTableWindow::FillGridFromView() {
  // One row is the heading and at least one more is kept: 5 records make 6 rows, none make 2.
  dataGrid_->BeginFill(dataGrid_->ColCount(), std::max(2, session_.ShownRows() + 1));
  dataGrid_->SetRowSource(session_.View());
  dataGrid_->EndFill();
  ShowViewStatus();
}

void TTableWindow::ShowViewAgain() {
  // Another program may have changed the fields since: keys of fields gone are
  // dropped, and a filter that no longer parses is taken off.
  std::erase_if(viewChoice_.Keys, [this](const TViewSortKey& key) { return key.Field >= session_.FieldCount(); });
  if (viewChoice_.Whole()) return ShowViewStatus();
  try {
    if (ShowChosenView()) return;
  } catch (const TFilterError&) {
    // The order is kept and tried without the filter.
    viewChoice_.Filter.clear();
    if (ShowChosenView()) return;
  }
  // Where ChooseView would restore the former choice, here there is none known to work, so filter
  // and keys are both given up.
  viewChoice_ = TViewChoice();
  ShowViewStatus();
}

void TTableWindow::ShowViewStatus() {
  QHeaderView* header = dataGrid_->horizontalHeader();
  header->setSortIndicatorShown(!viewChoice_.Keys.empty());
  // The header marks one section, so only the first key shows. Field 0 is marked on section 1,
  // which SortByClickedHeader passes on as column 2.
  if (!viewChoice_.Keys.empty())
    header->setSortIndicator(viewChoice_.Keys[0].Field + 1,
                             viewChoice_.Keys[0].Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  const QString line = ViewStatusLine();
  viewStatus_->setVisible(!line.isEmpty());
  viewStatus_->setText(line);
}

QString TTableWindow::ViewStatusLine() const {
  QStringList parts;
  if (!viewChoice_.Filter.empty()) parts << ViewStatusText();
  if (const QString totals = SelectionTotals(); !totals.isEmpty()) parts << totals;
  return parts.join(QStringLiteral("    "));
}

// Gives nullopt when there is no filter, even if the view is sorted, so that callers can tell this
// from a filter that matches no record.
std::optional<std::vector<uint32_t>> TTableWindow::FilteredRecords() const {
  if (viewChoice_.Filter.empty() || !session_.View()) return std::nullopt;
  return session_.View()->AscendingRecords();
}

QString TTableWindow::ViewStatusText() const {
  const int shown = session_.ShownRows();
  const int all = session_.Rows() ? session_.Rows()->Rows() : 0;
  return QStringLiteral("Показано %1 из %2").arg(shown).arg(all);
}
