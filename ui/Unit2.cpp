// Unit2: the table window's layout, menus and small event handlers.
#include "ui/Unit2.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/AppFont.h"
#include "ui/ErrorGuard.h"
#include "ui/MenuCommand.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"

namespace {

// Captions of the information page, in the order of L1..L9.
const char* const InfoCaptions[9] = {
    "Имя БД:",          "Кол-во полей:",           "Кол-во записей:",
    "Наличие МЕМО-полей:", "Размер  записи:",      "Смещение к первой записи:",
    "Дата последнего изменения:", "Тип БД:", "Кодовая страница:"};

// Indexed by SG2 column together with FieldWidths. BuildFieldsPage walks both with one counter
// from 0 to 4, so a new column needs an entry in each and a larger column count there.
const char* const FieldHeaders[5] = {"№", "Имя", "Тип", "Размер", "Dec"};
const int FieldWidths[5] = {38, 121, 48, 49, 55};

constexpr int StatusLineHeight = 64;
// 200 px from the left, or just right of the tabs where the font makes them wider.
constexpr int CheckBoxLeft = 200;
constexpr int CheckBoxGap = 8;

}  // namespace

TForm2::TForm2(TForm1* mainForm, QWidget* parent) : QWidget(parent), mainForm_(mainForm) {
  setObjectName("Form2");
  // Set before the pages are built, because BuildInfoPage derives its bold font from the window's
  // font.
  setFont(ProgramFont());

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  const char* const pageNames[3] = {"TabSheet1", "TabSheet2", "TabSheet3"};
  const char* const pageCaptions[3] = {"Данные", "Информация", "Поля"};
  QWidget* pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = new QWidget(PageControl1);
    pages[i]->setObjectName(pageNames[i]);
    PageControl1->addTab(pages[i], QString::fromUtf8(pageCaptions[i]));
  }
  BuildDataPage(pages[0]);
  BuildInfoPage(pages[1]);
  BuildFieldsPage(pages[2]);
  PageControl1->setCurrentIndex(0);

  // On the window itself, beside the page tabs, so it shows on every page.
  CB1 = new QCheckBox(QString::fromUtf8("Показывать полный текст"), this);
  CB1->setObjectName("CB1");
  CB1->setChecked(true);
  // The box is in no layout, so nothing else gives it a size; its height is also needed for the
  // centring below.
  CB1->adjustSize();
  // With tabs 150 wide the sum is 158 and the box stays at 200; with tabs 230 wide it moves to
  // 238. Vertically, a box 20 high beside a tab bar 30 high starts at 5, and a box taller than the
  // bar starts at 0.
  const int tabsRight = PageControl1->tabBar()->sizeHint().width() + CheckBoxGap;
  CB1->move(std::max(CheckBoxLeft, tabsRight),
            std::max(0, (PageControl1->tabBar()->sizeHint().height() - CB1->height()) / 2));
  // The tab widget fills the whole window through the layout, so the box has to lie above it to be
  // seen and clicked.
  CB1->raise();
  // Connected after setChecked(true), so the initial state does not run CB1Click. The status line
  // is visible by default, which agrees with the checked box.
  connect(CB1, &QCheckBox::toggled, this, &TForm2::CB1Click);

  BuildMenus();
}

TForm2::~TForm2() = default;

void TForm2::BuildDataPage(QWidget* page) {
  SG = new TStringGrid(page);
  SG->setObjectName("SG");
  SG->SetRowSelect(false);
  SG->SetRangeSelect(false);
  SG->setTabKeyNavigation(false);
  // The grid's form before a load: the record number and deletion mark columns without field
  // columns, and one empty row below the headers.
  SG->SetColCount(2);
  SG->SetRowCount(2);
  SG->SetCell(0, 0, QString::fromUtf8("№"));
  SG->SetCell(1, 0, QString::fromUtf8("Удалена"));
  SG->SetDrawCell(
      [this](QPainter& painter, const QRect& rect, int col, int row, const QString& text,
             bool selected) { SGDrawCell(painter, rect, col, row, text, selected); },
      TStringGrid::TCellClip::CellLines);

  // A plain text widget shows field values literally, even when they contain something that looks
  // like markup.
  M = new QPlainTextEdit(page);
  M->setObjectName("M");
  M->setReadOnly(true);
  M->setFixedHeight(StatusLineHeight);
  M->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The grid takes all spare height. When CB1 hides the status line, the layout gives its 64
  // pixels to the grid as well.
  layout->addWidget(SG, 1);
  layout->addWidget(M);

  // The signals are connected once both SG and M exist. SGSelectCell writes to M, so a change of
  // the current cell during the set-up above would otherwise meet a null pointer.
  connect(SG, &TStringGrid::CellClicked, this, &TForm2::SGClick);
  connect(SG, &TStringGrid::CurrentCellChanged, this, &TForm2::SGSelectCell);
  connect(SG, &TStringGrid::CellDoubleClicked, this, &TForm2::SGDblClick);
  connect(SG, &TStringGrid::KeyDown, this, &TForm2::SGKeyDown);
  connect(SG, &TStringGrid::KeyPress, this, &TForm2::SGKeyPress);
  connect(SG, &TStringGrid::KeyUp, this, &TForm2::SGKeyUp);
  connect(SG, &TStringGrid::MouseEntered, this, &TForm2::SGMouseEnter);
}

void TForm2::BuildInfoPage(QWidget* page) {
  auto* layout = new QGridLayout(page);
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < 9; ++i) {
    auto* caption = new QLabel(QString::fromUtf8(InfoCaptions[i]), page);
    // Object names count from 1 and the array from 0: L_[0] is named "L1" and stands beside the
    // first caption, "Имя БД:".
    caption->setObjectName(QString("Label%1").arg(i + 1));
    L_[i] = new QLabel(page);
    L_[i]->setObjectName(QString("L%1").arg(i + 1));
    L_[i]->setFont(bold);
    layout->addWidget(caption, i, 0);
    layout->addWidget(L_[i], i, 1);
  }
  // The empty third column and tenth row take the surplus space, which keeps the captions and
  // values together at the top left.
  layout->setColumnStretch(2, 1);
  layout->setRowStretch(9, 1);
}

void TForm2::BuildFieldsPage(QWidget* page) {
  SG2 = new TStringGrid(page);
  SG2->setObjectName("SG2");
  SG2->SetRowSelect(true);
  SG2->SetRangeSelect(true);
  SG2->SetColCount(5);
  SG2->SetRowCount(2);
  for (int c = 0; c < 5; ++c) {
    SG2->SetCell(c, 0, QString::fromUtf8(FieldHeaders[c]));
    SG2->SetColWidth(c, FieldWidths[c]);
  }
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SG2);
  // SG2 shares the slot with SG; the slot tells them apart by the sender.
  connect(SG2, &TStringGrid::MouseEntered, this, &TForm2::SGMouseEnter);
}

void TForm2::BuildMenus() {
  const auto separator = [](QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(name);
  };
  // Live while focus is anywhere in this window, also when the merged menus are not
  // in the main window's menu bar.
  const auto command = [this](QMenu* menu, const char* name, const QString& caption,
                              const QKeySequence& shortcut, void (TForm2::*handler)()) {
    // The leading :: selects the free function. Without it the name would resolve to the member
    // AddCommand, which takes other parameters.
    return ::AddCommand(this, menu, name, caption, shortcut, handler, Qt::WidgetWithChildrenShortcut);
  };
  // Created without a menu bar. TForm1 fetches both menus through Menus() and shows them in its
  // bar while this window is the current one.
  N1 = new QMenu(QString::fromUtf8("Правка БД"), this);
  N1->setObjectName("N1");
  command(N1, "N2", QString::fromUtf8("Сортировка"), QKeySequence(Qt::ALT | Qt::Key_S),
          &TForm2::N2Click);
  command(N1, "N4", QString::fromUtf8("Замена"), QKeySequence(Qt::CTRL | Qt::Key_R),
          &TForm2::N4Click);
  command(N1, "N13", QString::fromUtf8("Поиск"), QKeySequence(Qt::CTRL | Qt::Key_F),
          &TForm2::N13Click);
  command(N1, "N14", QString::fromUtf8("Искасть дальше"), QKeySequence(Qt::Key_F3),
          &TForm2::N14Click);
  separator(N1, "N3");
  QMenu* n5 = N1->addMenu(QString::fromUtf8("Сжать"));
  n5->setObjectName("N5");
  command(n5, "N6", QString::fromUtf8("Все пункты"), QKeySequence(Qt::ALT | Qt::Key_C),
          &TForm2::N6Click);
  separator(n5, "N9");
  command(n5, "N7", QString::fromUtf8("Удалить помеченые поля"),
          QKeySequence(Qt::ALT | Qt::Key_R), &TForm2::N7Click);
  command(n5, "N8", QString::fromUtf8("Удалить мусор в мемо-полях"),
          QKeySequence(Qt::ALT | Qt::Key_M), &TForm2::N8Click);
  separator(N1, "N10");
  command(N1, "N11", QString::fromUtf8("Добавить строку (с нулевыми значениями)"),
          QKeySequence(Qt::ALT | Qt::Key_I), &TForm2::N11Click);
  command(N1, "N12", QString::fromUtf8("Добавить строку"), QKeySequence(Qt::CTRL | Qt::Key_I),
          &TForm2::N12Click);
  command(N1, "N21", QString::fromUtf8("Дублировать строку"),
          QKeySequence(Qt::CTRL | Qt::Key_D), &TForm2::N21Click);
  separator(N1, "N19");
  QMenu* n20 = N1->addMenu(QString::fromUtf8("Кодовая страница"));
  n20->setObjectName("N20");
  // An action group is exclusive by default, so checking one code page unchecks the other.
  auto* codePages = new QActionGroup(this);
  N23 = command(n20, "N23", QString::fromUtf8("866 (DOS)"), QKeySequence(), &TForm2::N23Click);
  N24 = command(n20, "N24", QString::fromUtf8("1251 (Windows)"), QKeySequence(),
                &TForm2::N24Click);
  // An action has to be checkable before setChecked has an effect, so this loop precedes the
  // initial mark.
  for (QAction* action : {N23, N24}) {
    action->setCheckable(true);
    codePages->addAction(action);
  }
  // Marks the code page used when detection finds nothing else; a load then sets the mark to the
  // code page it took.
  N23->setChecked(true);

  N16 = new QMenu(QString::fromUtf8("Навигация"), this);
  N16->setObjectName("N16");
  command(N16, "N17", QString::fromUtf8("В начало"), QKeySequence(Qt::ALT | Qt::Key_Up),
          &TForm2::N17Click);
  command(N16, "N18", QString::fromUtf8("В конец"), QKeySequence(Qt::ALT | Qt::Key_Down),
          &TForm2::N18Click);
  command(N16, "N22", QString::fromUtf8("Построчный просмотр"), QKeySequence(Qt::Key_F4),
          &TForm2::N22Click);
}

// TForm1::MergeMenus appends the menus in this order and compares the list with the merged one, so
// the same pointers in the same order leave the bar alone.
QList<QMenu*> TForm2::Menus() const { return {N1, N16}; }

// Since the caption serves as data, it must stay the bare path: a changed or decorated title would
// send later loads, edits and packs to another table.
QString TForm2::BasePath() const { return windowTitle(); }

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // An exception must not travel out of an event handler into Qt's event loop, so the call is
  // guarded here.
  GuardedCall(this, [this] { FormShow(); });
}

void TForm2::FormShow() { SG->setFocus(); }

void TForm2::CB1Click(bool checked) {
  // ShowStatus keeps filling M while it is hidden, so checking the box again shows the text of the
  // current cell at once.
  GuardedCall(this, [this, checked] { M->setVisible(checked); });
}

// Used by SG and SG2: the grid the mouse pointer enters takes the keyboard focus.
void TForm2::SGMouseEnter() {
  // sender() is the grid whose signal is being handled. In a direct call it is null, the cast
  // fails and the focus stays where it is.
  GuardedCall(this, [this] {
    if (auto* grid = qobject_cast<TStringGrid*>(sender())) grid->setFocus();
  });
}

void TForm2::ShowStatus(int col, int row) {
  // Column 1 holds just the mark, so it is put into words, and an unmarked row clears the line.
  // Other columns show their text without trailing blanks: "ABC   " gives "ABC".
  if (col == 1)
    M->setPlainText(SG->Cell(1, row) == QLatin1String("*")
                        ? QString::fromUtf8("Строка помечена на удаление")
                        : QString());
  else
    M->setPlainText(TrimRightBlanks(SG->Cell(col, row)));
}

// Keyboard moves too: the status line shows the current cell wherever it goes.
void TForm2::SGSelectCell(int col, int row) {
  // Only the status line follows here. A click goes through ShowCellInfo instead, which also keeps
  // a visible row view in step.
  GuardedCall(this, [this, col, row] { ShowStatus(col, row); });
}

void TForm2::SGClick(int col, int row) {
  GuardedCall(this, [this, col, row] { ShowCellInfo(col, row); });
}

void TForm2::SGDblClick(int, int) {
  // The cell comes from the grid's current position and not from the signal's arguments. The empty
  // text makes the edit start from the cell's present value.
  GuardedCall(this, [this] { EditCell(SG->Col(), SG->Row(), QString()); });
}
