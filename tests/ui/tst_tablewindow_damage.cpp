// The table window on the damaged and foreign files of tests/data/damaged: a damaged
// table says what is wrong and is read-only (every writing command refused with
// that reason, no byte changed); a file that is no table, or a path that is not
// there, gives its reason and no window; a missing memo file is said at the open,
// its memo cells say the text is missing, and memo edits are refused.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <filesystem>
#include <map>

#include "engine/DBF_File.h"
#include "tests/support/DamagedTables.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"
#include "ui/TextCodec.h"

namespace {

namespace fs = std::filesystem;

void TypeCharacter(QWidget* widget, const QString& character) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
  QApplication::sendEvent(widget, &release);
}

}  // namespace

class TTableWindowDamageTest : public QObject {
  Q_OBJECT

private:
  // A copy of the damaged file's table as "t" in the test's folder; its base path.
  std::string CopyTable(const char* name) { return CopyDamagedTable(*f_.Dir, name); }
  QLabel* Notice(TTableWindow* w) const { return w->findChild<QLabel*>(QStringLiteral("DamageNotice")); }
  void Trigger(TTableWindow* w, const char* action) {
    QAction* a = w->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->trigger();
  }

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void DamagedTableSaysWhatIsWrongAndRefusesEveryWrite_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"patched_header_size_5000", "patched_count_too_large", "patched_last_record_cut",
                             "patched_no_terminator", "patched_count_plus_one_no_end_byte"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void DamagedTableSaysWhatIsWrongAndRefusesEveryWrite() {
    QFETCH(QString, name);
    const std::string base = CopyTable(name.toLatin1().constData());
    const auto before = FolderBytes(f_.Path(""));
    TTableWindow* w = f_.Open(base);
    const std::string reason = w->Session().DamageReason();
    QVERIFY(!reason.empty());
    QVERIFY(Notice(w)->isVisible());
    const QString readOnly = ReadOnlyTableText(reason);
    QCOMPARE(Notice(w)->text(), readOnly);
    QVERIFY(readOnly.startsWith(QStringLiteral("Таблица повреждена и открыта только для чтения")));

    // The commands of the records: each says the table is read-only and why.
    const bool records = !w->NoRecords();
    const int commands = records ? 5 : 3;
    for (int k = 0; k < commands; ++k) f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    if (records) {
      w->EditCell(2, 1, ClearMarker());
      w->EditCell(1, 1, QString());
    }
    Trigger(w, "N11");
    Trigger(w, "N12");
    Trigger(w, "N21");
    // The packs: the engine's refusal, with the same reason.
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    Trigger(w, "N6");
    Trigger(w, "N7");
    Trigger(w, "N8");
    QTRY_VERIFY(f_.Modal->AllAnswered());
    const int refusedWrites = records ? 4 : 3;  // a duplicate of a table shown without records asks nothing
    QVERIFY(f_.Modal->Messages.size() >= refusedWrites);
    for (const QString& message : f_.Modal->Messages)
      QVERIFY2(message.contains(FromCp1251(reason)) || message == readOnly, qPrintable(message));
    QCOMPARE(FolderBytes(f_.Path("")), before);
  }

  void FileThatIsNoTableGivesItsReasonAndNoWindow_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"patched_empty_file", "patched_all_ff", "patched_header_size_12", "patched_stub_100",
                             "patched_text_file", "not_there"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void FileThatIsNoTableGivesItsReasonAndNoWindow() {
    QFETCH(QString, name);
    const std::string base = CopyTable(name.toLatin1().constData());
    TDBF_Data probe;
    QVERIFY(!probe.Open(base, "r", 0, true, true));
    const QString reason = FromCp1251(probe.RefusalReason());
    QVERIFY(!reason.isEmpty());
    TMainWindow* main = f_.OpenMain({});
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    main->OpenTableWindow(QString::fromStdString(base));
    QTRY_VERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages,
             QStringList{QStringLiteral("Таблица не открыта: %1.dbf\n%2").arg(QString::fromStdString(base), reason)});
    QTRY_VERIFY(main->TableWindows().isEmpty());
  }

  void MissingMemoFileIsSaidAndMemoEditsAreRefused() {
    const std::string base = CopyTable("patched_memo_file_missing");
    const auto before = FolderBytes(f_.Path(""));
    TTableWindow* w = f_.Open(base);
    const QString problem = FromCp1251(w->Session().MemoProblem());
    QVERIFY(problem.contains(QStringLiteral("t.dbt")));
    QVERIFY(Notice(w)->isVisible());
    QCOMPARE(Notice(w)->text(), problem);
    // Record 1's memo: the text is missing, not block 1.
    const int note = 4;
    QCOMPARE(TrimRightBlanks(w->DataGrid()->Cell(note, 1)), FromCp1251(MissingMemoCellText()));
    w->DataGrid()->setFocus();
    w->DataGrid()->SetCurrentCell(note, 1);
    f_.Modal->Expect(f_.Modal->Type(QStringLiteral("новый текст")));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    TypeCharacter(w->DataGrid(), QStringLiteral("н"));
    QTRY_VERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{problem});
    QCOMPARE(FolderBytes(f_.Path("")), before);
  }

  void SoundTableShowsNoNotice() {
    const std::string base = f_.Path("t");
    fs::copy_file(std::string(DBF_CORPUS_DIR) + "/pydbf_memo.dbf", base + ".dbf");
    fs::copy_file(std::string(DBF_CORPUS_DIR) + "/pydbf_memo.dbt", base + ".dbt");
    TTableWindow* w = f_.Open(base);
    QVERIFY(!Notice(w)->isVisible());
    QVERIFY(Notice(w)->text().isEmpty());
  }
};

QTEST_MAIN(TTableWindowDamageTest)
#include "tst_tablewindow_damage.moc"
