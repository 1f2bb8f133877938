// The main window: caption, menus and shortcuts, the dialogs, opening tables from the
// command line and the open dialog, the window list and the merged table menus.
#include "ui/MainWindow.h"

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
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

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

void ShowAndActivate(TMainWindow& form) {
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

}  // namespace

class TMainWindowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TWindowLeakCheck> leaks_;

private slots:
  void init() { leaks_ = std::make_unique<TWindowLeakCheck>(); }
  void cleanup() { DBF_CHECK_NO_LEAKED_WINDOWS(*leaks_); }

  void RemoveExtensionCutsFromLastDotAfterSeparators_data() {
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
    QCOMPARE(MenuBarTexts(form), (QStringList{"Файл", "Окна", "|"}));
    auto* n1 = form.menuBar()->findChild<QMenu*>("N1");
    auto* win = form.menuBar()->findChild<QMenu*>("win");
    QVERIFY(n1 && win);
    QCOMPARE(MenuTexts(n1), (QStringList{"Создать", "Открыть", "-", "Выход"}));
    QCOMPARE(MenuTexts(win), (QStringList{"каскад", "-"}));
    for (const char* name : {"N2", "N3", "N5", "N6", "N7", "N8", "N9"}) QVERIFY2(Item(form, name), name);
    QAction* n9 = Item(form, "N9");
    QVERIFY(!n9->isEnabled());
    QAction* script1 = form.findChild<QAction*>("Script1", Qt::FindDirectChildrenOnly);
    QVERIFY(script1);
    QCOMPARE(script1->text(), QStringLiteral("Макросы"));
    QCOMPARE(script1->shortcut(), QKeySequence(Qt::Key_F8));
    QVERIFY(form.actions().contains(script1));
    QVERIFY(!win->actions().contains(script1));
    ShowAndActivate(form);
    QCOMPARE(form.MdiArea()->size(), QSize(662, 563));
  }

  void CreatesEachDialogOnceHiddenAsToolWindow() {
    TMainWindow form({});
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
    QVERIFY(!form.CreateTableDialog()->isModal());
    form.close();
    QVERIFY(form.CreateTableDialog()->isHidden());
  }

  void F8OpensMacroDialogWhileHiddenInMenu() {
    TMainWindow form({});
    ShowAndActivate(form);
    QVERIFY(form.MacroManager()->isHidden());
    QTest::keyClick(&form, Qt::Key_F8);
    QVERIFY(form.MacroManager()->isVisible());
  }

  void OpensCommandLineTablesOnceInOrder() {
    TMainWindow form({"/data/a.dbf", "/data/b.DBF", "/my.folder/table"});
    QVERIFY(form.TableWindows().isEmpty());
    form.show();
    QCOMPARE(Captions(form), (QStringList{"/data/a", "/data/b", "/my.folder/table"}));
    QStringList subCaptions;
    for (QMdiSubWindow* sub : form.MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
      subCaptions << sub->windowTitle();
      QVERIFY(sub->testAttribute(Qt::WA_DeleteOnClose));
    }
    QCOMPARE(subCaptions, Captions(form));
    QVERIFY(form.MdiArea()->activeSubWindow() == nullptr ||
            form.MdiArea()->activeSubWindow()->isMaximized());
    form.showMinimized();
    form.showNormal();
    form.hide();
    form.show();
    QCOMPARE(form.TableWindows().size(), 3);
  }

  void OpenDialogOpensChosenTableEachTime() {
    TTempDir dir;
    const QString file = QString::fromStdString(dir.Path("clients.dbf"));
    WriteFileBytes(file.toStdString(), std::string());  // the dialog takes existing files only
    QStringList filters;
    TMainWindow form({});
    ShowAndActivate(form);
    for (int i = 0; i < 2; ++i) {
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
        static_cast<QDialog*>(dialog)->accept();
      });
      form.OpenTable();
    }
    QCOMPARE(filters, QStringList{"DBF (*.dbf)"});
    const QString base = QString::fromStdString(dir.Path("clients"));
    QCOMPARE(Captions(form), (QStringList{base, base}));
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
    TMainWindow form(onGrid ? QStringList{"/data/open"} : QStringList());
    ShowAndActivate(form);
    QWidget* target =
        onGrid ? form.TableWindows().first()->DataGrid()->viewport() : static_cast<QWidget*>(&form);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/data/a.dbf"), QUrl::fromLocalFile("/data/notes.txt"),
                  QUrl::fromLocalFile("/data/B.DBF"), QUrl("http://host/c.dbf")});
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    const QStringList opened = Captions(form).mid(onGrid ? 1 : 0);
    QCOMPARE(opened, (QStringList{"/data/a", "/data/B"}));
  }

  void DragsWithoutDbfFilesAreRefused() {
    TMainWindow form({});
    ShowAndActivate(form);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/data/notes.txt")});
    QDragEnterEvent enter(form.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(!enter.isAccepted());
  }

  void MergesMenusOfActiveTableWindowOnly() {
    TMainWindow form({"/data/a", "/data/b"});
    ShowAndActivate(form);
    const QList<TTableWindow*> tables = form.TableWindows();
    QCOMPARE(tables.size(), 2);
    auto barAfterN9 = [&form] {
      QList<QAction*> actions = form.menuBar()->actions();
      return actions.mid(actions.indexOf(Item(form, "N9")) + 1);
    };
    auto menuActions = [](TTableWindow* t) {
      QList<QAction*> actions;
      for (QMenu* m : t->Menus()) actions << m->menuAction();
      return actions;
    };
    QVERIFY(!tables[0]->Menus().isEmpty());
    QMdiArea* area = form.MdiArea();
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(tables[0]->parentWidget()));
    QCOMPARE(barAfterN9(), menuActions(tables[0]));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(tables[1]->parentWidget()));
    QCOMPARE(barAfterN9(), menuActions(tables[1]));
    for (QAction* a : barAfterN9()) QVERIFY(a->isEnabled());
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.TableWindows().isEmpty());
    QCOMPARE(MenuBarTexts(form), (QStringList{"Файл", "Окна", "|"}));
  }

  void WindowMenuListsTablesAndActivatesChosen() {
    TMainWindow form({"/data/a", "/data/b"});
    ShowAndActivate(form);
    auto* win = form.menuBar()->findChild<QMenu*>("win");
    for (int round = 0; round < 2; ++round) emit win->aboutToShow();
    QCOMPARE(MenuTexts(win), (QStringList{"каскад", "-", "/data/a", "/data/b"}));
    win->actions().at(win->actions().size() - 2)->trigger();
    QCOMPARE(form.MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("/data/a"));
    Item(form, "N7")->trigger();
    QCOMPARE(form.MdiArea()->subWindowList().size(), 2);
  }

  void ClosingMainWindowClosesEveryTableWindow() {
    TMainWindow form({"/data/a", "/data/b"});
    form.show();
    QList<QPointer<TTableWindow>> tables;
    for (TTableWindow* t : form.TableWindows()) tables << t;
    QCOMPARE(tables.size(), 2);
    Item(form, "N6")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form.isVisible());
    for (const QPointer<TTableWindow>& t : tables) QVERIFY(t.isNull());
  }
};

QTEST_MAIN(TMainWindowTest)
#include "tst_mainwindow.moc"
