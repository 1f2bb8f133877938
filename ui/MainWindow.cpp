// The main window TMainWindow: its menus, the table windows it opens and the dialogs it owns.
#include "ui/MainWindow.h"

#include "ui/ErrorGuard.h"
#include "ui/FocusReturn.h"
#include "ui/MenuCommand.h"
#include "ui/ShowModeless.h"
#include "ui/TableWindow.h"
#include "ui/RowView.h"
#include "ui/dialogs/SortDialog.h"
#include "ui/dialogs/ReplaceDialog.h"
#include "ui/dialogs/SearchDialog.h"
#include "ui/dialogs/MacroManager.h"
#include "ui/dialogs/CreateTableDialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

QStringList DroppedTables(const QList<QUrl>& urls) {
  QStringList tables;
  for (const QUrl& url : urls)
    if (url.isLocalFile() &&
        url.toLocalFile().endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
      tables << url.toLocalFile();
  return tables;
}

QString RemoveExtension(const QString& fileName) {
  const qsizetype separator = std::max(
      {fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u':')});
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return dot > separator ? fileName.left(dot) : fileName;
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

  sortDialog_ = new TSortDialog(this);
  replaceDialog_ = new TReplaceDialog(this);
  searchDialog_ = new TSearchDialog(this);
  macroManager_ = new TMacroManager(this);
  createTableDialog_ = new TCreateTableDialog(this);
  rowView_ = new TRowView(this);
}

TMainWindow::~TMainWindow() {
  // The MDI area still reports activations while the base classes tear it down.
  disconnect(mdiArea_, nullptr, this, nullptr);
}

void TMainWindow::BuildMenus() {
  QMenu* n1 = menuBar()->addMenu(QStringLiteral("Файл"));
  n1->setObjectName(QStringLiteral("N1"));
  AddCommand(this, n1, "N2", QStringLiteral("Создать"), {}, &TMainWindow::CreateTable);
  AddCommand(this, n1, "N3", QStringLiteral("Открыть"), {}, &TMainWindow::OpenTable);
  n1->addSeparator()->setObjectName(QStringLiteral("N5"));
  AddCommand(this, n1, "N6", QStringLiteral("Выход"), {}, &TMainWindow::Quit);

  windowMenu_ = menuBar()->addMenu(QStringLiteral("Окна"));
  windowMenu_->setObjectName(QStringLiteral("win"));
  AddCommand(this, windowMenu_, "N7", QStringLiteral("каскад"), {}, &TMainWindow::CascadeWindows);
  // "Макросы" is not shown in the menu; on the window itself its F8 still works.
  AddCommand(this, nullptr, "Script1", QStringLiteral("Макросы"), Qt::Key_F8,
             &TMainWindow::ShowMacros);
  windowListSeparator_ = windowMenu_->addSeparator();
  windowListSeparator_->setObjectName(QStringLiteral("N8"));
  connect(windowMenu_, &QMenu::aboutToShow, this, &TMainWindow::RebuildWindowList);

  QAction* n9 = menuBar()->addAction(QStringLiteral("|"));
  n9->setObjectName(QStringLiteral("N9"));
  n9->setEnabled(false);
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
  auto* form = new TTableWindow(this);
  form->setWindowTitle(basePath);
  QMdiSubWindow* sub =
      mdiArea_->addSubWindow(form, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                       Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(basePath);
  sub->showMaximized();
  form->LoadTable(0);
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FormShow();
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
           sortDialog_, replaceDialog_, searchDialog_, macroManager_, createTableDialog_, rowView_})
    dialog->hide();
  event->accept();
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedTables(event->mimeData()->urls()).isEmpty()) event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event) {
  const QStringList tables = DroppedTables(event->mimeData()->urls());
  if (tables.isEmpty()) return;
  event->acceptProposedAction();
  for (const QString& path : tables)
    GuardedCall(this, [&] { OpenTableWindow(RemoveExtension(path)); });
}

void TMainWindow::CreateTable() { ShowModeless(createTableDialog_); }

void TMainWindow::OpenTable() {
  const TFocusReturn focusReturn;
  const QString fileName =
      QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("DBF (*.dbf)"));
  if (fileName.isEmpty()) return;
  OpenTableWindow(RemoveExtension(fileName));
}

void TMainWindow::Quit() { close(); }

void TMainWindow::CascadeWindows() { mdiArea_->cascadeSubWindows(); }

void TMainWindow::ShowMacros() { ShowModeless(macroManager_); }
