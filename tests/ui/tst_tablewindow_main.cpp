// The table window inside the main window: opened from the command line, pointing the
// dialogs at itself, and keeping a visible row view on the table last clicked.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/MainWindow.h"
#include "ui/RowView.h"
#include "ui/dialogs/SortDialog.h"
#include "ui/dialogs/ReplaceDialog.h"
#include "ui/dialogs/SearchDialog.h"

namespace {

// SUM has one decimal, so a record built from "2" shows as "2,0" in the data grid.
const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0}, {"SUM", 'N', 6, 1}};

// Both records are live (the second argument of RecordImage marks a deleted one), so the data grid
// gets two record rows under its title row.
std::string TwoRecords() {
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"a", "1"}), RecordImage(Fields, false, {"b", "2"})});
}

// The date column gives the focus test a cell that refuses a text such as "xx" with an error box.
std::string WithDate() {
  const std::vector<TFieldSpec> fields = {{"NAME", 'C', 10, 0}, {"BORN", 'D', 8, 0}};
  return TableImage(0x03, fields, {RecordImage(fields, false, {"a", "20240101"}),
                                   RecordImage(fields, false, {"b", "20240102"})});
}

// Ticks every field of the search dialog and sets its text.
void PrepareSearch(TSearchDialog* search, const QString& text) {
  search->findChild<QLineEdit*>("E")->setText(text);
  auto* fields = search->findChild<QListWidget*>("CLB");
  // With every field ticked, a hit or a miss depends on the text alone, not on which fields a
  // dialog starts with.
  for (int i = 0; i < fields->count(); ++i) fields->item(i)->setCheckState(Qt::Checked);
}

}  // namespace

// QTest runs init and cleanup around every test and around every row of a data-driven one, so each
// starts with a new folder, answerer and leak check.
class TTableWindowMainTest : public QObject {
  Q_OBJECT

private:
  // The fixture owns the window: the pointer holds until cleanup or the next OpenMain.
  TMainWindow* OpenMain(const QStringList& paths) { return f_.OpenMain(paths); }

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  // The fixture closes and destroys the windows before it lists leaks, so a leaked window or an
  // unexpected box fails the test with its text in the list.
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void CommandLineTableOpensLoadedWindow() {
    const std::string base = f_.Path("first");
    WriteFileBytes(base + ".dbf", TwoRecords());
    TMainWindow* m = OpenMain({QString::fromStdString(base + ".dbf")});
    QCOMPARE(m->TableWindows().size(), 1);
    TTableWindow* w = m->TableWindows().first();
    // The command line takes the file name with its extension, while BasePath is the same path
    // without ".dbf".
    QCOMPARE(w->BasePath(), QString::fromStdString(base));
    QCOMPARE(w->DataGrid()->RowCount(), 3);
    // Arguments are column, then row. Column 0 holds the record number and the fields start at
    // column 2, so (3, 2) is SUM of the second record.
    QCOMPARE(w->DataGrid()->Cell(3, 2), QString("2,0"));
    QCOMPARE(w->FieldsGrid()->Cell(1, 1), QString("NAME"));
  }

  void MenuCommandsPointDialogsAtTheirWindow_data() {
    // The values are object names of the menu actions, looked up in the table window itself.
    QTest::addColumn<QString>("command");
    QTest::newRow("sort") << "N2";
    QTest::newRow("replace") << "N4";
    QTest::newRow("search") << "N13";
    QTest::newRow("row view") << "N22";
  }

  void MenuCommandsPointDialogsAtTheirWindow() {
    QFETCH(QString, command);
    const std::string base = f_.Path("first");
    WriteFileBytes(base + ".dbf", TwoRecords());
    TMainWindow* m = OpenMain({});
    m->OpenTableWindow(QString::fromStdString(base));
    // The second window on the same table is opened last, so a dialog that simply took the newest
    // window would fail the comparison with the first.
    m->OpenTableWindow(QString::fromStdString(base));
    TTableWindow* first = m->TableWindows().first();
    first->findChild<QAction*>(command)->trigger();

    QDialog* dialog = nullptr;
    TTableWindow* pointed = nullptr;
    // The comma joins both assignments under one if. A command that matches no line leaves both
    // pointers null, and the QCOMPARE below then leaves the test before dialog is used.
    if (command == "N2") pointed = m->SortDialog()->TableWindow, dialog = m->SortDialog();
    if (command == "N4") pointed = m->ReplaceDialog()->TableWindow, dialog = m->ReplaceDialog();
    if (command == "N13") pointed = m->SearchDialog()->TableWindow, dialog = m->SearchDialog();
    if (command == "N22") pointed = m->RowView()->TableWindow, dialog = m->RowView();
    QCOMPARE(pointed, first);
    QVERIFY(dialog->isVisible());
    dialog->hide();
  }

  // F3 before any search text was entered opens the search dialog on the window; once
  // a text is there it searches on, the dialog hidden or not.
  void F3OpensTheSearchDialogUntilASearchIsEntered() {
    const std::string base = f_.Path("first");
    WriteFileBytes(base + ".dbf", TwoRecords());
    TMainWindow* m = OpenMain({});
    m->OpenTableWindow(QString::fromStdString(base));
    TTableWindow* w = m->TableWindows().first();
    w->DataGrid()->SetCurrentCell(2, 1);
    w->findChild<QAction*>("N14")->trigger();
    QCOMPARE(m->SearchDialog()->TableWindow, w);
    QVERIFY(m->SearchDialog()->isVisible());
    // Opening the dialog must not move the cursor, which still stands on record 1.
    QCOMPARE(w->DataGrid()->Row(), 1);

    PrepareSearch(m->SearchDialog(), "b");
    // Hidden first, so that the check after the next trigger shows the dialog was not reopened.
    // The search goes on from row 1 and finds "b" in row 2.
    m->SearchDialog()->hide();
    w->findChild<QAction*>("N14")->trigger();
    QVERIFY(m->SearchDialog()->isHidden());
    QCOMPARE(w->DataGrid()->Row(), 2);
  }

  // Each way a box or a dialog of the window closes; the grid had the focus before.
  void TheGridHasTheFocusAgainWhenABoxOrDialogCloses_data() {
    QTest::addColumn<QString>("way");
    for (const char* way : {"pack message", "question", "input dialog", "error box", "sort dialog",
                            "replace dialog", "row view closed", "search further message"})
      QTest::newRow(way) << way;
  }

  void TheGridHasTheFocusAgainWhenABoxOrDialogCloses() {
    QFETCH(QString, way);
    const std::string base = f_.Path("first");
    WriteFileBytes(base + ".dbf", WithDate());
    TMainWindow* m = OpenMain({});
    m->activateWindow();
    // Qt reports a focus widget only while one of the program's windows is active, so the checks
    // below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(m));
    m->OpenTableWindow(QString::fromStdString(base));
    TTableWindow* w = m->TableWindows().first();
    QTRY_COMPARE(QApplication::focusWidget(), w->DataGrid());
    const auto command = [w](const char* name) { w->findChild<QAction*>(name)->trigger(); };
    // Waits for the dialog to become active; otherwise the grid might still hold the focus and the
    // final check would prove nothing.
    const auto press = [](QDialog* dialog, const char* button) {
      QTRY_VERIFY(dialog->isActiveWindow());
      dialog->findChild<QPushButton*>(button)->click();
    };
    if (way == "pack message") {
      // The answer must be queued before the command: the box is modal and blocks the trigger
      // until the answerer's timer closes it.
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
      command("N7");
    } else if (way == "question") {
      // Row 2 is the last record, so Down would leave the table and brings up the question; No
      // declines it.
      w->DataGrid()->SetCurrentCell(2, 2);
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
      QTest::keyClick(w->DataGrid(), Qt::Key_Down);
    } else if (way == "input dialog") {
      w->DataGrid()->SetCurrentCell(2, 1);
      f_.Modal->Expect(f_.Modal->Type("c"));
      QTest::keyClick(w->DataGrid(), Qt::Key_Return);
    } else if (way == "error box") {
      w->DataGrid()->SetCurrentCell(3, 1);
      // Answers are used in the order queued: the first types "xx" into the date cell's input
      // dialog, the second closes the error box that follows.
      f_.Modal->Expect(f_.Modal->Type("xx"));
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
      QTest::keyClick(w->DataGrid(), Qt::Key_Return);
    } else if (way == "sort dialog") {
      command("N2");
      // This answer is for the question the dialog asks after its button is clicked; the sort
      // dialog itself is worked directly through press.
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
      press(m->SortDialog(), "Button1");
    } else if (way == "replace dialog") {
      command("N4");
      m->ReplaceDialog()->findChild<QComboBox*>("CB")->setCurrentIndex(0);
      // "a" is the NAME of the first record, so there is something to replace and both boxes
      // appear.
      m->ReplaceDialog()->findChild<QLineEdit*>("E1")->setText("a");
      m->ReplaceDialog()->findChild<QLineEdit*>("E2")->setText("c");
      // The question with the counts, then what was replaced.
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
      press(m->ReplaceDialog(), "Button1");
    } else if (way == "row view closed") {
      command("N22");
      QTRY_VERIFY(m->RowView()->isActiveWindow());
      m->RowView()->close();
    } else if (way == "search further message") {
      command("N13");
      PrepareSearch(m->SearchDialog(), "nothing");
      m->SearchDialog()->close();
      // The focus must be back from the search dialog before the message is raised, so the last
      // check judges the message's closing and not the dialog's.
      QTRY_COMPARE(QApplication::focusWidget(), w->DataGrid());
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
      command("N14");
    }
    // An empty queue proves the boxes came. Without this, a way that showed nothing would pass, as
    // the grid had the focus all along.
    QVERIFY(f_.Modal->AllAnswered());
    QTRY_COMPARE(QApplication::focusWidget(), w->DataGrid());
    // The table window lives inside the main window, so the main window is the active one.
    QCOMPARE(QApplication::activeWindow(), m);
  }

  // The caption only shows the path: a window whose caption names another table still
  // reloads, sorts and packs its own.
  void RenamedCaptionKeepsTheWindowOnItsTable() {
    const std::string base = f_.Path("first");
    const std::string other = f_.Path("other");
    WriteFileBytes(base + ".dbf", TableImage(0x03, Fields,
                                             {RecordImage(Fields, false, {"b", "2"}),
                                              RecordImage(Fields, true, {"a", "1"}),
                                              RecordImage(Fields, false, {"c", "3"})}));
    // Kept to compare byte for byte at the end: sorting and packing must not touch this file.
    const std::string otherBytes =
        TableImage(0x03, Fields, {RecordImage(Fields, false, {"x", "9"})});
    WriteFileBytes(other + ".dbf", otherBytes);
    TMainWindow* m = OpenMain({});
    m->OpenTableWindow(QString::fromStdString(base));
    TTableWindow* w = m->TableWindows().first();
    w->setWindowTitle(QString::fromStdString(other));
    // The widget around the table window has a caption of its own, so both are changed.
    w->parentWidget()->setWindowTitle(QString::fromStdString(other));

    w->LoadTable(1);
    // Title row plus three records, the deleted one included; the other table would give 2.
    QCOMPARE(w->DataGrid()->RowCount(), 4);
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString("b"));

    w->ShowSortDialog();
    m->SortDialog()->findChild<QComboBox*>("CB1")->setCurrentIndex(1);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    m->SortDialog()->findChild<QPushButton*>("Button1")->click();
    QVERIFY(f_.Modal->AllAnswered());
    // The deleted "a" is sorted along with the live records, giving a, b, c.
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString("a"));

    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->PackRecords();
    // The question names first.dbf although both captions say other. Packing then drops "a", which
    // leaves b and c: two records, with "b" in the first row.
    QCOMPARE(f_.Modal->Messages,
             (QStringList{"Записи будут переставлены в файле first.dbf. Продолжить?",
                          "Было удалено: 1 запись"}));
    QCOMPARE(RecordCountOf(ReadFileBytes(base + ".dbf")), 2u);
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString("b"));
    QCOMPARE(ReadFileBytes(other + ".dbf"), otherBytes);
  }

  void ClickRepointsOnlyAVisibleRowView() {
    const std::string base = f_.Path("first");
    WriteFileBytes(base + ".dbf", TwoRecords());
    TMainWindow* m = OpenMain({});
    m->OpenTableWindow(QString::fromStdString(base));
    m->OpenTableWindow(QString::fromStdString(base));
    TTableWindow* first = m->TableWindows().at(0);
    TTableWindow* second = m->TableWindows().at(1);

    // The row view has not been shown yet, so the click must leave its TableWindow null. The same
    // call after ShowRowView moves it from the first window to the second.
    second->ShowCellInfo(2, 1);
    QVERIFY(!m->RowView()->TableWindow);
    first->ShowRowView();
    second->ShowCellInfo(2, 1);
    QCOMPARE(m->RowView()->TableWindow.data(), second);
    m->RowView()->hide();
  }
};

// Creates the application object and runs the private slots. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TTableWindowMainTest)
#include "tst_tablewindow_main.moc"
