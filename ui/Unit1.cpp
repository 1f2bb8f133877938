// Unit1: the main window TForm1.
#include "ui/Unit1.h"

#include "ui/ErrorGuard.h"
#include "ui/FocusReturn.h"
#include "ui/MenuCommand.h"
#include "ui/ShowModeless.h"
#include "ui/Unit2.h"
#include "ui/Unit9.h"
#include "ui/dialogs/Unit3.h"
#include "ui/dialogs/Unit4.h"
#include "ui/dialogs/Unit5.h"
#include "ui/dialogs/Unit6.h"
#include "ui/dialogs/Unit8.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

// dragEnterEvent and dropEvent share this filter, so a drag is accepted exactly when its drop
// would open at least one table.
QStringList DroppedTables(const QList<QUrl>& urls) {
  QStringList tables;
  for (const QUrl& url : urls)
    if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
      tables << url.toLocalFile();
  return tables;
}

QString RemoveExtension(const QString& fileName) {
  // The last separator guards dots in folder names: in "C:\a.b\t" it is at 6 and the dot at 4, so
  // nothing is cut, while "C:\a.b\t.dbf" has its last dot at 8 and loses ".dbf". A name with
  // neither gives -1 twice, and the strict comparison returns it whole.
  const qsizetype separator = std::max({fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'),
                                        fileName.lastIndexOf(u':')});
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return dot > separator ? fileName.left(dot) : fileName;
}

TForm1::TForm1(const QStringList& tablePaths, QWidget* parent)
    : QMainWindow(parent), tablePaths_(tablePaths) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("DBF-Дербалон"));
  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(mdiArea_);
  // Without this Qt sends the window no drag events, and dragEnterEvent and dropEvent would not
  // run.
  setAcceptDrops(true);
  BuildMenus();
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TForm1::MergeMenus);
  // The client area below the menu bar.
  resize(662, 563 + menuBar()->sizeHint().height());

  // The dialogs exist before any table window does, because the command-line tables wait for the
  // first showing. Table windows can therefore rely on accessors such as SortDialog() not being
  // null.
  form3_ = new TForm3(this);
  form4_ = new TForm4(this);
  form5_ = new TForm5(this);
  form6_ = new TForm6(this);
  form8_ = new TForm8(this);
  form9_ = new TForm9(this);
}

TForm1::~TForm1() {
  // The MDI area still reports activations while the base classes tear it down.
  disconnect(mdiArea_, nullptr, this, nullptr);
}


void TForm1::BuildMenus() {
  QMenu* n1 = menuBar()->addMenu(QStringLiteral("Файл"));
  n1->setObjectName(QStringLiteral("N1"));
  AddCommand(this, n1, "N2", QStringLiteral("Создать"), {}, &TForm1::N2Click);
  AddCommand(this, n1, "N3", QStringLiteral("Открыть"), {}, &TForm1::N3Click);
  n1->addSeparator()->setObjectName(QStringLiteral("N5"));
  AddCommand(this, n1, "N6", QStringLiteral("Выход"), {}, &TForm1::N6Click);

  win_ = menuBar()->addMenu(QStringLiteral("Окна"));
  win_->setObjectName(QStringLiteral("win"));
  AddCommand(this, win_, "N7", QStringLiteral("каскад"), {}, &TForm1::N7Click);
  // "Макросы" is not shown in the menu; on the window itself its F8 still works.
  AddCommand(this, nullptr, "Script1", QStringLiteral("Макросы"), Qt::Key_F8, &TForm1::Script1Click);
  N8_ = win_->addSeparator();
  N8_->setObjectName(QStringLiteral("N8"));
  // Rebuilding at each opening of the menu keeps titles, closed windows and the check mark current
  // without following every change in the MDI area.
  connect(win_, &QMenu::aboutToShow, this, &TForm1::RebuildWindowList);

  // Added last, because MergeMenus appends: the table's menus then stand to the right of this
  // disabled divider.
  QAction* n9 = menuBar()->addAction(QStringLiteral("|"));
  n9->setObjectName(QStringLiteral("N9"));
  n9->setEnabled(false);
}

void TForm1::RebuildWindowList() {
  // removeAction alone leaves the action alive as a child of the menu, so each one is also
  // deleted. Without this pass every opening of the menu would list the windows once more.
  for (QAction* item : std::as_const(windowItems_)) {
    win_->removeAction(item);
    delete item;
  }
  windowItems_.clear();
  QMdiSubWindow* active = mdiArea_->activeSubWindow();
  for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
    QAction* item = win_->addAction(sub->windowTitle());
    item->setCheckable(true);
    item->setChecked(sub == active);
    // The item stays in the list until the next rebuild, possibly longer than its window. The
    // guarded pointer turns a click on such an item into no action.
    connect(item, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(sub)] {
      if (target) mdiArea_->setActiveSubWindow(target);
    });
    windowItems_ << item;
  }
}

void TForm1::MergeMenus(QMdiSubWindow* activated) {
  // While a window outside the MDI area (a tool dialog) is active there is no active
  // sub window; the current one keeps its menus then.
  QMdiSubWindow* sub = activated ? activated : mdiArea_->currentSubWindow();
  // No sub window, or one that holds another kind of widget, leads to an empty list, which takes
  // the table menus out of the bar.
  auto* table = sub ? qobject_cast<TForm2*>(sub->widget()) : nullptr;
  QList<QMenu*> menus = table ? table->Menus() : QList<QMenu*>();
  // The menus belong to their table window and die with it, so merged_ may hold pointers that have
  // become null. They are dropped before the comparison.
  QList<QMenu*> current;
  for (const QPointer<QMenu>& m : std::as_const(merged_))
    if (m) current << m;
  // Returning to the same table leaves the bar untouched. After the last table window is destroyed
  // both lists are empty, and the null entries left in merged_ are skipped next time.
  if (current == menus) return;
  // This only takes the menu out of the bar; the menu itself stays with its table window for the
  // next activation.
  for (QMenu* m : std::as_const(current)) menuBar()->removeAction(m->menuAction());
  merged_.clear();
  for (QMenu* m : std::as_const(menus)) {
    m->menuAction()->setEnabled(true);
    menuBar()->addAction(m->menuAction());
    merged_ << m;
  }
}

QList<TForm2*> TForm1::TableWindows() const {
  QList<TForm2*> tables;
  for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
    if (auto* t = qobject_cast<TForm2*>(sub->widget())) tables << t;
  return tables;
}

void TForm1::OpenTableWindow(const QString& basePath) {
  auto* form = new TForm2(this);
  // Must come before LoadTable, which finds the table through BasePath(), that is, through this
  // caption.
  form->setWindowTitle(basePath);
  QMdiSubWindow* sub = mdiArea_->addSubWindow(
      form, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // The sub window's title is the one RebuildWindowList shows in the window list.
  sub->setWindowTitle(basePath);
  sub->showMaximized();
  // Loading comes last: if it throws, the form already belongs to its sub window and is not
  // leaked.
  form->LoadTable(0);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FormShow();
}

void TForm1::FormShow() {
  // Show events also come after the first one, for example when a hidden window is shown again;
  // the flag makes the tables open once.
  if (!firstShow_) return;
  // Cleared before the tables open, so a show event that arrives during the loading cannot start
  // the list again.
  firstShow_ = false;
  // Each path has its own guarded call, so a table that fails to load does not keep the following
  // ones from opening.
  for (const QString& path : std::as_const(tablePaths_))
    GuardedCall(this, [&] { OpenTableWindow(RemoveExtension(path)); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  mdiArea_->closeAllSubWindows();
  // The dialogs are not sub windows of the MDI area, so closing all sub windows does not reach
  // them.
  for (QWidget* dialog : std::initializer_list<QWidget*>{form3_, form4_, form5_, form6_, form8_, form9_})
    dialog->hide();
  event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // One .dbf file is enough to accept a mixed drag; dropEvent filters again and passes over the
  // other files.
  if (!DroppedTables(event->mimeData()->urls()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QStringList tables = DroppedTables(event->mimeData()->urls());
  if (tables.isEmpty()) return;
  event->acceptProposedAction();
  for (const QString& path : tables) GuardedCall(this, [&] { OpenTableWindow(RemoveExtension(path)); });
}

void TForm1::N2Click() { ShowModeless(form8_); }

void TForm1::N3Click() {
  const TFocusReturn focusReturn;
  const QString fileName = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("DBF (*.dbf)"));
  // The file dialog returns an empty name when the user cancels.
  if (fileName.isEmpty()) return;
  // Not guarded here, unlike in dropEvent, so an error of the load leaves this method.
  OpenTableWindow(RemoveExtension(fileName));
}

void TForm1::N6Click() { close(); }

void TForm1::N7Click() { mdiArea_->cascadeSubWindows(); }

void TForm1::Script1Click() { ShowModeless(form6_); }
