// Undo and redo of the table window: cell edits, memo edits, deletion marks and
// replaces, each checked against the bytes on disk and the change log; an undo
// refused when another program changed the record since.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <filesystem>

#include "engine/DBF_File.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"
#include "ui/dialogs/ReplaceDialog.h"

namespace {

const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 8, 0}, {"AMOUNT", 'N', 8, 2}, {"NOTE", 'M', 10, 0}};
constexpr std::size_t NameAt = 1;

std::string ThreeRecords() {
  return TableImage(0x83, Fields,
                    {RecordImage(Fields, false, {"ab", "1.50", ""}), RecordImage(Fields, false, {"cd", "2.00", ""}),
                     RecordImage(Fields, false, {"ab", "3.25", ""})});
}

}  // namespace

class TTableUndoTest : public QObject {
  Q_OBJECT

private:
  TTableWindow* OpenThree() {
    base_ = f_.Path("t");
    WriteFileBytes(Data(), ThreeRecords());
    WriteFileBytes(base_ + ".dbt", FreshMemoFile());
    WriteFileBytes(base_ + ".log", "");
    return f_.Open(base_);
  }
  std::string Data() const { return base_ + ".dbf"; }
  std::string FileNow() const { return ReadFileBytes(Data()); }
  QStringList LogLines() const {
    return QString::fromStdString(ReadFileBytes(base_ + ".log")).split("\r\n", Qt::SkipEmptyParts);
  }
  QString UndoText(TTableWindow* w) const { return w->findChild<QAction*>("UndoCommand")->text(); }
  QString RedoText(TTableWindow* w) const { return w->findChild<QAction*>("RedoCommand")->text(); }
  QString Memo(uint32_t record) const {
    TDBF_Data db(base_, "r", 0, true, true);
    db.GoToRecord(record);
    Variant value;
    db.GetFieldByName("NOTE", value);
    return FromCp1251(VariantToText(value));
  }
  void Edit(TTableWindow* w, int col, int row, const QString& text) { QVERIFY(f_.TypeIntoCell(w, col, row, text)); }

  TTableWindowFixture f_;
  std::string base_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  // Undo writes the old bytes back with an Edit line in the log, redo the new ones;
  // the menu says what each will do, and the keys are Ctrl+Z and Ctrl+Y.
  void UndoAndRedoOfCellEdits() {
    TTableWindow* w = OpenThree();
    const std::string original = FileNow();
    QCOMPARE(UndoText(w), QString("Отменить"));
    QVERIFY(!w->findChild<QAction*>("UndoCommand")->isEnabled());
    QCOMPARE(w->findChild<QAction*>("UndoCommand")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(w->findChild<QAction*>("RedoCommand")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    Edit(w, 2, 2, "xy");
    Edit(w, 3, 2, "7");
    const std::string edited = FileNow();
    QCOMPARE(UndoText(w), QString("Отменить: изменение AMOUNT в записи 2"));
    w->Undo();
    QCOMPARE(UndoText(w), QString("Отменить: изменение NAME в записи 2"));
    QCOMPARE(RedoText(w), QString("Повторить: изменение AMOUNT в записи 2"));
    QCOMPARE(w->DataGrid()->Cell(3, 2).trimmed(), QString("2,00"));
    w->Undo();
    QCOMPARE(FileNow().substr(32), original.substr(32));  // the header's date may change
    QCOMPARE(w->DataGrid()->Cell(2, 2), QString("cd      "));
    QVERIFY(!w->findChild<QAction*>("UndoCommand")->isEnabled());
    const QStringList lines = LogLines();
    QCOMPARE(lines.filter("Edit NAME{[cd]} => {[xy]}").size(), 1);
    QCOMPARE(lines.filter("Edit NAME").size(), 2);
    QCOMPARE(lines.filter("Write Data").size(), 4);
    w->Redo();
    w->Redo();
    QCOMPARE(FileNow().substr(32), edited.substr(32));
    QCOMPARE(w->DataGrid()->Cell(2, 2), QString("xy      "));
    QCOMPARE(RedoText(w), QString("Повторить"));
    // A new edit after an undo: nothing left to redo.
    w->Undo();
    Edit(w, 2, 1, "zz");
    QVERIFY(!w->findChild<QAction*>("RedoCommand")->isEnabled());
  }

  void UndoOfADeletionMark() {
    TTableWindow* w = OpenThree();
    w->EditCell(1, 3, QString());
    QCOMPARE(RecordBytes(FileNow(), 3)[0], '*');
    QCOMPARE(UndoText(w), QString("Отменить: пометка удаления записи 3"));
    w->Undo();
    QCOMPARE(RecordBytes(FileNow(), 3), RecordBytes(ThreeRecords(), 3));
    QCOMPARE(w->DataGrid()->Cell(1, 3), QString());
    QCOMPARE(LogLines().filter("ReDel").size(), 1);
  }

  // A memo edit is undone by writing the old text again (to fresh blocks).
  void UndoOfMemoEdits() {
    TTableWindow* w = OpenThree();
    const std::string blank = RecordBytes(FileNow(), 1);
    Edit(w, 4, 1, "первый");
    Edit(w, 4, 1, "второй");
    QCOMPARE(Memo(1), QString("второй"));
    const std::string second = RecordBytes(FileNow(), 1);
    w->Undo();
    QCOMPARE(Memo(1), QString("первый"));
    QCOMPARE(w->DataGrid()->Cell(4, 1), QString("первый"));
    QCOMPARE(LogLines().filter("Edit NOTE").size(), 3);
    w->Undo();
    QCOMPARE(RecordBytes(FileNow(), 1), blank);
    w->Redo();
    QCOMPARE(Memo(1), QString("первый"));
    w->Redo();
    QCOMPARE(RecordBytes(FileNow(), 1), second);
    QCOMPARE(Memo(1), QString("второй"));
  }

  // A memo edit in a sorted view, undone and redone after the view was ordered anew:
  // the text shows in the row its record has now.
  void UndoOfAMemoEditAfterANewOrder() {
    TTableWindow* w = OpenThree();
    const std::string blank = RecordBytes(FileNow(), 3);
    w->SortByColumn(3, false);
    w->SortByColumn(3, false);  // AMOUNT descending: 3, 2, 1
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"3", "2", "1"}));
    Edit(w, 4, 1, "текст");
    QCOMPARE(Memo(3), QString("текст"));
    w->SortByColumn(2, false);  // NAME: 1, 3, 2
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"1", "3", "2"}));
    QCOMPARE(w->DataGrid()->Cell(4, 2), QString("текст"));
    w->Undo();
    QCOMPARE(RecordBytes(FileNow(), 3), blank);
    QCOMPARE(w->DataGrid()->Cell(4, 2).trimmed(), QString());
    w->Redo();
    QCOMPARE(Memo(3), QString("текст"));
    QCOMPARE(w->DataGrid()->Cell(4, 2), QString("текст"));
    QCOMPARE(w->DataGrid()->Cell(4, 1).trimmed(), QString());
  }

  // A record another program changed since is not undone: the window says so and
  // reloads, the step stays.
  void UndoRefusedWhenTheRecordChanged() {
    TTableWindow* w = OpenThree();
    Edit(w, 2, 2, "xy");
    {
      TDBF_Data other(base_, "rw", 0, true, true);
      other.GoToRecord(2);
      other.SetFieldByName("AMOUNT", Variant(std::string("9")));
      other.WriteCurrent(true, false);
    }
    const std::string changed = FileNow();
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->Undo();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{"Запись изменена другим окном или программой; таблица перечитана"});
    QCOMPARE(FileNow(), changed);
    QCOMPARE(UndoText(w), QString("Отменить: изменение NAME в записи 2"));
    QCOMPARE(w->DataGrid()->Cell(3, 2).trimmed(), QString("9,00"));
  }

  // A replace is one step over every record it changed, also those a filter hides.
  void UndoOfAReplace() {
    TTableWindow* w = OpenThree();
    const std::string original = FileNow();
    TReplaceDialog dialog;
    ShowDialogFor(dialog, w);
    auto* field = ControlOf<QComboBox>(&dialog, "CB");
    field->setCurrentIndex(field->findText("NAME"));
    ControlOf<QLineEdit>(&dialog, "E1")->setText("ab");
    ControlOf<QLineEdit>(&dialog, "E2")->setText("NEW");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    ControlOf<QPushButton>(&dialog, "Button1")->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(RecordBytes(FileNow(), 3).substr(NameAt, 8), std::string("NEW     "));
    QCOMPARE(UndoText(w), QString("Отменить: замена в поле NAME"));
    QCOMPARE(w->SetFilter("RECNO() = 2"), std::nullopt);
    w->Undo();
    QCOMPARE(FileNow().substr(32), original.substr(32));
    QCOMPARE(LogLines().filter("Edit NAME{[ab]} => {[NEW]}").size(), 2);
    w->Redo();
    QCOMPARE(RecordBytes(FileNow(), 1).substr(NameAt, 8), std::string("NEW     "));
    QCOMPARE(RecordBytes(FileNow(), 3).substr(NameAt, 8), std::string("NEW     "));
  }

  // A storage error while a paste writes its records: the window reloads the table,
  // whose open completes records the write left half done, says what the records now
  // hold, and keeps an undo step only when it matches what is on disk.
  void PasteInterruptedByStorageError_data() {
    QTest::addColumn<QString>("failingName");
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("undo");
    // The second record's write fails once: the reload's open writes every record.
    QTest::newRow("between records") << ".dbf" << 2 << false << true
                                     << "Таблица перечитана: изменение записано во все записи."
                                     << "Отменить: вставка значений: 3";
    QTest::newRow("journal") << "_tmp.journal" << 1 << false << false
                             << "Таблица перечитана: ни одна запись не изменена." << "Отменить";
    // The data file fails for good: the reload cannot complete the records either.
    QTest::newRow("data file for good") << ".dbf" << 2 << true << false
                                        << "Таблицу не удалось перечитать; отменить или повторить это изменение нельзя."
                                        << "Отменить";
  }
  void PasteInterruptedByStorageError() {
    QFETCH(QString, failingName);
    QFETCH(int, nth);
    QFETCH(bool, sticky);
    QFETCH(bool, stored);
    QFETCH(QString, said);
    QFETCH(QString, undo);
    TTableWindow* w = OpenThree();
    const std::string original = FileNow();
    w->DataGrid()->SetSelection({2, 1, 2, 3});
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    {
      TFailingFileClass failing(PosixFileClass());
      failing.AddRule({TFileCall::Write, uint32_t(nth), failingName.toStdString(), sticky, false, EIO});
      TFileClassGuard guard(failing);
      QCOMPARE(w->PasteText("x1\ny2\nz3\n"), QString());
      QVERIFY(failing.FailureCount() >= 1);
    }
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 2);
    QVERIFY2(f_.Modal->Messages[1].startsWith("Ошибка ввода-вывода"), qPrintable(f_.Modal->Messages[1]));
    QVERIFY2(f_.Modal->Messages[1].endsWith("\n" + said), qPrintable(f_.Modal->Messages[1]));
    QCOMPARE(f_.Modal->Icons[1], QMessageBox::Critical);
    QCOMPARE(UndoText(w), undo);
    const QStringList shownNew = {"x1      ", "y2      ", "z3      "};
    const QStringList shownOld = {"ab      ", "cd      ", "ab      "};
    QStringList shown;
    for (int row = 1; row <= 3; ++row) shown << w->DataGrid()->Cell(2, row);
    QCOMPARE(shown, stored ? shownNew : shownOld);
    // Failing for good, the write stopped behind the first record, and so did the
    // reload's completion of them; the window still shows what it loaded.
    const QStringList onDisk = stored ? shownNew : sticky ? QStringList{"x1      ", "cd      ", "ab      "} : shownOld;
    for (uint32_t n = 1; n <= 3; ++n)
      QCOMPARE(RecordBytes(FileNow(), n).substr(NameAt, 8), onDisk[int(n) - 1].toStdString());
    if (stored) {
      // The step matches the disk: undone, every record is as before the paste.
      w->Undo();
      QCOMPARE(FileNow().substr(32), original.substr(32));
      QCOMPARE(w->DataGrid()->Cell(2, 2), QString("cd      "));
    } else if (sticky) {
      // The next open, with the storage well again, completes the records.
      w->LoadTable(1);
      QCOMPARE(w->DataGrid()->Cell(2, 3), QString("z3      "));
      for (uint32_t n = 1; n <= 3; ++n)
        QCOMPARE(RecordBytes(FileNow(), n).substr(NameAt, 8), shownNew[int(n) - 1].toStdString());
    }
    QVERIFY(!std::filesystem::exists(base_ + "_tmp.journal"));
  }

  // The undo of a paste cut short between two records: once the reload completes it,
  // the step counts as undone and can be done again.
  void UndoInterruptedByStorageErrorIsUndoneOnceCompleted() {
    TTableWindow* w = OpenThree();
    const std::string original = FileNow();
    w->DataGrid()->SetSelection({2, 1, 2, 3});
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    QCOMPARE(w->PasteText("x1\ny2\nz3\n"), QString());
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    {
      TFailingFileClass failing(PosixFileClass());
      failing.AddRule({TFileCall::Write, 2, ".dbf", false, false, EIO});
      TFileClassGuard guard(failing);
      w->Undo();
      QCOMPARE(failing.FailureCount(), 1u);
    }
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY(f_.Modal->Messages.last().endsWith("\nТаблица перечитана: изменение записано во все записи."));
    QCOMPARE(FileNow().substr(32), original.substr(32));
    QCOMPARE(w->DataGrid()->Cell(2, 1), QString("ab      "));
    QCOMPARE(UndoText(w), QString("Отменить"));
    QCOMPARE(RedoText(w), QString("Повторить: вставка значений: 3"));
    w->Redo();
    QCOMPARE(RecordBytes(FileNow(), 2).substr(NameAt, 8), std::string("y2      "));
  }
};

QTEST_MAIN(TTableUndoTest)
#include "tst_tableundo.moc"
