// The main window TMainWindow: its menus, the table windows it opens and the dialogs it owns.
#include "ui/MainWindow.h"

#include "foundation/unitUtils.h"

#include "ui/ErrorGuard.h"
#include "ui/FocusReturn.h"
#include "ui/MenuCommand.h"
#include "ui/ProgramIcon.h"
#include "ui/ScreenFit.h"
#include "ui/StringGrid.h"
#include "ui/ShowModeless.h"
#include "ui/TableFileDialog.h"
#include "ui/TableWindow.h"
#include "ui/TextCodec.h"
#include "ui/RowView.h"
#include "ui/dialogs/ExportDialog.h"
#include "ui/dialogs/SortDialog.h"
#include "ui/dialogs/ReplaceDialog.h"
#include "ui/dialogs/SearchDialog.h"
#include "ui/dialogs/MacroManager.h"
#include "ui/dialogs/CreateTableDialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

QStringList DroppedTables(const QList<QUrl>& urls) {
  QStringList tables;
  for (const QUrl& url : urls)
    if (url.isLocalFile() &&
        url.toLocalFile().endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
      tables << url.toLocalFile();
  return tables;
}

namespace {

// The settings file of the program: $XDG_CONFIG_HOME/dbf-derbalon/dbf-derbalon.conf.
const QString SettingsName = QStringLiteral("dbf-derbalon");
const QString GeometryKey = QStringLiteral("MainWindow/Geometry");

// A dropped table is taken as a copy, whatever the source proposes: a file manager
// that is told "moved" removes the file.
bool AcceptAsCopy(QDropEvent* event) {
  if (!event->possibleActions().testFlag(Qt::CopyAction)) return false;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

QString RemoveExtension(const QString& fileName) {
  const qsizetype separator = std::max(
      {fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u':')});
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return dot > separator ? fileName.left(dot) : fileName;
}

QStringList MissingTables(const QStringList& tablePaths) {
  QStringList missing;
  for (const QString& path : tablePaths)
    if (!TFileHandle::Exists(QFile::encodeName(RemoveExtension(path) + QStringLiteral(".dbf")).toStdString()))
      missing << path;
  return missing;
}

QString MissingTablesText(const QStringList& missing) {
  QStringList lines;
  for (const QString& path : missing) lines << QStringLiteral("Таблица не найдена: ") + path;
  return lines.join(u'\n');
}

TMainWindow::TMainWindow(const QStringList& tablePaths, QWidget* parent)
    : QMainWindow(parent), tablePaths_(tablePaths) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("DBF-Дербалон"));
  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(mdiArea_);
  setAcceptDrops(true);
  BuildMenus();
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TMainWindow::MergeMenus);
  // The client area below the menu bar.
  resize(662, 563 + menuBar()->sizeHint().height());
  setWindowIcon(ProgramIcon());

  sortDialog_ = new TSortDialog(this);
  replaceDialog_ = new TReplaceDialog(this);
  searchDialog_ = new TSearchDialog(this);
  macroManager_ = new TMacroManager(this);
  createTableDialog_ = new TCreateTableDialog(this);
  // The new table opens in a table window here, whose grid then takes the focus.
  createTableDialog_->SetOpenTable([this](const QString& basePath) -> QWidget* {
    OpenTableWindow(basePath);
    return TableWindows().last()->DataGrid();
  });
  rowView_ = new TRowView(this);
  exportDialog_ = new TExportDialog(this);
}

TMainWindow::~TMainWindow() {
  // The MDI area still reports activations while the base classes tear it down.
  disconnect(mdiArea_, nullptr, this, nullptr);
}

void TMainWindow::BuildMenus() {
  QMenu* n1 = menuBar()->addMenu(QStringLiteral("&Файл"));
  n1->setObjectName(QStringLiteral("N1"));
  AddCommand(this, n1, "N2", QStringLiteral("&Создать"), QKeySequence(Qt::CTRL | Qt::Key_N),
             &TMainWindow::CreateTable);
  AddCommand(this, n1, "N3", QStringLiteral("&Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O),
             &TMainWindow::OpenTable);
  n1->addSeparator()->setObjectName(QStringLiteral("N5"));
  AddCommand(this, n1, "N6", QStringLiteral("В&ыход"), QKeySequence(Qt::CTRL | Qt::Key_Q),
             &TMainWindow::Quit);

  windowMenu_ = menuBar()->addMenu(QStringLiteral("&Окна"));
  windowMenu_->setObjectName(QStringLiteral("win"));
  AddCommand(this, windowMenu_, "N7", QStringLiteral("&каскад"), {}, &TMainWindow::CascadeWindows);
  // Ctrl+F4 is the key of the table window's own frame; the menu names it.
  AddCommand(this, windowMenu_, "CloseWindow", QStringLiteral("&Закрыть окно\tCtrl+F4"), {},
             &TMainWindow::CloseTableWindow);
  // "Макросы" is not shown in the menu; on the window itself its F8 still works.
  AddCommand(this, nullptr, "Script1", QStringLiteral("Макросы"), Qt::Key_F8,
             &TMainWindow::ShowMacros);
  // F10 goes to the menu bar, as on other desktops.
  AddCommand(this, nullptr, "MenuKey", QStringLiteral("Меню"), Qt::Key_F10, &TMainWindow::EnterMenuBar);
  windowListSeparator_ = windowMenu_->addSeparator();
  windowListSeparator_->setObjectName(QStringLiteral("N8"));
  connect(windowMenu_, &QMenu::aboutToShow, this, &TMainWindow::RebuildWindowList);
}

void TMainWindow::RebuildWindowList() {
  for (QAction* item : std::as_const(windowItems_)) {
    windowMenu_->removeAction(item);
    delete item;
  }
  windowItems_.clear();
  QMdiSubWindow* active = mdiArea_->activeSubWindow();
  for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
    QAction* item = windowMenu_->addAction(sub->windowTitle());
    item->setCheckable(true);
    item->setChecked(sub == active);
    connect(item, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(sub)] {
      if (target) mdiArea_->setActiveSubWindow(target);
    });
    windowItems_ << item;
  }
}

void TMainWindow::MergeMenus(QMdiSubWindow* activated) {
  // While a window outside the MDI area (a tool dialog) is active there is no active
  // sub window; the current one keeps its menus then.
  QMdiSubWindow* sub = activated ? activated : mdiArea_->currentSubWindow();
  auto* table = sub ? qobject_cast<TTableWindow*>(sub->widget()) : nullptr;
  QList<QMenu*> menus = table ? table->Menus() : QList<QMenu*>();
  QList<QMenu*> current;
  for (const QPointer<QMenu>& m : std::as_const(merged_))
    if (m) current << m;
  if (current == menus) return;
  for (QMenu* m : std::as_const(current)) menuBar()->removeAction(m->menuAction());
  merged_.clear();
  for (QMenu* m : std::as_const(menus)) {
    m->menuAction()->setEnabled(true);
    menuBar()->addAction(m->menuAction());
    merged_ << m;
  }
}

QList<TTableWindow*> TMainWindow::TableWindows() const {
  QList<TTableWindow*> tables;
  for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
    if (auto* t = qobject_cast<TTableWindow*>(sub->widget())) tables << t;
  return tables;
}

void TMainWindow::OpenTableWindow(const QString& basePath) {
  auto* form = new TTableWindow(basePath, this);
  QMdiSubWindow* sub =
      mdiArea_->addSubWindow(form, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                       Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(basePath);
  sub->setWindowIcon(ProgramIcon());
  sub->showMaximized();
  form->LoadTable(0);
  // A file that is not there or is no table gets no window, only its reason.
  const std::string refusal = form->Session().RefusalReason();
  if (!refusal.empty()) {
    sub->close();
    ShowMessage(this, QStringLiteral("Таблица не открыта: %1.dbf\n%2").arg(basePath, FromCp1251(refusal)));
    return;
  }
  // The new table comes to the front, its grid ready for the keyboard.
  mdiArea_->setActiveSubWindow(sub);
  GiveFocus(form->DataGrid());
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Inside the screen it opens on, at any scale (its frame is known once shown).
  if (firstShow_) FitIntoScreenOnShow(this);
  FormShow();
}

void TMainWindow::RestoreGeometry() {
  QSettings settings(SettingsName, SettingsName);
  restoreGeometry(settings.value(GeometryKey).toByteArray());
  // A place of another screen, or of a larger one than this run has, is brought back.
  FitIntoScreen(this);
}

void TMainWindow::SaveGeometry() const {
  QSettings settings(SettingsName, SettingsName);
  settings.setValue(GeometryKey, saveGeometry());
}

void TMainWindow::FormShow() {
  if (!firstShow_) return;
  firstShow_ = false;
  for (const QString& path : std::as_const(tablePaths_))
    GuardedCall(this, [&] { OpenTableWindow(RemoveExtension(path)); });
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  mdiArea_->closeAllSubWindows();
  for (QWidget* dialog : std::initializer_list<QWidget*>{
           sortDialog_, replaceDialog_, searchDialog_, macroManager_, createTableDialog_, rowView_,
           exportDialog_})
    dialog->hide();
  event->accept();
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedTables(event->mimeData()->urls()).isEmpty()) AcceptAsCopy(event);
}

void TMainWindow::dropEvent(QDropEvent* event) {
  const QStringList tables = DroppedTables(event->mimeData()->urls());
  if (tables.isEmpty() || !AcceptAsCopy(event)) return;
  for (const QString& path : tables)
    GuardedCall(this, [&] { OpenTableWindow(RemoveExtension(path)); });
}

void TMainWindow::CreateTable() { ShowModeless(createTableDialog_); }

void TMainWindow::OpenTable() {
  QString fileName;
  {
    // A cancelled dialog gives the focus back; a chosen table takes it below.
    const TFocusReturn focusReturn;
    fileName = AskTableToOpen(this);
  }
  if (fileName.isEmpty()) return;
  OpenTableWindow(RemoveExtension(fileName));
}

void TMainWindow::CloseTableWindow() { mdiArea_->closeActiveSubWindow(); }

void TMainWindow::EnterMenuBar() {
  const QList<QAction*> menus = menuBar()->actions();
  if (!menus.isEmpty()) menuBar()->setActiveAction(menus.first());
}

void TMainWindow::Quit() { close(); }

void TMainWindow::CascadeWindows() { mdiArea_->cascadeSubWindows(); }

void TMainWindow::ShowMacros() { ShowModeless(macroManager_); }

namespace {

// Points a modeless dialog at the window and shows it.
template <class TDialog>
void ShowForWindow(TDialog* dialog, TTableWindow* window) {
  dialog->TableWindow = window;
  ShowModeless(dialog);
}

}  // namespace

void TMainWindow::ShowSortDialog(TTableWindow* window) { ShowForWindow(sortDialog_, window); }

void TMainWindow::ShowReplaceDialog(TTableWindow* window) { ShowForWindow(replaceDialog_, window); }

void TMainWindow::ShowSearchDialog(TTableWindow* window) { ShowForWindow(searchDialog_, window); }

void TMainWindow::ShowRowView(TTableWindow* window) { ShowForWindow(rowView_, window); }

void TMainWindow::ShowExportDialog(TTableWindow* window) { ShowForWindow(exportDialog_, window); }

void TMainWindow::FindNext(TTableWindow* window) {
  if (searchDialog_->TableWindow && searchDialog_->HasSearchText())
    searchDialog_->FindNext();
  else
    ShowSearchDialog(window);
}

void TMainWindow::CellShown(TTableWindow* window, int col) {
  if (!rowView_->isVisible()) return;
  rowView_->TableWindow = window;
  rowView_->FormActivate();
  if (col > 1) rowView_->SetCurrentLine(col - 1);
}
