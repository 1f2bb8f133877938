// The main window: caption, menus and shortcuts, the dialogs, opening tables from the
// command line and the open dialog, the window list and the merged table menus.
#include "ui/MainWindow.h"

#include "ui/ProgramIcon.h"
#include "ui/TableFileDialog.h"

#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"
#include "tests/ui/WindowLeakCheck.h"
#include "ui/StringGrid.h"
#include "ui/TableWindow.h"
#include "ui/RowView.h"
#include "ui/dialogs/SortDialog.h"
#include "ui/dialogs/ReplaceDialog.h"
#include "ui/dialogs/SearchDialog.h"
#include "ui/dialogs/MacroManager.h"
#include "ui/dialogs/CreateTableDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

#include <filesystem>
#include <memory>

namespace {

// Keeps the order of TableWindows(), which the tests below compare with the order of opening.
QStringList Captions(const TMainWindow& form) {
  QStringList captions;
  for (TTableWindow* t : form.TableWindows()) captions << t->windowTitle();
  return captions;
}

QStringList MenuBarTexts(const TMainWindow& form) {
  QStringList texts;
  for (QAction* a : form.menuBar()->actions()) texts << a->text();
  return texts;
}

// Hidden actions are left out and a separator becomes "-", so one list shows both the items and
// their grouping.
QStringList MenuTexts(const QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions())
    if (a->isVisible()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return texts;
}

// An item of the main window's own menus (table windows use the same names).
QAction* Item(const TMainWindow& form, const char* name) {
  return form.menuBar()->findChild<QAction*>(QString::fromLatin1(name));
}

// A small table at folder/relative (its folders made): relative with or without
// ".dbf" as the command line gives it; the path in that form is returned. A path
// that is not there, or no table, would get a message and no window.
QString TableAt(const TTempDir& dir, const QString& relative) {
  const std::string path = dir.Path(relative.toStdString());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Compared without regard to case, so "B.DBF" is written under that name and does not become
  // "B.DBF.dbf". For "data/a" the file is data/a.dbf, while the returned path stays without the
  // extension.
  const bool withExtension = relative.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive);
  WriteFileBytes(withExtension ? path : path + ".dbf", TTableImage().Field("NAME", 'C', 8).Record("first").Bytes());
  return QString::fromStdString(path);
}

// The base path of a table at folder/relative.
QString BaseAt(const TTempDir& dir, const char* relative) { return QString::fromStdString(dir.Path(relative)); }

// Waits until the window is active, because keyboard focus and shortcuts depend on that. A failing
// QVERIFY here leaves this helper only, not the calling test.
void ShowAndActivate(TMainWindow& form) {
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

}  // namespace

// A test builds its own TMainWindow from a list of table paths, shows it and reads the result from
// TableWindows(), the MDI area and the menu bar. The form is a local variable, so it is destroyed
// before cleanup() looks for leaked windows. Closed table windows are deleted through a posted
// event, which tests that count them afterwards have to deliver themselves.
class TMainWindowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TWindowLeakCheck> leaks_;
  // A member, so that the folder lasts for the whole test; the next init() replaces it with a new
  // one.
  std::unique_ptr<TTempDir> settings_;

private slots:
  void init() {
    leaks_ = std::make_unique<TWindowLeakCheck>();
    // Each test keeps the main window's settings apart.
    settings_ = std::make_unique<TTempDir>();
    // setPath() has no effect on QSettings objects that already exist, so it has to come before
    // the test builds its main window.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings_->Dir().string()));
  }
  void cleanup() { DBF_CHECK_NO_LEAKED_WINDOWS(*leaks_); }

  void RemoveExtensionCutsFromLastDotAfterSeparators_data() {
    // A dot counts only after the last slash, backslash or colon. "/my.folder/table" therefore
    // stays whole, "/d/a.b.dbf" loses just ".dbf", and a dot at the very end is removed as well.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::newRow("dbf") << "/data/a.dbf" << "/data/a";
    QTest::newRow("upper case") << "/data/b.DBF" << "/data/b";
    QTest::newRow("other extension") << "/data/a.txt" << "/data/a";
    QTest::newRow("dot in folder only") << "/my.folder/table" << "/my.folder/table";
    QTest::newRow("two dots") << "/d/a.b.dbf" << "/d/a.b";
    QTest::newRow("backslash") << "C:\\my.folder\\table" << "C:\\my.folder\\table";
    QTest::newRow("drive") << "C:a.dbf" << "C:a";
    QTest::newRow("no folder") << "table.dbf" << "table";
    QTest::newRow("trailing dot") << "/d/table." << "/d/table";
    QTest::newRow("none") << "table" << "table";
  }
  void RemoveExtensionCutsFromLastDotAfterSeparators() {
    QFETCH(QString, name);
    QFETCH(QString, base);
    QCOMPARE(RemoveExtension(name), base);
  }

  void HasCaptionMenusAndClientSize() {
    TMainWindow form({});
    QCOMPARE(form.windowTitle(), QStringLiteral("DBF-Дербалон"));
    // Mnemonics on every menu and item; no stray "|" in the bar.
    QCOMPARE(MenuBarTexts(form), (QStringList{"&Файл", "&Окна"}));
    auto* n1 = form.menuBar()->findChild<QMenu*>("N1");
    auto* win = form.menuBar()->findChild<QMenu*>("win");
    QVERIFY(n1 && win);
    QCOMPARE(MenuTexts(n1), (QStringList{"&Создать", "&Открыть", "-", "В&ыход"}));
    // The list ends in a separator because the open tables are put after it; none is open here.
    QCOMPARE(MenuTexts(win), (QStringList{"&каскад", "&Закрыть окно\tCtrl+F4", "-"}));
    for (const char* name : {"N2", "N3", "N5", "N6", "N7", "N8", "CloseWindow"}) QVERIFY2(Item(form, name), name);
    // Item() searches everything below the menu bar, so no object of this name may exist there,
    // not even a hidden one.
    QVERIFY(!Item(form, "N9"));
    QCOMPARE(Item(form, "N2")->shortcut(), QKeySequence("Ctrl+N"));
    QCOMPARE(Item(form, "N3")->shortcut(), QKeySequence("Ctrl+O"));
    QCOMPARE(Item(form, "N6")->shortcut(), QKeySequence("Ctrl+Q"));
    // Looks among the window's direct children, since this action is not an item of any menu.
    QAction* script1 = form.findChild<QAction*>("Script1", Qt::FindDirectChildrenOnly);
    QVERIFY(script1);
    QCOMPARE(script1->text(), QStringLiteral("Макросы"));
    QCOMPARE(script1->shortcut(), QKeySequence(Qt::Key_F8));
    // A shortcut works only while its action belongs to a widget, so F8 depends on the action
    // being added to the window itself.
    QVERIFY(form.actions().contains(script1));
    QVERIFY(!win->actions().contains(script1));
    ShowAndActivate(form);
    // Measured on the MDI area, so the menu bar's height is not part of it. The window is shown
    // first because the layout gives the area its size.
    QCOMPARE(form.MdiArea()->size(), QSize(662, 563));
  }

  void CreatesEachDialogOnceHiddenAsToolWindow() {
    TMainWindow form({});
    // The dialogs are there as soon as the window is built, before it is shown, and all of them
    // are still hidden.
    const QList<std::pair<QWidget*, QString>> dialogs = {{form.SortDialog(), "Сортировка"},
                                                         {form.ReplaceDialog(), "Замена"},
                                                         {form.SearchDialog(), "Поиск"},
                                                         {form.MacroManager(), "Макросы"},
                                                         {form.CreateTableDialog(), "Создание БД"},
                                                         {form.RowView(), "Построчный просмотр"}};
    for (const auto& [dialog, caption] : dialogs) {
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->windowTitle(), caption);
      QCOMPARE(dialog->parentWidget(), &form);
      // The search dialog and the macro manager have an ordinary frame; the others are
      // tool windows.
      const bool ordinary = dialog == form.SearchDialog() || dialog == form.MacroManager();
      QCOMPARE(dialog->windowType(), ordinary ? Qt::Window : Qt::Tool);
      QVERIFY(dialog->isHidden());
    }
    form.CreateTable();
    QVERIFY(form.CreateTableDialog()->isVisible());
    // Not modal, so CreateTable() returns with the dialog still open and the main window stays
    // usable.
    QVERIFY(!form.CreateTableDialog()->isModal());
    // The dialog is a window of its own, so closing the main window has to hide it too.
    form.close();
    QVERIFY(form.CreateTableDialog()->isHidden());
  }

  void F8OpensMacroDialogWhileHiddenInMenu() {
    TMainWindow form({});
    ShowAndActivate(form);
    QVERIFY(form.MacroManager()->isHidden());
    // Sent to the main window itself: no menu shows this command, so the key must work without
    // one.
    QTest::keyClick(&form, Qt::Key_F8);
    QVERIFY(form.MacroManager()->isVisible());
  }

  void OpensCommandLineTablesOnceInOrder() {
    const TTempDir dir;
    // One path has the extension in lower case, one in upper case and one has none; the captions
    // are expected without it in all three.
    TMainWindow form({TableAt(dir, "data/a.dbf"), TableAt(dir, "data/b.DBF"), TableAt(dir, "my.folder/table")});
    // The constructor opens nothing. The tables are opened when the window is first shown.
    QVERIFY(form.TableWindows().isEmpty());
    form.show();
    QCOMPARE(Captions(form), (QStringList{BaseAt(dir, "data/a"), BaseAt(dir, "data/b"), BaseAt(dir, "my.folder/table")}));
    QStringList subCaptions;
    for (QMdiSubWindow* sub : form.MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
      subCaptions << sub->windowTitle();
      QVERIFY(sub->testAttribute(Qt::WA_DeleteOnClose));
    }
    QCOMPARE(subCaptions, Captions(form));
    // The window is shown but not activated here, so there may be no active sub window; if there
    // is one, it must be maximized.
    QVERIFY(form.MdiArea()->activeSubWindow() == nullptr ||
            form.MdiArea()->activeSubWindow()->isMaximized());
    // Minimizing, restoring, hiding and showing again make the window appear several times, and
    // none of these may open the tables once more.
    form.showMinimized();
    form.showNormal();
    form.hide();
    form.show();
    QCOMPARE(form.TableWindows().size(), 3);
  }

  void OpenDialogOpensChosenTableEachTime() {
    TTempDir dir;
    const QString file = QString::fromStdString(dir.Path("clients.dbf"));
    // The dialog takes existing files only; a file that is no table would get no window.
    WriteFileBytes(file.toStdString(), TTableImage().Field("NAME", 'C', 8).Record("first").Bytes());
    // Filled by the handler while the dialog is open and compared after it has closed.
    QStringList filters;
    TMainWindow form({});
    ShowAndActivate(form);
    // The same file is chosen twice and must give two windows: an open table is not looked up and
    // reused.
    for (int i = 0; i < 2; ++i) {
      // Arranged before OpenTable() is called, because that call does not return until the dialog
      // is closed.
      AnswerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        // The name is typed into the dialog's name field: selectFile leaves a focused
        // field alone while the dialog's folder is still being read, and the dialog
        // then returns no file.
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit);
        nameEdit->setText(file);
        // accept() is protected in QFileDialog but public in QDialog, so it is called through the
        // base class; being virtual, it still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
      });
      form.OpenTable();
    }
    QCOMPARE(filters, QStringList{"DBF (*.dbf)"});
    const QString base = QString::fromStdString(dir.Path("clients"));
    QCOMPARE(Captions(form), (QStringList{base, base}));
    // Cancelling the dialog must leave the two windows as they are.
    AnswerModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    form.OpenTable();
    QCOMPARE(form.TableWindows().size(), 2);
  }

  // Dropped on the main window's own area or on an open table window's grid.
  void DroppedDbfFilesOpenEachInItsOwnWindow_data() {
    QTest::addColumn<bool>("onGrid");
    QTest::newRow("main window") << false;
    QTest::newRow("a table window's grid") << true;
  }

  void DroppedDbfFilesOpenEachInItsOwnWindow() {
    QFETCH(bool, onGrid);
    const TTempDir dir;
    TMainWindow form(onGrid ? QStringList{TableAt(dir, "data/open")} : QStringList());
    ShowAndActivate(form);
    // A scroll area gets its drag and drop events through its viewport, so the grid's viewport is
    // the target there.
    QWidget* target =
        onGrid ? form.TableWindows().first()->DataGrid()->viewport() : static_cast<QWidget*>(&form);
    QMimeData data;
    // Of the four addresses two are taken: "notes.txt" has the wrong extension and the http one is
    // no local file, though it ends in .dbf. "B.DBF" shows that letter case does not matter.
    data.setUrls({QUrl::fromLocalFile(TableAt(dir, "data/a.dbf")), QUrl::fromLocalFile(BaseAt(dir, "data/notes.txt")),
                  QUrl::fromLocalFile(TableAt(dir, "data/B.DBF")), QUrl("http://host/c.dbf")});
    const QPoint centre = target->rect().center();
    // A drop follows an accepted drag enter in real use, so both events are sent, in this order.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    // In the grid row one table is open from the start and comes first, so mid(1) leaves the
    // dropped ones.
    const QStringList opened = Captions(form).mid(onGrid ? 1 : 0);
    QCOMPARE(opened, (QStringList{BaseAt(dir, "data/a"), BaseAt(dir, "data/B")}));
  }

  void DragsWithoutDbfFilesAreRefused() {
    TMainWindow form({});
    ShowAndActivate(form);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/data/notes.txt")});
    QDragEnterEvent enter(form.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that the event can be accepted only by something that handles it.
    enter.setAccepted(false);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(!enter.isAccepted());
  }

  void MergesMenusOfActiveTableWindowOnly() {
    const TTempDir dir;
    TMainWindow form({TableAt(dir, "data/a"), TableAt(dir, "data/b")});
    ShowAndActivate(form);
    const QList<TTableWindow*> tables = form.TableWindows();
    QCOMPARE(tables.size(), 2);
    // Returns the actions to the right of the window menu, where the active table's menus are
    // merged in. The menu is looked up on each call because its position comes from the bar's
    // present content.
    auto barAfterN9 = [&form] {
      QList<QAction*> actions = form.menuBar()->actions();
      return actions.mid(actions.indexOf(form.menuBar()->findChild<QMenu*>("win")->menuAction()) + 1);
    };
    auto menuActions = [](TTableWindow* t) {
      QList<QAction*> actions;
      for (QMenu* m : t->Menus()) actions << m->menuAction();
      return actions;
    };
    // With no menus at all the comparisons below would be between empty lists and prove nothing.
    QVERIFY(!tables[0]->Menus().isEmpty());
    QMdiArea* area = form.MdiArea();
    // A table window sits inside its MDI frame, so the sub window to activate is its parent
    // widget.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(tables[0]->parentWidget()));
    QCOMPARE(barAfterN9(), menuActions(tables[0]));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(tables[1]->parentWidget()));
    QCOMPARE(barAfterN9(), menuActions(tables[1]));
    for (QAction* a : barAfterN9()) QVERIFY(a->isEnabled());
    area->closeAllSubWindows();
    // Closed sub windows are deleted by a posted event that waits for an event loop. No loop runs
    // inside a test function, so the event is delivered here, before the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.TableWindows().isEmpty());
    QCOMPARE(MenuBarTexts(form), (QStringList{"&Файл", "&Окна"}));
  }

  void WindowMenuListsTablesAndActivatesChosen() {
    const TTempDir dir;
    TMainWindow form({TableAt(dir, "data/a"), TableAt(dir, "data/b")});
    ShowAndActivate(form);
    auto* win = form.menuBar()->findChild<QMenu*>("win");
    // The signal is emitted by hand, so that no popup has to open. Doing it twice shows that the
    // table list is rebuilt and not added a second time.
    for (int round = 0; round < 2; ++round) emit win->aboutToShow();
    QCOMPARE(MenuTexts(win),
             (QStringList{"&каскад", "&Закрыть окно\tCtrl+F4", "-", BaseAt(dir, "data/a"), BaseAt(dir, "data/b")}));
    // The two tables are the last entries, so size() - 2 is the first of them, data/a.
    win->actions().at(win->actions().size() - 2)->trigger();
    QCOMPARE(form.MdiArea()->activeSubWindow()->windowTitle(), BaseAt(dir, "data/a"));
    Item(form, "N7")->trigger();
    QCOMPARE(form.MdiArea()->subWindowList().size(), 2);
  }

  // F10 goes to the menu bar's first menu.
  void F10EntersTheMenuBar() {
    TMainWindow form({});
    ShowAndActivate(form);
    QVERIFY(!form.menuBar()->activeAction());
    QTest::keyClick(&form, Qt::Key_F10);
    // Compares the action that the bar has active with the first menu's own, so merely giving the
    // bar the focus is not enough.
    QCOMPARE(form.menuBar()->activeAction(), form.menuBar()->findChild<QMenu*>("N1")->menuAction());
    // Closes what F10 opened, so that it does not stay behind for the next test. The key goes to
    // the popup if there is one, and otherwise to the window.
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : &form, Qt::Key_Escape);
  }

  // Ctrl+F4 (the table window's frame) and the menu item it is listed with close the
  // active table window.
  void CtrlF4AndItsItemCloseTheActiveTableWindow() {
    const TTempDir dir;
    TMainWindow form({TableAt(dir, "data/a"), TableAt(dir, "data/b"), TableAt(dir, "data/c")});
    ShowAndActivate(form);
    QCOMPARE(form.TableWindows().size(), 3);
    // The window opened last, data/c, is the active one at this point, so it is the one that goes.
    Item(form, "CloseWindow")->trigger();
    // Delivers the pending deletion; until then the closed window could still be in the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Captions(form), (QStringList{BaseAt(dir, "data/a"), BaseAt(dir, "data/b")}));
    TTableWindow* b = form.TableWindows().last();
    // Activated explicitly, so that the test does not depend on which window became active after
    // the closing.
    form.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
    // Sent to the grid, where the focus is in normal work, so the key has to get from there to the
    // frame.
    QTest::keyClick(b->DataGrid(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Captions(form), QStringList{BaseAt(dir, "data/a")});
  }

  // A file manager that proposes a move is answered with a copy, so it never removes
  // the source; a source that allows no copy is refused.
  void DropsAreTakenAsCopies_data() {
    // The actions are carried as plain int, which needs no metatype of its own, and are turned
    // back into Qt types in the test.
    QTest::addColumn<int>("possible");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("copy proposed") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction) << true;
    QTest::newRow("move proposed") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::MoveAction) << true;
    QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::MoveAction) << false;
  }

  void DropsAreTakenAsCopies() {
    QFETCH(int, possible);
    QFETCH(int, proposed);
    QFETCH(bool, accepted);
    const TTempDir dir;
    TMainWindow form({});
    ShowAndActivate(form);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(TableAt(dir, "data/a.dbf"))});
    const QPoint centre = form.rect().center();
    const auto actions = Qt::DropActions(possible);
    QDragEnterEvent enter(centre, actions, &data, Qt::LeftButton, Qt::NoModifier);
    // Sets the action the source proposes; it is one of the possible ones. The handler may change
    // it, and the value is read back after sending.
    enter.setDropAction(Qt::DropAction(proposed));
    enter.setAccepted(false);
    QApplication::sendEvent(&form, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // The drop is sent even when the enter event was refused, so the drop handler has to check the
    // actions by itself.
    QDropEvent drop(QPointF(centre), actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::DropAction(proposed));
    drop.setAccepted(false);
    QApplication::sendEvent(&form, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted) {
      // In the row "move proposed" both events go in with a move and must come back with a copy.
      // The action reported back is what tells the source whether it may remove its file.
      QCOMPARE(enter.dropAction(), Qt::CopyAction);
      QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }
    QCOMPARE(form.TableWindows().size(), accepted ? 1 : 0);
  }

  // The main window and every table window carry the program's icon, not the toolkit's.
  void WindowsCarryTheProgramsIcon() {
    const TTempDir dir;
    TMainWindow form({TableAt(dir, "data/a")});
    ShowAndActivate(form);
    // QIcon has no comparison operator, so both icons are drawn at the same size and their pixels
    // are compared.
    const QImage icon = ProgramIcon().pixmap(32).toImage();
    // Two null images compare equal, so without this check a missing icon would pass.
    QVERIFY(!icon.isNull());
    QCOMPARE(form.windowIcon().pixmap(32).toImage(), icon);
    for (QMdiSubWindow* sub : form.MdiArea()->subWindowList())
      QCOMPARE(sub->windowIcon().pixmap(32).toImage(), icon);
  }

  // The size and place of the last run come back, kept inside the screen.
  void SizeAndPlaceAreRememberedBetweenRuns() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect kept(available.topLeft() + QPoint(30, 20), QSize(500, 400));
    {
      // The inner block destroys this window before the next is built, as between two runs, so the
      // geometry can come back only through the settings. These start empty, because init() gives
      // the test a new folder.
      TMainWindow first({});
      first.RestoreGeometry();  // nothing kept yet: the default size
      QCOMPARE(first.width(), 662);
      first.setGeometry(kept);
      first.SaveGeometry();
    }
    TMainWindow second({});
    second.RestoreGeometry();
    QCOMPARE(second.geometry(), kept);
    // A place off the screen (a screen since removed) is brought back onto this one.
    second.setGeometry(QRect(available.bottomRight() + QPoint(100, 100), QSize(300, 200)));
    second.SaveGeometry();
    TMainWindow third({});
    third.RestoreGeometry();
    // The frame is checked and not just the inside, so that the title bar can be reached as well.
    QVERIFY2(available.contains(third.frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4").arg(third.x()).arg(third.y()).arg(third.width()).arg(third.height())));
  }

  // A table chosen in the open dialog comes to the front with the keyboard focus,
  // also when another table window had it.
  void OpenedTableComesToTheFrontWithTheFocus() {
    TTempDir dir;
    const QString file = QString::fromStdString(dir.Path("clients.dbf"));
    WriteFileBytes(file.toStdString(), TTableImage().Field("NAME", 'C', 8).Record("first").Bytes());
    TMainWindow form({TableAt(dir, "data/a"), TableAt(dir, "data/b")});
    ShowAndActivate(form);
    TTableWindow* before = form.TableWindows().first();
    // The first table is made active and given the focus, so that the new one really has to take
    // both over.
    form.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(before->parentWidget()));
    before->DataGrid()->setFocus();
    // Focus may change only after events have been handled, so the comparison is repeated until it
    // holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(before->DataGrid()));
    AnswerModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      // The dialog must show its list through the model that FileListOfTheDialogIsRussian tests on
      // its own.
      QVERIFY(qobject_cast<TRussianFileListModel*>(dialog->proxyModel()));
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
      static_cast<QDialog*>(dialog)->accept();
    });
    form.OpenTable();
    TTableWindow* opened = form.TableWindows().last();
    QCOMPARE(opened->BasePath(), QString::fromStdString(dir.Path("clients")));
    // Checked in two parts: the active sub window shows that the table is in front, and the focus
    // widget below shows that typing goes to its grid.
    QCOMPARE(form.MdiArea()->activeSubWindow(), qobject_cast<QMdiSubWindow*>(opened->parentWidget()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(opened->DataGrid()));
  }

  // The file dialog's list in Russian: folders, sizes, dates.
  void FileListOfTheDialogIsRussian() {
    TTempDir dir;
    std::filesystem::create_directory(dir.Path("folder"));
    // 16253 / 1024 is 15.872, so two decimals give "15,87"; the three bytes of the other file stay
    // below the first unit.
    WriteFileBytes(dir.Path("big.dbf"), std::string(16253, ' '));
    WriteFileBytes(dir.Path("small.dbf"), std::string(3, ' '));
    QFileSystemModel files;
    TRussianFileListModel list;
    list.setSourceModel(&files);
    // setRootPath() returns an index of the source model, which has to be mapped before the proxy
    // can use it.
    const QModelIndex root = list.mapFromSource(files.setRootPath(QString::fromStdString(dir.Dir().string())));
    // QFileSystemModel reads a folder in the background, so the rows appear some time after the
    // root is set.
    QTRY_COMPARE(list.rowCount(root), 3);
    QMap<QString, QStringList> rows;
    for (int r = 0; r < list.rowCount(root); ++r) {
      QStringList texts;
      // Column 0 is the name and becomes the key, so row order does not matter. Columns 1 to 3 are
      // size, type and date, which makes them 0, 1 and 2 in the stored list.
      for (int c = 1; c < 4; ++c) texts << list.index(r, c, root).data().toString();
      rows[list.index(r, 0, root).data().toString()] = texts;
    }
    QCOMPARE(rows["folder"].at(1), QString("Папка"));
    QCOMPARE(rows["big.dbf"].at(0), QString("15,87 КиБ"));
    QCOMPARE(rows["small.dbf"].at(0), QString("3 байта"));
    // The files have just been made, so the test fixes the form of the date, as in dd.mm.yyyy
    // hh:mm, and not its value.
    const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
    for (const QStringList& texts : std::as_const(rows)) QVERIFY2(date.match(texts.at(2)).hasMatch(), qPrintable(texts.at(2)));
  }

  void FileSizesAreRussian_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // The word follows the number: 2 takes "байта", but 11 takes "байт". 1023 is the last size
    // given in bytes and ends in 3, so it takes "байта"; from 1024 on, the next unit is used with
    // two decimals.
    QTest::newRow("0") << qint64(0) << "0 байт";
    QTest::newRow("1") << qint64(1) << "1 байт";
    QTest::newRow("2") << qint64(2) << "2 байта";
    QTest::newRow("11") << qint64(11) << "11 байт";
    QTest::newRow("1023") << qint64(1023) << "1023 байта";
    QTest::newRow("1 KiB") << qint64(1024) << "1,00 КиБ";
    QTest::newRow("1.5 MiB") << qint64(1536 * 1024) << "1,50 МиБ";
    // The first factor is a qint64 so that the whole product is computed in 64 bits: 2 * 1024 *
    // 1024 * 1024 is 2147483648, one more than a 32-bit int can hold.
    QTest::newRow("2 GiB") << qint64(2) * 1024 * 1024 * 1024 << "2,00 ГиБ";
    QTest::newRow("3 TiB") << qint64(3) * 1024 * 1024 * 1024 * 1024 << "3,00 ТиБ";
    // TiB is the largest unit, so larger sizes keep it and the number grows. Thousands are set
    // apart by a no-break space, so the text is not split at that point.
    QTest::newRow("2048 TiB") << qint64(2048) * 1024 * 1024 * 1024 * 1024 << QString("2\u00A0048,00 ТиБ");
  }

  void FileSizesAreRussian() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(RussianFileSize(bytes), text);
  }

  // Tables of the command line whose data file is missing are named, letter case of
  // the file aside, with or without the extension.
  void MissingTablesOfTheCommandLineAreNamed() {
    TTempDir dir;
    // Empty files will do, because the question is whether a file is there and not whether it is a
    // table.
    WriteFileBytes(dir.Path("here.dbf"), std::string());
    WriteFileBytes(dir.Path("UPPER.DBF"), std::string());
    const auto path = [&dir](const char* name) { return QString::fromStdString(dir.Path(name)); };
    // "here" is found as here.dbf and "upper.dbf" as UPPER.DBF. That leaves absent.dbf and "gone",
    // for which no file exists with or without the extension.
    const QStringList given = {path("here.dbf"), path("absent.dbf"), path("here"), path("upper.dbf"),
                               path("gone")};
    // The missing paths come back in the order and spelling in which they were given, so "gone"
    // gets no extension added.
    QCOMPARE(MissingTables(given), (QStringList{path("absent.dbf"), path("gone")}));
    // One line for each table, with a break between them and none at the end.
    QCOMPARE(MissingTablesText({path("absent.dbf"), path("gone")}),
             "Таблица не найдена: " + path("absent.dbf") + "\nТаблица не найдена: " + path("gone"));
  }

  void ClosingMainWindowClosesEveryTableWindow() {
    const TTempDir dir;
    TMainWindow form({TableAt(dir, "data/a"), TableAt(dir, "data/b")});
    form.show();
    // A QPointer becomes null when its object is deleted, so the windows can be checked afterwards
    // without touching freed memory.
    QList<QPointer<TTableWindow>> tables;
    for (TTableWindow* t : form.TableWindows()) tables << t;
    QCOMPARE(tables.size(), 2);
    Item(form, "N6")->trigger();
    // The table windows are deleted by posted events, which have to be delivered before the
    // pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form.isVisible());
    for (const QPointer<TTableWindow>& t : tables) QVERIFY(t.isNull());
  }
};

// Supplies main() with a QApplication; the generated .moc file is included because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TMainWindowTest)
#include "tst_mainwindow.moc"
