// The table window inside the main window: opened from the command line, pointing the
// dialogs at itself, and keeping a visible row view on the table last clicked.
#include <QAction>
#include <QMenuBar>
#include <QTest>

#include <memory>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"
#include "ui/Unit9.h"
#include "ui/dialogs/Unit3.h"
#include "ui/dialogs/Unit4.h"
#include "ui/dialogs/Unit5.h"

namespace {

const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0}, {"SUM", 'N', 6, 1}};

std::string TwoRecords() {
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"a", "1"}), RecordImage(Fields, false, {"b", "2"})});
}

}  // namespace

class TTableWindowMainTest : public QObject {
  Q_OBJECT

private:
  TForm1* OpenMain(const QStringList& paths) { return f_.OpenMain(paths); }

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void CommandLineTableOpensLoadedWindow() {
    const std::string base = f_.Path("first");
    WriteFileBytes(base + ".dbf", TwoRecords());
    TForm1* m = OpenMain({QString::fromStdString(base + ".dbf")});
    QCOMPARE(m->TableWindows().size(), 1);
    TForm2* w = m->TableWindows().first();
    QCOMPARE(w->BasePath(), QString::fromStdString(base));
    QCOMPARE(w->SG->RowCount(), 3);
    QCOMPARE(w->SG->Cell(3, 2), QString("2,0"));
    QCOMPARE(w->SG2->Cell(1, 1), QString("NAME"));
  }

  void MenuCommandsPointDialogsAtTheirWindow_data() {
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
    TForm1* m = OpenMain({});
    m->OpenTableWindow(QString::fromStdString(base));
    m->OpenTableWindow(QString::fromStdString(base));
    TForm2* first = m->TableWindows().first();
    first->findChild<QAction*>(command)->trigger();

    QDialog* dialog = nullptr;
    TForm2* pointed = nullptr;
    if (command == "N2") pointed = m->SortDialog()->TableWindow, dialog = m->SortDialog();
    if (command == "N4") pointed = m->ReplaceDialog()->TableWindow, dialog = m->ReplaceDialog();
    if (command == "N13") pointed = m->SearchDialog()->TableWindow, dialog = m->SearchDialog();
    if (command == "N22") pointed = m->RowView()->TableWindow, dialog = m->RowView();
    QCOMPARE(pointed, first);
    QVERIFY(dialog->isVisible());
    dialog->hide();
  }

  void ClickRepointsOnlyAVisibleRowView() {
    const std::string base = f_.Path("first");
    WriteFileBytes(base + ".dbf", TwoRecords());
    TForm1* m = OpenMain({});
    m->OpenTableWindow(QString::fromStdString(base));
    m->OpenTableWindow(QString::fromStdString(base));
    TForm2* first = m->TableWindows().at(0);
    TForm2* second = m->TableWindows().at(1);

    second->ShowCellInfo(2, 1);
    QVERIFY(!m->RowView()->TableWindow);
    first->N22Click();
    second->ShowCellInfo(2, 1);
    QCOMPARE(m->RowView()->TableWindow.data(), second);
    m->RowView()->hide();
  }
};

QTEST_MAIN(TTableWindowMainTest)
#include "tst_tablewindow_main.moc"
