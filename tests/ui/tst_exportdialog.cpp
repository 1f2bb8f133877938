// The export dialog: its controls, the menu command that opens it, the exports it
// writes (the same bytes as the command line's exporters, and every format read back
// and compared with dbfread as for the command line), the message, and a window that
// goes away.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "engine/TableCodePage.h"
#include "operations/export/TableExport.h"
#include "tests/support/ExportReadBackTable.h"
#include "tests/support/PeerScript.h"
#include "tests/support/RunProgram.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/dialogs/ExportDialog.h"
#include "ui/dialogs/PieGauge.h"

namespace {

// The header and the records are both built from this list, so the values in ThreeRecords must
// keep its order and number of fields.
const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 8, 0}, {"SUM", 'N', 6, 2}};

// The middle record is the deleted one, which gives the counts 2, 3 and 1 for live, all and
// deleted only. "Ёж" makes the encoding matter, "x,y" contains the csv separator, and the last SUM
// is empty.
std::string ThreeRecords() {
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"Ёж", "12.50"}), RecordImage(Fields, true, {"del", "1"}),
                     RecordImage(Fields, false, {"x,y", ""})});
}

// The bytes ExportTable writes for the table with options, straight from the engine.
std::string DirectExport(const std::string& base, const TExportOptions& options, const std::string& out) {
  // The table is opened here a second time, apart from the window, so the reference bytes do not
  // pass through the dialog.
  TDBF_Data table(base, "r", 0, true, true);
  ExportTable(table, TableCodePage866, options, out);
  table.Close();
  return ReadFileBytes(out);
}

}  // namespace

// A test writes a table, opens it with OpenWithDialog, sets the controls and calls Export, then
// looks at the message and the file. The fixture f_ holds the main window, the temporary directory
// and the modal answers, and is set up and checked anew around each test and data row.
class TExportDialogTest : public QObject {
  Q_OBJECT

private:
  // The main window hands out the dialog, and the tests go on reading it after it has hidden
  // itself.
  TExportDialog* Dialog() const { return f_.Main->ExportDialog(); }
  template <class T>
  T* Control(const char* name) const {
    return ControlOf<T>(Dialog(), name);
  }
  // Opens the table in the main window and the export dialog through the menu command.
  TTableWindow* OpenWithDialog(const std::string& base) {
    TTableWindow* w = f_.OpenInMain(base);
    // The command is looked up under the table window and not the main window, so the dialog opens
    // for the table just loaded.
    QAction* command = w->findChild<QAction*>("ExportCommand");
    if (!command) qFatal("no export command");
    command->trigger();
    return w;
  }
  // Fills the file and format and clicks "Экспортировать", answering the message.
  void Export(const std::string& out) {
    Control<QLineEdit>("OutputEdit")->setText(QString::fromStdString(out));
    // The format list is set from the extension of the path. A path without a known format leaves
    // the list as it was.
    if (const auto format = ExportFormatOfPath(out))
      Control<QComboBox>("FormatList")->setCurrentIndex(Control<QComboBox>("FormatList")->findText(ExportFormatName(*format)));
    // The answer must be registered before the click, because the message box is modal and click
    // does not return until it is closed.
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    Control<QPushButton>("ExportButton")->click();
  }

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  // Cleanup returns a list of complaints; comparing it with an empty list prints them when there
  // are some.
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void MenuCommandShowsTheDialogWithTheWindowsFields() {
    const std::string base = f_.Path("t");
    WriteFileBytes(base + ".dbf", ThreeRecords());
    TTableWindow* w = OpenWithDialog(base);
    QCOMPARE(w->findChild<QAction*>("ExportCommand")->text(), QString("Экспорт…"));
    QVERIFY(Dialog()->isVisible());
    // The dialog has to be tied to the window whose command was triggered, as its field list and
    // the export come from there.
    QCOMPARE(Dialog()->TableWindow.data(), w);
    QCOMPARE(Dialog()->windowTitle(), QString("Экспорт"));
    auto* fields = Control<QListWidget>("FieldList");
    QCOMPARE(fields->count(), 2);
    QCOMPARE(fields->item(0)->text(), QString("NAME"));
    QCOMPARE(fields->item(1)->checkState(), Qt::Checked);
    QCOMPARE(Control<QPushButton>("ExportButton")->text(), QString("Экспортировать"));
    QVERIFY(Dialog()->findChild<TPieGauge*>("Gauge"));
    // Encoding and the Russian form only where the format has them.
    Control<QComboBox>("FormatList")->setCurrentIndex(Control<QComboBox>("FormatList")->findText("json"));
    QVERIFY(!Control<QComboBox>("EncodingList")->isEnabled());
    QVERIFY(!Control<QCheckBox>("RussianBox")->isEnabled());
    Control<QComboBox>("FormatList")->setCurrentIndex(Control<QComboBox>("FormatList")->findText("csv"));
    QVERIFY(Control<QComboBox>("EncodingList")->isEnabled());
    QVERIFY(Control<QCheckBox>("RussianBox")->isEnabled());
    Dialog()->hide();
  }

  // The encoding and deleted columns are indexes into the combo boxes. For deleted, 0 leaves the
  // deleted records out, 1 adds them and 2 writes them alone, hence the messages with 2, 3 and 1
  // records.
  void WritesWhatTheCommandLinesExportersWrite_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("onlyName");
    QTest::addColumn<QString>("message");
    QTest::newRow("csv") << "out.csv" << 0 << false << 0 << false << "Записано записей: 2";
    QTest::newRow("csv cp1251, Russian form") << "ru.csv" << 1 << true << 0 << false << "Записано записей: 2";
    QTest::newRow("tsv with the deleted") << "out.tsv" << 0 << false << 1 << false << "Записано записей: 3";
    QTest::newRow("json of one field") << "out.json" << 0 << false << 0 << true << "Записано записей: 2";
    QTest::newRow("sql of the deleted") << "out.sql" << 2 << false << 2 << false << "Записано записей: 1";
    QTest::newRow("html") << "out.html" << 0 << true << 0 << false << "Записано записей: 2";
  }

  void WritesWhatTheCommandLinesExportersWrite() {
    QFETCH(QString, file);
    QFETCH(int, encoding);
    QFETCH(bool, russian);
    QFETCH(int, deleted);
    QFETCH(bool, onlyName);
    QFETCH(QString, message);
    const std::string base = f_.Path("t");
    WriteFileBytes(base + ".dbf", ThreeRecords());
    // The table has to be open before the controls are set, since the field list is filled from it
    // and item(1) below is its SUM field.
    OpenWithDialog(base);
    Control<QComboBox>("EncodingList")->setCurrentIndex(encoding);
    Control<QCheckBox>("RussianBox")->setChecked(russian);
    Control<QComboBox>("DeletedList")->setCurrentIndex(deleted);
    if (onlyName) Control<QListWidget>("FieldList")->item(1)->setCheckState(Qt::Unchecked);
    const std::string out = f_.Path(file.toStdString());
    Export(out);
    QCOMPARE(f_.Modal->Messages, QStringList{message});
    QVERIFY(!Dialog()->isVisible());
    // The options are read back from the hidden dialog, so the direct export runs with exactly
    // what the controls say.
    const TExportOptions options = Dialog()->Options();
    // With every field checked the list stays empty, which stands for the whole table; with SUM
    // unchecked it holds NAME alone.
    QCOMPARE(options.Fields.size(), size_t(onlyName ? 1 : 0));
    // The path "direct" has no extension, so the format of the reference file has to come from the
    // options.
    QCOMPARE(ReadFileBytes(out), DirectExport(base, options, f_.Path("direct")));
  }

  // The arguments are the records written, the values stored as they are and the texts cut. A zero
  // in either of the last two leaves its line out.
  void SaysWhatItWroteAsStoredAndCut() {
    QCOMPARE(TExportDialog::DoneText(7, 0, 0), QString("Записано записей: 7"));
    QCOMPARE(TExportDialog::DoneText(7, 2, 1),
             QString("Записано записей: 7\nЗначений, не читаемых как свой тип и записанных как хранятся: 2\n"
                     "Текстов, обрезанных до 32767 знаков (предел ячейки xlsx): 1"));
  }

  // Every format the dialog writes reads back as dbfread reads the table.
  void EveryFormatReadsBackAsDbfreadReadsTheTable() {
    const std::string python = "/usr/bin/python3";
    if (!ProgramExists(python)) QSKIP("no python3");
    const std::string base = f_.Path("TABLE");
    // The flag passed here must be the same as in ReadBackLiveRecords at the end, or the expected
    // record count would belong to another table.
    WriteReadBackTable(base, false);
    for (const TReadBackRun& run : ReadBackRuns()) {
      OpenWithDialog(base);
      // The three settings are put back to their first choice for each run, so that nothing
      // carries over from the run before.
      Control<QComboBox>("EncodingList")->setCurrentIndex(0);
      Control<QCheckBox>("RussianBox")->setChecked(false);
      Control<QComboBox>("DeletedList")->setCurrentIndex(0);
      // The options are read as pairs of name and value, as on a command line. The bound i + 1
      // keeps a lone option such as "--ru" from being read past the end.
      for (size_t i = 0; i + 1 < run.Options.size(); i += 2) {
        const std::string& option = run.Options[i];
        const std::string& value = run.Options[i + 1];
        if (option == "--deleted") Control<QComboBox>("DeletedList")->setCurrentIndex(value == "only" ? 2 : 1);
        if (option == "--encoding") Control<QComboBox>("EncodingList")->setCurrentIndex(value == "cp1251" ? 1 : 2);
      }
      // "--ru" has no value, so it is handled outside the pair loop and only as the first option.
      // It also selects cp1251, after the loop and so over any encoding set there.
      if (!run.Options.empty() && run.Options[0] == "--ru") {
        Control<QCheckBox>("RussianBox")->setChecked(true);
        Control<QComboBox>("EncodingList")->setCurrentIndex(1);
      }
      Export(f_.Path(run.File));
      QVERIFY2(f_.Modal->AllAnswered(), run.File);
    }
    // The script runs once, after all formats are written, and gets the table, its code page and
    // the directory with the exports.
    const TProgramResult check = RunProgram({python, DBF_EXPORT_READ_BACK, base + ".dbf", "cp866", f_.Dir->Dir().string()});
    // This exit code means that the script lacks something it needs, so the test is skipped and
    // not failed.
    if (check.ExitCode == PeerMissingExitCode) QSKIP(check.Output.c_str());
    QVERIFY2(check.ExitCode == 0, (check.Output + check.Errors).c_str());
    // A zero exit code is not enough: the output must also name the expected number of records, so
    // a script that compared nothing does not pass.
    QVERIFY2(check.Output.find("compared " + std::to_string(ReadBackLiveRecords(false)) + " records") != std::string::npos,
             check.Output.c_str());
  }

  // A dialog whose table window was closed exports nothing and hides.
  void ClosedWindowExportsNothing() {
    const std::string base = f_.Path("t");
    WriteFileBytes(base + ".dbf", ThreeRecords());
    TTableWindow* w = OpenWithDialog(base);
    // The window sits inside a parent widget in the main window, and it is that parent which has
    // to be closed.
    w->parentWidget()->close();
    // The pointer clears only when the window object is destroyed, which may wait for the event
    // loop, so the check is repeated while events run.
    QTRY_VERIFY(!Dialog()->TableWindow);
    // The dialog is shown here by hand, so that its being hidden below can only come from the
    // click.
    Dialog()->show();
    Control<QLineEdit>("OutputEdit")->setText(QString::fromStdString(f_.Path("out.csv")));
    // No answer is registered before this click, since no message is expected when there is no
    // table window.
    Control<QPushButton>("ExportButton")->click();
    QVERIFY(!Dialog()->isVisible());
    QVERIFY(!std::filesystem::exists(f_.Path("out.csv")));
  }
};

QTEST_MAIN(TExportDialogTest)
#include "tst_exportdialog.moc"
