// The table window's layout, menus and small event handlers.
#include "ui/TableWindow.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/AppFont.h"
#include "ui/ErrorGuard.h"
#include "ui/MenuCommand.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"

namespace {

// Captions of the information page, in the order of L1..L10.
const char* const InfoCaptions[10] = {
    "Имя БД:",          "Кол-во полей:",           "Кол-во записей:",
    "Наличие МЕМО-полей:", "Размер  записи:",      "Смещение к первой записи:",
    "Дата последнего изменения:", "Тип БД:", "Кодовая страница:", "Индексные файлы:"};

// Column c of the fields grid takes its caption from FieldHeaders[c] and its width from
// FieldWidths[c]. The two arrays and the literal 5 in BuildFieldsPage have to change together when
// a column is added.
const char* const FieldHeaders[5] = {"№", "Имя", "Тип", "Размер", "Dec"};
const int FieldWidths[5] = {38, 121, 48, 49, 55};

constexpr int StatusLineHeight = 64;
// 200 px from the left, or just right of the tabs where the font makes them wider.
constexpr int CheckBoxLeft = 200;
// Pixels kept free between the last page tab and the check box when the tabs reach further right
// than CheckBoxLeft.
constexpr int CheckBoxGap = 8;

}  // namespace

// The session gets the path as the system's file name bytes, which the engine needs, while the
// caption keeps the Unicode form. The constructor only builds widgets: the grids hold placeholder
// rows and the notice stays hidden until LoadTable.
TTableWindow::TTableWindow(const QString& basePath, TTableDialogs* dialogs, QWidget* parent)
    : QWidget(parent), session_(QFile::encodeName(basePath).toStdString()), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(basePath);
  // Has to come before the pages are built, because BuildInfoPage derives its bold font from
  // font() of this window.
  setFont(ProgramFont());

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("DamageNotice"));
  notice_->setWordWrap(true);
  notice_->setStyleSheet(QStringLiteral("QLabel { color: #a00000; padding: 4px; }"));
  notice_->hide();
  layout->addWidget(notice_);
  layout->addWidget(pages_);

  const char* const pageNames[3] = {"TabSheet1", "TabSheet2", "TabSheet3"};
  const char* const pageCaptions[3] = {"Данные", "Информация", "Поля"};
  QWidget* pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = new QWidget(pages_);
    pages[i]->setObjectName(pageNames[i]);
    pages_->addTab(pages[i], QString::fromUtf8(pageCaptions[i]));
  }
  // The data page comes before the check box below is connected, since ShowFullText uses the
  // statusLine_ that BuildDataPage creates.
  BuildDataPage(pages[0]);
  BuildInfoPage(pages[1]);
  BuildFieldsPage(pages[2]);
  pages_->setCurrentIndex(0);

  // On the window itself, beside the page tabs, so it shows on every page.
  fullTextBox_ = new QCheckBox(QStringLiteral("Показывать полный текст"), this);
  fullTextBox_->setObjectName(QStringLiteral("CB1"));
  // Checked before the signal is connected, so no slot runs here; the state already agrees with
  // the status line, which starts visible.
  fullTextBox_->setChecked(true);
  // No layout manages this box, so it must take its size from its own text; the centring below
  // depends on that height.
  fullTextBox_->adjustSize();
  // With tabs 150 px wide this gives 158 and the box stays at 200; with tabs 230 px wide it gives
  // 238 and the box moves there.
  const int tabsRight = pages_->tabBar()->sizeHint().width() + CheckBoxGap;
  // The box is centred on the height of the tab bar: tabs 30 px high and a box of 20 put it at y =
  // 5. A box higher than the tabs would give a negative y, so it is held at 0.
  fullTextBox_->move(
      std::max(CheckBoxLeft, tabsRight),
      std::max(0, (pages_->tabBar()->sizeHint().height() - fullTextBox_->height()) / 2));
  // The box overlaps pages_, its sibling, and can be seen and clicked there only while it is
  // stacked above it.
  fullTextBox_->raise();
  connect(fullTextBox_, &QCheckBox::toggled, this, &TTableWindow::ShowFullText);

  BuildMenus();
}

TTableWindow::~TTableWindow() = default;

void TTableWindow::BuildDataPage(QWidget* page) {
  dataGrid_ = new TStringGrid(page);
  dataGrid_->setObjectName(QStringLiteral("SG"));
  dataGrid_->SetRowSelect(false);
  dataGrid_->SetRangeSelect(false);
  dataGrid_->setTabKeyNavigation(false);
  // Two columns for the record number and the deletion mark, and two rows for the header and one
  // blank row. The columns of the fields come with a load.
  dataGrid_->SetColCount(2);
  dataGrid_->SetRowCount(2);
  dataGrid_->SetCell(0, 0, QStringLiteral("№"));
  dataGrid_->SetCell(1, 0, QStringLiteral("Удалена"));
  // The grid leaves the painting of its cells to DrawDataCell. The closure holds this window's
  // pointer, which is valid as long as the grid, a descendant of the window, exists.
  dataGrid_->SetDrawCell(
      [this](QPainter& painter, const QRect& rect, int col, int row, const QString& text,
             bool selected) { DrawDataCell(painter, rect, col, row, text, selected); },
      TStringGrid::TCellClip::CellLines);

  statusLine_ = new QPlainTextEdit(page);
  statusLine_->setObjectName(QStringLiteral("M"));
  statusLine_->setReadOnly(true);
  statusLine_->setFixedHeight(StatusLineHeight);
  // A permanent scroll bar keeps the width for the text constant, so lines do not wrap anew when a
  // long text follows a short one.
  statusLine_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Only the grid stretches, so it takes all spare height, including that of the status line when
  // ShowFullText hides it.
  layout->addWidget(dataGrid_, 1);
  layout->addWidget(statusLine_);

  connect(dataGrid_, &TStringGrid::CellClicked, this, &TTableWindow::ShowClickedCell);
  connect(dataGrid_, &TStringGrid::CurrentCellChanged, this, &TTableWindow::ShowCurrentCell);
  connect(dataGrid_, &TStringGrid::CellDoubleClicked, this, &TTableWindow::EditDoubleClickedCell);
  // KeyDown and KeyPress hand their slots a bool by reference as the answer to the grid. The slots
  // must therefore run directly within the signal; a queued connection could not bring the answer
  // back.
  connect(dataGrid_, &TStringGrid::KeyDown, this, &TTableWindow::AskOnEdgeKey);
  connect(dataGrid_, &TStringGrid::KeyPress, this, &TTableWindow::EditOnTypedKey);
  connect(dataGrid_, &TStringGrid::KeyUp, this, &TTableWindow::EditOnReleasedKey);
  connect(dataGrid_, &TStringGrid::MouseEntered, this, &TTableWindow::FocusGridUnderMouse);
}

// Value label i belongs to InfoCaptions[i]. Object names count from 1 while the array counts from
// 0, so L1 is infoValues_[0] and L10 is infoValues_[9].
void TTableWindow::BuildInfoPage(QWidget* page) {
  auto* layout = new QGridLayout(page);
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < 10; ++i) {
    auto* caption = new QLabel(QString::fromUtf8(InfoCaptions[i]), page);
    caption->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    infoValues_[i] = new QLabel(page);
    infoValues_[i]->setObjectName(QStringLiteral("L%1").arg(i + 1));
    infoValues_[i]->setFont(bold);
    layout->addWidget(caption, i, 0);
    layout->addWidget(infoValues_[i], i, 1);
  }
  // Column 2 and row 10 hold no widget. They take all the spare room, which keeps the captions and
  // values together at the top left.
  layout->setColumnStretch(2, 1);
  layout->setRowStretch(10, 1);
}

void TTableWindow::BuildFieldsPage(QWidget* page) {
  fieldsGrid_ = new TStringGrid(page);
  fieldsGrid_->setObjectName(QStringLiteral("SG2"));
  fieldsGrid_->SetRowSelect(true);
  fieldsGrid_->SetRangeSelect(true);
  fieldsGrid_->SetColCount(5);
  fieldsGrid_->SetRowCount(2);
  for (int c = 0; c < 5; ++c) {
    fieldsGrid_->SetCell(c, 0, QString::fromUtf8(FieldHeaders[c]));
    fieldsGrid_->SetColWidth(c, FieldWidths[c]);
  }
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fieldsGrid_);
  auto* structure = new QPushButton(QStringLiteral("Структура…"), page);
  structure->setObjectName(QStringLiteral("StructureButton"));
  layout->addWidget(structure, 0, Qt::AlignLeft);
  // ChangeStructure lets engine errors reach its caller, and an exception must not leave a slot
  // into Qt's event loop, so the button calls it through GuardedCall.
  connect(structure, &QPushButton::clicked, this,
          [this] { GuardedCall(this, [this] { ChangeStructure(); }); });
  connect(fieldsGrid_, &TStringGrid::MouseEntered, this, &TTableWindow::FocusGridUnderMouse);
}

void TTableWindow::BuildMenus() {
  const auto separator = [](QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(name);
  };
  // Live while focus is anywhere in this window, also when the merged menus are not
  // in the main window's menu bar.
  const auto command = [this](QMenu* menu, const char* name, const QString& caption,
                              const QKeySequence& shortcut, void (TTableWindow::*handler)()) {
    return ::AddCommand(this, menu, name, caption, shortcut, handler,
                        Qt::WidgetWithChildrenShortcut);
  };
  // Both menus are children of this window, so they are deleted with it even while their actions
  // are merged into another menu bar.
  editMenu_ = new QMenu(QStringLiteral("&Правка БД"), this);
  editMenu_->setObjectName(QStringLiteral("N1"));
  BuildUndoCommands(editMenu_);
  command(editMenu_, "N2", QStringLiteral("&Сортировка"), QKeySequence(Qt::ALT | Qt::Key_S),
          &TTableWindow::ShowSortDialog);
  command(editMenu_, "N4", QStringLiteral("&Замена"), QKeySequence(Qt::CTRL | Qt::Key_R),
          &TTableWindow::ShowReplaceDialog);
  command(editMenu_, "N13", QStringLiteral("П&оиск"), QKeySequence(Qt::CTRL | Qt::Key_F),
          &TTableWindow::ShowSearchDialog);
  command(editMenu_, "N14", QStringLiteral("Искать &далее"), QKeySequence(Qt::Key_F3),
          &TTableWindow::FindNext);
  separator(editMenu_, "N3");
  command(editMenu_, "StructureCommand", QStringLiteral("Структура…"), QKeySequence(),
          &TTableWindow::ChangeStructure);
  QMenu* n5 = editMenu_->addMenu(QStringLiteral("Сж&ать"));
  n5->setObjectName(QStringLiteral("N5"));
  command(n5, "N6", QStringLiteral("&Все пункты"), QKeySequence(Qt::ALT | Qt::Key_C),
          &TTableWindow::PackAll);
  separator(n5, "N9");
  command(n5, "N7", QStringLiteral("Удалить &помеченные поля"), QKeySequence(Qt::ALT | Qt::Key_R),
          &TTableWindow::PackRecords);
  command(n5, "N8", QStringLiteral("Удалить &мусор в мемо-полях"), QKeySequence(Qt::ALT | Qt::Key_M),
          &TTableWindow::PackMemo);
  command(editMenu_, "ExportCommand", QStringLiteral("Экспорт…"), QKeySequence(Qt::ALT | Qt::Key_E),
          &TTableWindow::ShowExportDialog);
  separator(editMenu_, "N10");
  command(editMenu_, "N11", QStringLiteral("Добавить строку (с &нулевыми значениями)"),
          QKeySequence(Qt::ALT | Qt::Key_I), &TTableWindow::AppendDefaultRecord);
  command(editMenu_, "N12", QStringLiteral("Добавить с&троку"), QKeySequence(Qt::CTRL | Qt::Key_I),
          &TTableWindow::AppendBlankRecord);
  command(editMenu_, "N21", QStringLiteral("Д&ублировать строку"),
          QKeySequence(Qt::CTRL | Qt::Key_D), &TTableWindow::DuplicateRecord);
  // Ctrl+Delete is the grid's own key (taken as the key comes up); the menu names it.
  command(editMenu_, "MarkRecord", QStringLiteral("&Пометка на удаление\tCtrl+Del"), QKeySequence(),
          &TTableWindow::ToggleMarkOfCurrentRow);
  separator(editMenu_, "N19");
  QMenu* n20 = editMenu_->addMenu(QStringLiteral("&Кодовая страница"));
  n20->setObjectName(QStringLiteral("N20"));
  // An action group is exclusive by default, so checking one of the three code pages clears the
  // mark of the one checked before.
  auto* codePages = new QActionGroup(this);
  codePage866Item_ = command(n20, "N23", QStringLiteral("&866 (DOS)"), QKeySequence(),
                             &TTableWindow::UseCodePage866);
  codePage1251Item_ = command(n20, "N24", QStringLiteral("&1251 (Windows)"), QKeySequence(),
                              &TTableWindow::UseCodePage1251);
  // Created without a caption and hidden below, because the code page it stands for is known only
  // once a table that names one other than 866 and 1251 is loaded.
  tableCodePageItem_ = command(n20, "N25", QString(), QKeySequence(), &TTableWindow::UseTableCodePage);
  for (QAction* action : {codePage866Item_, codePage1251Item_, tableCodePageItem_}) {
    action->setCheckable(true);
    codePages->addAction(action);
  }
  tableCodePageItem_->setVisible(false);
  // Matches the initial value of tableCodePage_, so the menu has one item checked even before a
  // load.
  codePage866Item_->setChecked(true);
  separator(n20, "CodePageChanges");
  // These two stay outside the group and are not checkable: they change the table's files, while
  // the three choices above change only how its text is read and shown.
  command(n20, "MarkCodePage", QStringLiteral("Отметить…"), QKeySequence(), &TTableWindow::MarkCodePage);
  command(n20, "ConvertCodePage", QStringLiteral("Перекодировать…"), QKeySequence(),
          &TTableWindow::ConvertCodePage);

  navigationMenu_ = new QMenu(QStringLiteral("&Навигация"), this);
  navigationMenu_->setObjectName(QStringLiteral("N16"));
  command(navigationMenu_, "N17", QStringLiteral("В &начало"), QKeySequence(Qt::ALT | Qt::Key_Up),
          &TTableWindow::GoToFirstRow);
  command(navigationMenu_, "N18", QStringLiteral("В &конец"), QKeySequence(Qt::ALT | Qt::Key_Down),
          &TTableWindow::GoToLastRow);
  command(navigationMenu_, "N22", QStringLiteral("Построчный &просмотр"), QKeySequence(Qt::Key_F4),
          &TTableWindow::ShowRowView);
  BuildViewCommands(navigationMenu_);
}

QList<QMenu*> TTableWindow::Menus() const { return {editMenu_, navigationMenu_}; }

// Qt sends this event at every show, also when a minimised window is restored, so the data grid
// takes the focus each time and not just at the first.
void TTableWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  GuardedCall(this, [this] { FormShow(); });
}

void TTableWindow::FormShow() { dataGrid_->setFocus(); }

// Only the visibility changes. ShowStatus goes on filling the hidden line, so its text is current
// as soon as it is shown again.
void TTableWindow::ShowFullText(bool checked) {
  GuardedCall(this, [this, checked] { statusLine_->setVisible(checked); });
}

// Used by dataGrid_ and fieldsGrid_: the grid the mouse pointer enters takes the keyboard focus.
void TTableWindow::FocusGridUnderMouse() {
  GuardedCall(this, [this] {
    // sender() is valid only while a slot runs for a signal. GuardedCall runs the body within this
    // slot, so it names the grid entered; in a direct call it is null, the cast gives null and the
    // focus stays where it is.
    if (auto* grid = qobject_cast<TStringGrid*>(sender())) grid->setFocus();
  });
}

void TTableWindow::ShowStatus(int col, int row) {
  // The mark's cell holds at most a "*", so for column 1 a sentence replaces the cell text; for an
  // unmarked record the line is cleared, so that no text of an earlier cell remains.
  if (col == 1)
    statusLine_->setPlainText(
        session_.IsMarkedDeleted(row) ? QStringLiteral("Строка помечена на удаление") : QString());
  else
    statusLine_->setPlainText(TrimRightBlanks(CellText(col, row)));
}

// Keyboard moves too: the status line shows the current cell wherever it goes.
void TTableWindow::ShowCurrentCell(int col, int row) {
  // Calls ShowStatus and not ShowCellInfo, so a move of the current cell refreshes the status line
  // alone; bringing a visible row view in step is left to the click handler.
  GuardedCall(this, [this, col, row] { ShowStatus(col, row); });
}

void TTableWindow::ShowClickedCell(int col, int row) {
  GuardedCall(this, [this, col, row] { ShowCellInfo(col, row); });
}

// The signal's coordinates are ignored: the edit goes to the grid's current cell. The empty text
// makes EditCell start from the value the cell already has.
void TTableWindow::EditDoubleClickedCell(int, int) {
  GuardedCall(this, [this] { EditCell(dataGrid_->Col(), dataGrid_->Row(), QString()); });
}
