// The table window's editing: cell edits through the input dialog, the clear and
// deletion-mark keys, appending, duplicating and packing, and what the window does
// when the table cannot be written.
#include <QAction>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <cerrno>
#include <filesystem>

#include "engine/DBF_File.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TableCreation.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"

namespace {

// The grid puts two columns before these fields: 0 for the record number and 1 for the deletion
// mark. NAME is therefore column 2, AMOUNT 3, FLAG 4 and BORN 5. Row 0 is the header, so record n
// stands in row n.
const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0},
                                        {"AMOUNT", 'N', 8, 2},
                                        {"FLAG", 'L', 1, 0},
                                        {"BORN", 'D', 8, 0}};
// Offsets inside a record, counted from its deletion mark in byte 0: NAME takes bytes 1-10, AMOUNT
// 11-18 (1+10), FLAG 19 (11+8), BORN 20-27 (19+1), which makes 28 bytes in all. They follow the
// widths in Fields by hand, so a changed width or order there must be carried over here.
constexpr std::size_t NameAt = 1, AmountAt = 11, FlagAt = 19, BornAt = 20;

// Builds the same image at each call, so a test can compare the changed file with a fresh copy of
// the starting bytes. Record 2 alone carries the deletion mark; the duplicate, pack and
// mark-question tests rely on that.
std::string ThreeRecords() {
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"Иванов", "1.50", "T", "20240309"}),
                     RecordImage(Fields, true, {"Петров", "2.00", "F", "20231231"}),
                     RecordImage(Fields, false, {"Smith", "3.25", "F", "20000101"})});
}

// A typed character the way the keyboard gives it (also letters QTest cannot name).
void TypeCharacter(QWidget* widget, const QString& character) {
  // The key code says nothing here; the character travels only in the event's text, so the grid
  // has to read the text to react. sendEvent delivers at once and returns after the handler,
  // including a dialog run inside it. The answer to that dialog must therefore be queued before
  // this call, and the file can be read right after it.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
  QApplication::sendEvent(widget, &release);
}

// The bytes a text has in the table file: first to code page 1251, then from there to 866. A
// character missing from either page has no place in an expected value built this way.
std::string Dos(const QString& text) { return Win1251ToDos866(ToCp1251(text)); }

}  // namespace

// The tests share one pattern: write a table's bytes, open the window on it, queue the answers to
// the coming dialogs in the order they will appear, act through keys or window methods, then
// compare the file's bytes and the grid's cells. Checking both sides catches a cell that changed
// without the file, and the reverse.
class TTableWindowEditTest : public QObject {
  Q_OBJECT

private:
  // Opens the window on a fresh three-record table and gives the grid the focus for the key tests.
  // base_ must be set first, since Data() and FileNow() build their path from it, and the file
  // must be written before the window loads it.
  TTableWindow* OpenThree() {
    base_ = f_.Path("people");
    WriteFileBytes(Data(), ThreeRecords());
    TTableWindow* w = f_.Open(base_);
    w->DataGrid()->setFocus();
    return w;
  }
  std::string Data() const { return base_ + ".dbf"; }
  // Reads the file anew at each call, so a value kept in a variable is a snapshot from before a
  // later edit.
  std::string FileNow() const { return ReadFileBytes(Data()); }

  // Modal gathers what the dialogs showed over a whole test: Messages, InitialTexts, Icons and
  // DefaultButtons grow with each dialog, so a comparison with a one-element list also proves that
  // no further one appeared.
  TTableWindowFixture f_;
  // The table's path without its extension. Qt Test runs all the slots on one object, so the value
  // outlives a test; a test that uses Data() or FileNow() sets it first, directly or through
  // OpenThree.
  std::string base_;

private slots:
  void init() { f_.Init(); }
  // Qt Test runs this after each test and each data row, also after a failed one, so whatever the
  // fixture lists here fails the test that left it behind.
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void TypedLetterStartsDialogAndConfirmedTextIsWritten() {
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(2, 3);
    // Type gives the dialog its complete text, replacing the "Ж" it opened with; KeyIn in the next
    // test sends keys that add to what is there.
    f_.Modal->Expect(f_.Modal->Type("Жуков"));
    TypeCharacter(w->DataGrid(), "Ж");
    QCOMPARE(f_.Modal->InitialTexts, QStringList{"Ж"});
    // Five letters in a field of ten: the write must fill the rest with five blanks, or remains of
    // the old name would stay in the record.
    QCOMPARE(RecordBytes(FileNow(), 3).substr(NameAt, 10), Dos("Жуков") + "     ");
    // The cell shows the field as stored, as a reload shows it.
    QCOMPARE(w->DataGrid()->Cell(2, 3), QString("Жуков     "));
    QCOMPARE(w->findChild<QPlainTextEdit*>("M")->toPlainText(), QString("Жуков     "));
    // The other records are untouched.
    QCOMPARE(RecordBytes(FileNow(), 1), RecordBytes(ThreeRecords(), 1));
  }

  // The typed character starts the text with the caret behind it: the keys after it
  // add to it instead of replacing it ("Жуков" became "уков").
  void KeysTypedAfterTheFirstCharacterFollowIt() {
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(2, 3);
    // Sends just the letters after the first one. "Жуков" can come out only if the dialog keeps
    // "Ж" unselected with the caret behind it.
    f_.Modal->Expect(f_.Modal->KeyIn("уков"));
    TypeCharacter(w->DataGrid(), "Ж");
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->InitialTexts, QStringList{"Ж"});
    QCOMPARE(w->DataGrid()->Cell(2, 3), QString("Жуков     "));
    QCOMPARE(RecordBytes(FileNow(), 3).substr(NameAt, 10), Dos("Жуков") + "     ");
    // Enter starts from the cell's text, all of it selected: a key replaces it.
    f_.Modal->Expect(f_.Modal->KeyIn("Ли"));
    QTest::keyClick(w->DataGrid(), Qt::Key_Return);
    QCOMPARE(RecordBytes(FileNow(), 3).substr(NameAt, 10), Dos("Ли") + "        ");
  }

  // The counterpart of LeftArrowInMarkColumnAsksBeforeTurningMarkOver, which starts on the marked
  // record 2: record 1 has no mark, so the question must speak of setting it and Yes must write
  // '*' into byte 0.
  void MarkQuestionOnAnUnmarkedRowSaysItMarks() {
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(1, 1);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    QTest::keyClick(w->DataGrid(), Qt::Key_Left);
    QCOMPARE(f_.Modal->Messages, QStringList{"Пометить строку как удаленную?"});
    QCOMPARE(RecordBytes(FileNow(), 1)[0], '*');
  }

  // A value the field cannot hold as typed is refused with what it takes; nothing
  // is written and the cell keeps its text.
  void RefusedValueSaysWhatTheFieldTakes_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << 3 << "abc"
        << "«abc» — не число. В поле AMOUNT (N 8,2) вводится число: цифры, знак «-» и "
           "десятичный знак «,» или «.», например 1 234,56.";
    // The limits come from the width of 8 with 2 decimals: 99999,99 fills all eight places with
    // five digits, the separator and two decimals, while a minus sign costs one digit and leaves
    // -9999,99. The nine digits typed here cannot fit even without decimals.
    QTest::newRow("number too wide") << 3 << "123456789"
        << "Число «123456789» не помещается в поле AMOUNT (N 8,2): оно вмещает числа от "
           "-9999,99 до 99999,99.";
    QTest::newRow("not a logical") << 4 << "может"
        << "«может» — не логическое значение. В поле FLAG (L) вводится Д или Н, да или нет, "
           "T или F, Y или N, 1 или 0; пустое значение тоже допустимо.";
    QTest::newRow("not a date") << 5 << "1990-03-15"
        << "«1990-03-15» — не дата. В поле BORN (D) вводится значение в формате дд.мм.гггг.";
  }

  // Each row needs two answers in this order: the typed text confirms the edit dialog, then Ok
  // closes the refusal. The cell's text is taken before the edit, so the last check needs no
  // expected value per column.
  void RefusedValueSaysWhatTheFieldTakes() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    const QString cell = w->DataGrid()->Cell(col, 1);
    f_.Modal->Expect(f_.Modal->Type(typed));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    // An empty third argument opens the dialog on the cell's own text, as Enter does. A letter
    // there would start the text instead, and ClearMarker() would empty the field without a
    // dialog.
    w->EditCell(col, 1, QString());
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{message});
    QCOMPARE(FileNow(), before);
    QCOMPARE(w->DataGrid()->Cell(col, 1), cell);
  }

  // Text longer than its field is never cut silently: the question shows the cut
  // text, and only Yes stores it. Enter answers No.
  void TooLongTextIsStoredCutOnlyAfterYes_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes stores the cut text") << int(QMessageBox::Yes);
    QTest::newRow("No stores nothing") << int(QMessageBox::No);
  }

  // The name has 9 + 1 + 11 = 21 characters for a field of 10, so the cut falls right after the
  // hyphen and leaves "Жуковский-". That fills the field exactly, which is why the expected cell
  // has no trailing blanks.
  void TooLongTextIsStoredCutOnlyAfterYes() {
    QFETCH(int, answer);
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    f_.Modal->Expect(f_.Modal->Type("Жуковский-Задунайский"));
    f_.Modal->Expect(f_.Modal->Press(static_cast<QMessageBox::StandardButton>(answer)));
    w->EditCell(2, 1, QString());
    QVERIFY(f_.Modal->AllAnswered());
    // One entry means one message box was shown, and its default button is No, so a hasty Enter
    // cannot store the cut text.
    QCOMPARE(f_.Modal->DefaultButtons, QList<QMessageBox::StandardButton>{QMessageBox::No});
    QCOMPARE(f_.Modal->Messages,
             QStringList{"Текст длиной 21 симв. не помещается в поле NAME (C 10): оно вмещает не "
                         "более 10 симв.\n\nСохранить текст, обрезанный по ширине поля: "
                         "«Жуковский-»?"});
    if (answer == QMessageBox::Yes) {
      QCOMPARE(RecordBytes(FileNow(), 1).substr(NameAt, 10), Dos("Жуковский-"));
      QCOMPARE(w->DataGrid()->Cell(2, 1), QString("Жуковский-"));
    } else {
      QCOMPARE(FileNow(), before);
    }
  }

  // A character has to exist in both code pages to be storable. "中" is in neither and "€" in just
  // one, so no answer is queued for them; "№" is in both and opens the dialog. The single entry in
  // InitialTexts proves that the first two opened nothing.
  void CharactersOutsideTheCodePageStartNothing() {
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    w->DataGrid()->SetCurrentCell(2, 1);
    TypeCharacter(w->DataGrid(), QString::fromUtf8("中"));
    TypeCharacter(w->DataGrid(), QString::fromUtf8("€"));  // in code page 1251 (0x88), not in 866
    // The second argument false cancels the dialog instead of confirming it, so the file must
    // still equal its earlier bytes at the end.
    f_.Modal->Expect(f_.Modal->Type("№", false));
    TypeCharacter(w->DataGrid(), QString::fromUtf8("№"));
    QCOMPARE(f_.Modal->InitialTexts, QStringList{"№"});
    QCOMPARE(FileNow(), before);
  }

  void OnlyMemoFieldsEditInTheMultiLineBox_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("multiLine");
    // The field's type decides, not its name.
    QTest::newRow("memo field") << 3 << true;
    QTest::newRow("character field named MEMOTEXT") << 4 << false;
    QTest::newRow("plain character field") << 2 << false;
  }

  // The table is made by the engine from a field list, not from hand-built bytes, and starts
  // without records. AppendBlankRecord supplies the row 1 that is edited afterwards.
  void OnlyMemoFieldsEditInTheMultiLineBox() {
    QFETCH(int, col);
    QFETCH(bool, multiLine);
    base_ = f_.Path("notes");
    TDBF_Fields list;
    AddField(list, "NAME", 'C', 10, 0, false);
    AddField(list, "NOTES", 'M', 10, 0, false);
    AddField(list, "MEMOTEXT", 'C', 20, 0, false);
    CreateTableFile(base_, list, false);
    TTableWindow* w = f_.Open(base_);
    w->AppendBlankRecord();
    QCOMPARE(w->DataGrid()->Cell(3, 0), QString("NOTES(MEMO)"));

    // The line break goes in as "\n" and is expected back as "\r\n", so the comparison after the
    // reload also covers how a memo's line ends are stored.
    const QString text = multiLine ? QString("первая\nвторая") : QString("одна");
    f_.Modal->Expect(f_.Modal->Type(text));
    w->EditCell(col, 1, QString());
    QCOMPARE(f_.Modal->MultiLine, QList<bool>{multiLine});
    // Loading again takes the text from the files, so the check below does not merely see what the
    // edit left in the grid. trimmed() removes the blanks that pad a character field.
    w->LoadTable(1);
    QCOMPARE(w->DataGrid()->Cell(col, 1).trimmed(),
             multiLine ? QString("первая\r\nвторая") : QString("одна"));
  }

  void CancelledDialogWritesNothing() {
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    w->DataGrid()->SetCurrentCell(2, 1);
    f_.Modal->Expect(f_.Modal->Type("other", false));
    // Without Shift the X key gives a small "x", which is the text the dialog must open with. It
    // is then cancelled after "other" was entered, so neither text may reach the file.
    QTest::keyClick(w->DataGrid(), Qt::Key_X);
    QCOMPARE(f_.Modal->InitialTexts, QStringList{"x"});
    QCOMPARE(FileNow(), before);
    QCOMPARE(w->DataGrid()->Cell(2, 1), QString("Иванов    "));
  }

  // An empty value stands for confirming the dialog untouched. The other row adds three blanks to
  // "Иванов", which the field, padded to ten characters, cannot tell from the text it already
  // holds.
  void ConfirmingTheCellTextWritesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("unchanged") << QString();
    QTest::newRow("only trailing blanks added") << QString("Иванов   ");
  }

  void ConfirmingTheCellTextWritesNothing() {
    QFETCH(QString, typed);
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    w->DataGrid()->SetCurrentCell(2, 1);
    f_.Modal->Expect(typed.isEmpty() ? f_.Modal->Confirm() : f_.Modal->Type(typed));
    QTest::keyClick(w->DataGrid(), Qt::Key_Return);
    QVERIFY(f_.Modal->AllAnswered());
    // Enter starts from the cell's text without its trailing blanks.
    QCOMPARE(f_.Modal->InitialTexts, QStringList{"Иванов"});
    // Compares the whole file, header included, so even a rewrite of the same record that touched
    // the header would show.
    QCOMPARE(FileNow(), before);
  }

  // "7" becomes "    7.00": two decimals from the field's definition, then four blanks in front to
  // reach the width of 8. The file has a point where the dialog and the grid show a comma. Row 2
  // is the marked record, so a deletion mark does not block editing.
  void NumericValueIsStoredAndShownWithItsDecimals() {
    TTableWindow* w = OpenThree();
    f_.Modal->Expect(f_.Modal->Type("7"));
    w->EditCell(3, 2, QString());
    QCOMPARE(f_.Modal->InitialTexts, QStringList{"2,00"});
    QCOMPARE(RecordBytes(FileNow(), 2).substr(AmountAt, 8), std::string("    7.00"));
    QCOMPARE(w->DataGrid()->Cell(3, 2), QString("7,00"));
  }

  // Dates are typed as the grid shows them, or as stored; the cell then shows the
  // value as a reload shows it, not the typed text.
  void EditedCellShowsTheStoredValue_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date as shown") << 5 << "15.03.1990" << QByteArray("19900315") << "15.03.1990";
    QTest::newRow("date as stored") << 5 << "19900315" << QByteArray("19900315") << "15.03.1990";
    QTest::newRow("logical letter") << 4 << "t" << QByteArray("T") << "Да";
    QTest::newRow("logical word") << 4 << "нет" << QByteArray("F") << "Нет";
    // The blank between the digit groups is dropped and the missing decimal added: "1 234,5" is
    // stored as " 1234.50", seven characters behind one blank. The grid shows it without the group
    // blank.
    QTest::newRow("number with digit groups") << 3 << "1 234,5" << QByteArray(" 1234.50") << "1234,50";
    // The third decimal has to go in a field with two: 2,345 becomes 2.35, not 2.34, with four
    // blanks in front.
    QTest::newRow("number rounded half up") << 3 << "2,345" << QByteArray("    2.35") << "2,35";
    QTest::newRow("number with a point") << 3 << "1.5" << QByteArray("    1.50") << "1,50";
  }

  void EditedCellShowsTheStoredValue() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    TTableWindow* w = OpenThree();
    f_.Modal->Expect(f_.Modal->Type(typed));
    w->EditCell(col, 2, QString());
    QVERIFY(f_.Modal->AllAnswered());
    // Indexed by grid column. The first two entries only fill the places of the number and mark
    // columns, which are no fields. Column 3, for example, gives offset 11, from which the 8 bytes
    // of the expected amount are compared.
    const std::size_t at[] = {0, 0, NameAt, AmountAt, FlagAt, BornAt};
    QCOMPARE(RecordBytes(FileNow(), 2).substr(at[col], stored.size()), stored.toStdString());
    QCOMPARE(w->DataGrid()->Cell(col, 2), shown);
    // The cell is checked twice, right after the edit and again after a reload, so a cell that
    // merely echoes the typed text would fail the first check or differ from the second.
    w->LoadTable(1);
    QCOMPARE(w->DataGrid()->Cell(col, 2), shown);
  }

  // The values have the right shape or nearly so, but name no day: April ends on the 30th, there
  // is no month 13, and a year of two digits does not say its century.
  void DateThatDoesNotExistChangesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("31 April") << "31.04.1990";
    QTest::newRow("month 13") << "01.13.1990";
    QTest::newRow("two-digit year") << "15.03.90";
  }

  void DateThatDoesNotExistChangesNothing() {
    QFETCH(QString, typed);
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    f_.Modal->Expect(f_.Modal->Type(typed));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));  // the general error box
    w->DataGrid()->SetCurrentCell(5, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Return);
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(FileNow(), before);
    QCOMPARE(w->DataGrid()->Cell(5, 1), QString("09.03.2024"));
  }

  // Eight digits are accepted as a date in its stored form, as "19900315" is in
  // EditedCellShowsTheStoredValue. This text has that form, but its month is 13 and its day 99, so
  // the refusal must come from checking the date itself.
  void ConversionErrorLeavesCellAndFileUnchanged() {
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    f_.Modal->Expect(f_.Modal->Type("20241399"));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));  // the general error box
    w->DataGrid()->SetCurrentCell(5, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Return);
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages,
             QStringList{"«20241399» — не дата. В поле BORN (D) вводится значение в формате дд.мм.гггг."});
    QCOMPARE(FileNow(), before);
    QCOMPARE(w->DataGrid()->Cell(5, 1), QString("09.03.2024"));
  }

  void ClearKeysEmptyTheFieldWithoutAsking_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Delete") << int(Qt::Key_Delete);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
  }

  // No answer is queued because no dialog may open. The field gets ten blanks, and the cell shows
  // those blanks, not an empty string.
  void ClearKeysEmptyTheFieldWithoutAsking() {
    QFETCH(int, key);
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(2, 1);
    QTest::keyClick(w->DataGrid(), static_cast<Qt::Key>(key));
    QCOMPARE(RecordBytes(FileNow(), 1).substr(NameAt, 10), std::string(10, ' '));
    QCOMPARE(w->DataGrid()->Cell(2, 1), QString(10, ' '));
    QVERIFY(f_.Modal->InitialTexts.isEmpty());
  }

  // A cleared value shows as a reload shows it, whatever the field stores for it; a
  // date stored as blanks is an empty cell, not 01.01.1900.
  void ClearedValueShowsAsAReloadShowsIt_data() {
    QTest::addColumn<int>("col");
    QTest::newRow("number") << 3;
    QTest::newRow("logical") << 4;
    QTest::newRow("date") << 5;
  }

  // No expected value is written down: the text shown right after Delete is kept and compared with
  // the text after a reload. ClearedDateShowsAsAnEmptyCell pins the actual bytes for the date.
  void ClearedValueShowsAsAReloadShowsIt() {
    QFETCH(int, col);
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(col, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Delete);
    const QString shown = w->DataGrid()->Cell(col, 1);
    w->LoadTable(1);
    QCOMPARE(w->DataGrid()->Cell(col, 1), shown);
  }

  void ClearedDateShowsAsAnEmptyCell() {
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(5, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Delete);
    QCOMPARE(RecordBytes(FileNow(), 1).substr(BornAt, 8), std::string(8, ' '));
    QCOMPARE(w->DataGrid()->Cell(5, 1), QString());
  }

  // The current cell is in FLAG, not in the mark column, so the check of column 4 shows that
  // Ctrl+Delete leaves the field's value alone. The second press takes the mark off again: a blank
  // in byte 0 of the file, an empty string in the grid.
  void CtrlDeleteTurnsDeletionMarkOverInAnyColumn() {
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(4, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(RecordBytes(FileNow(), 1)[0], '*');
    QCOMPARE(w->DataGrid()->Cell(1, 1), QString("*"));
    QCOMPARE(w->DataGrid()->Cell(4, 1), QString("Да"));
    QTest::keyClick(w->DataGrid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(RecordBytes(FileNow(), 1)[0], ' ');
    QCOMPARE(w->DataGrid()->Cell(1, 1), QString());
  }

  // What counts is whether Ctrl was held as Delete went down.
  void DeleteActsByCtrlAsTheKeyWentDown_data() {
    QTest::addColumn<int>("pressModifiers");
    QTest::addColumn<int>("releaseModifiers");
    QTest::addColumn<bool>("marks");
    QTest::newRow("Ctrl released a moment before Delete") << int(Qt::ControlModifier) << int(Qt::NoModifier) << true;
    QTest::newRow("Ctrl pressed after Delete went down") << int(Qt::NoModifier) << int(Qt::ControlModifier) << false;
  }

  void DeleteActsByCtrlAsTheKeyWentDown() {
    QFETCH(int, pressModifiers);
    QFETCH(int, releaseModifiers);
    QFETCH(bool, marks);
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(2, 1);
    // Press and release are sent apart because keyClick would give both the same modifiers, and
    // the two rows differ just there.
    QTest::keyPress(w->DataGrid(), Qt::Key_Delete, Qt::KeyboardModifiers(pressModifiers));
    QTest::keyRelease(w->DataGrid(), Qt::Key_Delete, Qt::KeyboardModifiers(releaseModifiers));
    QCOMPARE(w->DataGrid()->Cell(1, 1), marks ? QString("*") : QString());
    QCOMPARE(RecordBytes(FileNow(), 1)[0], marks ? '*' : ' ');
    // A cleared field shows as stored: its blanks.
    QCOMPARE(w->DataGrid()->Cell(2, 1), marks ? QString("Иванов    ") : QString(10, ' '));
    QCOMPARE(RecordBytes(FileNow(), 1).substr(NameAt, 10), marks ? Dos("Иванов    ") : std::string(10, ' '));
  }

  // A double click turns the mark over at once, unlike the left arrow, which asks. No answer is
  // queued for that reason.
  void DoubleClickInMarkColumnTogglesWithoutQuestion() {
    TTableWindow* w = OpenThree();
    // The cell's rectangle is needed for the click position, so the window must be on screen and
    // laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The view's model counts without the header row and the number column: its row 2, column 0 is
    // the grid's row 3, column 1, the mark of record 3.
    const QRect cell = w->DataGrid()->visualRect(w->DataGrid()->model()->index(2, 0));
    QVERIFY(cell.isValid());
    // Item views take a double click as a press followed by the double-click event.
    QTest::mousePress(w->DataGrid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(w->DataGrid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(RecordBytes(FileNow(), 3)[0], '*');
    QCOMPARE(w->DataGrid()->Cell(1, 3), QString("*"));
  }

  void LeftArrowInMarkColumnAsksBeforeTurningMarkOver_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes removes the mark") << true;
    QTest::newRow("No keeps it") << false;
  }

  void LeftArrowInMarkColumnAsksBeforeTurningMarkOver() {
    QFETCH(bool, yes);
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(1, 2);
    f_.Modal->Expect(f_.Modal->Press(yes ? QMessageBox::Yes : QMessageBox::No));
    QTest::keyClick(w->DataGrid(), Qt::Key_Left);
    // Row 2 carries the mark: the question says that Yes takes it away.
    QCOMPARE(f_.Modal->Messages, QStringList{"Снять пометку удаления со строки?"});
    // The mark is already set, so Yes must leave a blank in byte 0 and No must keep the '*'.
    QCOMPARE(RecordBytes(FileNow(), 2)[0], yes ? ' ' : '*');
    QCOMPARE(w->DataGrid()->Cell(1, 2), yes ? QString() : QString("*"));
  }

  // The new record is 28 blanks, mark byte included: 1 + 10 + 8 + 1 + 8. Five rows are the header
  // and four records. The current row stays at 1, while appending with the Down key moves onto the
  // new row.
  void InsertAppendsRecordOfBlanks() {
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(2, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Insert);
    const std::string now = FileNow();
    QCOMPARE(RecordCountOf(now), 4u);
    QCOMPARE(RecordBytes(now, 4), std::string(28, ' '));
    QCOMPARE(w->DataGrid()->RowCount(), 5);
    QCOMPARE(w->DataGrid()->Cell(0, 4), QString("4"));
    QCOMPARE(w->DataGrid()->Row(), 1);
  }

  void DownOnLastRowAsksToAppend_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes appends and moves onto the new row") << true;
    QTest::newRow("No leaves the table") << false;
  }

  void DownOnLastRowAsksToAppend() {
    QFETCH(bool, yes);
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    // Row 3 is the last record, so Down has nowhere to go and asks instead of moving.
    w->DataGrid()->SetCurrentCell(2, 3);
    f_.Modal->Expect(f_.Modal->Press(yes ? QMessageBox::Yes : QMessageBox::No));
    QTest::keyClick(w->DataGrid(), Qt::Key_Down);
    QCOMPARE(f_.Modal->Messages, QStringList{"Добавить строку в базу?"});
    if (yes) {
      QCOMPARE(RecordCountOf(FileNow()), 4u);
      QCOMPARE(w->DataGrid()->RowCount(), 5);
      QCOMPARE(w->DataGrid()->Row(), 4);
    } else {
      QCOMPARE(FileNow(), before);
      QCOMPARE(w->DataGrid()->Row(), 3);
    }
  }

  // Unlike the blank record of the Insert key, these fields get values: the amount is a
  // right-aligned "0" without decimals, which the grid still shows as "0,00", and the logical is
  // F. For the date the test requires just that its eight bytes are digits, without fixing which
  // date it is.
  void AppendWithDefaultsStoresEachFieldsEmptyValue() {
    TTableWindow* w = OpenThree();
    w->AppendDefaultRecord();
    const std::string record = RecordBytes(FileNow(), 4);
    QCOMPARE(record.substr(NameAt, 10), std::string(10, ' '));
    QCOMPARE(record.substr(AmountAt, 8), std::string("       0"));
    QCOMPARE(record.substr(FlagAt, 1), std::string("F"));
    QCOMPARE(record.substr(BornAt, 8).find_first_not_of("0123456789"), std::string::npos);
    QCOMPARE(w->DataGrid()->Cell(3, 4), QString("0,00"));
    QCOMPARE(w->DataGrid()->Cell(4, 4), QString("Нет"));
  }

  // Record 2 is the marked one, so comparing all the bytes of records 4 and 2 proves that the mark
  // in byte 0 is copied along with the fields.
  void DuplicateCopiesTheRecordWithItsMark() {
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(2, 2);
    w->DuplicateRecord();
    const std::string now = FileNow();
    QCOMPARE(RecordCountOf(now), 4u);
    QCOMPARE(RecordBytes(now, 4), RecordBytes(now, 2));
    QCOMPARE(RecordBytes(now, 4)[0], '*');
    QCOMPARE(w->DataGrid()->Cell(1, 4), QString("*"));
  }

  void EmptyTableBlocksEditingButAppendsWork() {
    base_ = f_.Path("empty");
    WriteFileBytes(Data(), TableImage(0x03, Fields, {}));
    TTableWindow* w = f_.Open(base_);
    QVERIFY(w->NoRecords());
    // A table without records still has a row under the header, so the count is 2, not 1.
    // NoRecords() tells this placeholder from a real record, and the commands below must not take
    // it for one.
    QCOMPARE(w->DataGrid()->RowCount(), 2);
    const std::string before = FileNow();
    w->DataGrid()->SetCurrentCell(2, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_A);
    QTest::keyClick(w->DataGrid(), Qt::Key_Return);
    QTest::keyClick(w->DataGrid(), Qt::Key_Delete);
    QTest::keyClick(w->DataGrid(), Qt::Key_Backspace);
    QTest::keyClick(w->DataGrid(), Qt::Key_Delete, Qt::ControlModifier);
    w->EditCell(2, 1, QString());
    w->DuplicateRecord();  // no record to copy
    QCOMPARE(FileNow(), before);
    QVERIFY(f_.Modal->InitialTexts.isEmpty());

    // The first real record takes the place of the placeholder row, and row 1 now shows its
    // number.
    QTest::keyClick(w->DataGrid(), Qt::Key_Insert);
    QCOMPARE(RecordCountOf(FileNow()), 1u);
    QVERIFY(!w->NoRecords());
    QCOMPARE(w->DataGrid()->Cell(0, 1), QString("1"));
  }

  // The counts of the pack messages agree with their nouns: 1 запись, 1533 байта.
  void PackMessageCountsAgreeWithTheirNouns() {
    const std::vector<TFieldSpec> fields = {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}};
    base_ = f_.Path("notes");
    WriteFileBytes(Data(), TableImage(0x83, fields,
                                      {RecordImage(fields, false, {"keep", "         1"}),
                                       RecordImage(fields, true, {"drop", "         2"})}));
    // Block 0 the header (next free block 4), block 1 the kept memo, blocks 2 and 3
    // the memo of the deleted record.
    std::string memo(512, '\0');
    memo[0] = 4;
    std::string kept = "ok\x1A\x1A";
    kept.resize(512, '\0');
    // 600 characters and two end bytes are 602, more than one block of 512, so this memo takes two
    // blocks and the next free one is number 4.
    std::string dropped = std::string(600, 'x') + "\x1A\x1A";
    dropped.resize(1024, '\0');
    WriteFileBytes(base_ + ".dbt", memo + kept + dropped);
    TTableWindow* w = f_.Open(base_);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->PackAll();
    QCOMPARE(f_.Modal->Messages, QStringList{"Было удалено: 1 запись\nОчистка DBT составила: 1533 байта"});
    QCOMPARE(w->DataGrid()->RowCount(), 2);
  }

  // Two records go, the one marked here and record 2, which was marked from the start. "Smith"
  // moves up from row 3 to row 1. There is no memo field, so nothing is freed in a DBT.
  void PackReportsRemovedRecordsAfterReload() {
    TTableWindow* w = OpenThree();
    w->DataGrid()->SetCurrentCell(2, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Delete, Qt::ControlModifier);  // marks record 1 too
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->PackAll();
    QCOMPARE(f_.Modal->Messages,
             QStringList{"Было удалено: 2 записи\nОчистка DBT составила: 0 байт"});
    QCOMPARE(RecordCountOf(FileNow()), 1u);
    QCOMPARE(w->DataGrid()->RowCount(), 2);
    QCOMPARE(w->DataGrid()->Cell(2, 1), QString("Smith     "));

    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->PackRecords();
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->PackMemo();
    // The messages of one test pile up, so mid(1) skips that of PackAll. The two that follow show
    // that PackRecords reports records alone and PackMemo the DBT alone. The outer parentheses
    // keep the comma in the list from splitting the macro's arguments.
    QCOMPARE(f_.Modal->Messages.mid(1),
             (QStringList{"Было удалено: 0 записей", "Очистка DBT составила: 0 байт"}));
  }

  // Another program appends e to a, *b, c, d behind the window; then the window's pack
  // fails (for "Все пункты" after the record pack has removed b). The window must show
  // the file as it now is, so that an edit of its last row lands on e.
  void FailedPackReloadsTheWindow_data() {
    QTest::addColumn<QString>("command");
    // The file whose first rename fails; the record pack's temporary table renames its
    // own work files, so the memo pack's rename is told by the table's own name.
    QTest::addColumn<QString>("failingName");
    QTest::addColumn<QStringList>("names");    // the file's records afterwards
    QTest::newRow("Все пункты, memo pack fails") << "N6" << "/packed.dbt" << QStringList{"a", "c", "d", "e"};
    QTest::newRow("record pack fails") << "N7" << "_tmp.dbf" << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("memo pack fails") << "N8" << ".dbt" << QStringList{"a", "b", "c", "d", "e"};
  }

  // "command" is the object name of the menu action, so the pack runs the way a user starts it.
  void FailedPackReloadsTheWindow() {
    QFETCH(QString, command);
    QFETCH(QString, failingName);
    QFETCH(QStringList, names);
    base_ = f_.Path("packed");
    const std::vector<TFieldSpec> fields = {{"NAME", 'C', 5, 0}, {"NOTES", 'M', 10, 0}};
    TDBF_Fields list;
    AddField(list, "NAME", 'C', 5, 0, false);
    AddField(list, "NOTES", 'M', 10, 0, false);
    CreateTableFileWithoutLog(base_, list, false);
    std::vector<std::string> records;
    // The name is compared as a std::string, since comparing the two char pointers would not
    // compare the text. Only b gets the deletion mark.
    for (const char* name : {"a", "b", "c", "d"})
      records.push_back(RecordImage(fields, name == std::string("b"), {name}));
    WriteFileBytes(Data(), TableImage(0x83, fields, records));
    TTableWindow* w = f_.Open(base_);
    // The window has loaded four records by now and is not told of the fifth, which is the state
    // the failed pack has to clear up.
    records.push_back(RecordImage(fields, false, {"e"}));
    WriteFileBytes(Data(), TableImage(0x83, fields, records));

    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));  // the general error box
    {
      // The failure lasts for this block alone: the window was opened before it, and the edit
      // further down needs a working file system. The guard is declared after the file class it
      // installs, so it is destroyed first. The failure count proves that the pack really met the
      // failing rename; without it a pack that succeeded could go unnoticed.
      TFailingFileClass failing(PosixFileClass());
      failing.FailNth(TFileCall::Rename, 1, failingName.toStdString());
      TFileClassGuard guard(failing);
      w->findChild<QAction*>(command)->trigger();
      QCOMPARE(failing.FailureCount(), 1u);
    }
    QVERIFY(f_.Modal->AllAnswered());
    const uint32_t count = static_cast<uint32_t>(names.size());
    QCOMPARE(RecordCountOf(FileNow()), count);
    QStringList shown;
    // Starts at 1 to leave out the header row; trimmed() takes off the blanks that pad names to
    // five characters.
    for (int row = 1; row < w->DataGrid()->RowCount(); ++row)
      shown << w->DataGrid()->Cell(2, row).trimmed();
    QCOMPARE(shown, names);

    // Clears the last row and checks both it and the one before. In the "Все пункты" case a window
    // left as it was would show d in row 4, while record 4 of the file is now e, so the user would
    // clear a record other than the one on the screen.
    w->EditCell(2, static_cast<int>(count), ClearMarker());
    QCOMPARE(RecordBytes(FileNow(), count).substr(1, 5), std::string(5, ' '));
    QCOMPARE(RecordBytes(FileNow(), count - 1).substr(1, 5), std::string("d    "));
  }

  // The file shrinks to one record behind the window, which still shows three. Writing record 3 at
  // its old place would put bytes past the end of the table, so both the clearing and the mark
  // must be refused, and the cell keeps the text it had.
  void EditOfRecordPastShortenedTableWritesNothing() {
    TTableWindow* w = OpenThree();
    const std::string shortened = TableImage(0x03, Fields, {RecordImage(Fields, false, {"A"})});
    WriteFileBytes(Data(), shortened);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->EditCell(2, 3, ClearMarker());
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->EditCell(1, 3, QString());
    QCOMPARE(f_.Modal->Messages,
             (QStringList{"Запись не найдена в таблице", "Запись не найдена в таблице"}));
    QCOMPARE(FileNow(), shortened);
    QCOMPARE(w->DataGrid()->Cell(2, 3), QString("Smith     "));
  }

  // A table another program holds open says so, with a warning, before the edit box
  // opens: nothing is typed in vain.
  void LockedTableSaysSoBeforeTheEditBoxOpens() {
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    // A second handle opened for reading plays the other program. It has to stay open through the
    // four calls below, as the refusal comes from its hold on the table.
    TDBF_Data holder(base_, "r", 0, true, true);
    QVERIFY(holder.IsOpen());
    const QString locked = "БД не доступна для редактирования: таблица открыта другой программой";
    // One Ok for each of the four calls that follow. They cover the ways into EditCell, since a
    // check missing in one of them would open the dialog or write.
    for (int i = 0; i < 4; ++i) f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->EditCell(2, 1, QString());                  // Enter or a double click
    w->EditCell(2, 1, QStringLiteral("Ж"));        // a typed letter
    w->EditCell(2, 1, ClearMarker());              // Delete
    w->EditCell(1, 1, QString());                  // the deletion mark
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY(f_.Modal->InitialTexts.isEmpty());     // no edit box was opened
    QCOMPARE(f_.Modal->Messages, (QStringList{locked, locked, locked, locked}));
    QCOMPARE(f_.Modal->Icons, (QList<QMessageBox::Icon>(4, QMessageBox::Warning)));
    holder.Close();
    QCOMPARE(FileNow(), before);
    QCOMPARE(w->DataGrid()->Cell(2, 1), QString("Иванов    "));
    QCOMPARE(w->DataGrid()->Cell(1, 1), QString());
  }

  // A file the system lets nobody write (here: every open fails as for a file without
  // write permission, which root could write) says so before the edit box opens.
  void ReadOnlyFileSaysSoBeforeTheEditBoxOpens() {
    TTableWindow* w = OpenThree();
    const std::string before = FileNow();
    // Wraps the file class in use at this moment, after the window has loaded its table; with the
    // rule in force earlier, that load would fail too.
    TFailingFileClass failing(*FileClass);
    TFailRule rule;
    rule.calls = TFileCall::Open;
    // Makes the rule hold for every open, not just the first, so a second attempt in another mode
    // fails as well.
    rule.sticky = true;
    // The error number decides the wording: a denied permission is reported as a read-only file,
    // where the locked table of the test before is reported as open in another program.
    rule.errorNumber = EACCES;
    failing.AddRule(rule);
    const TFileClassGuard guard(failing);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->EditCell(3, 2, QString());
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY(f_.Modal->InitialTexts.isEmpty());
    QCOMPARE(f_.Modal->Messages, QStringList{"БД не доступна для редактирования: файл только для чтения"});
    QCOMPARE(f_.Modal->Icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
    // The guard is still in force here, so this check relies on ReadFileBytes reading the file
    // without going through FileClass.
    QCOMPARE(FileNow(), before);
  }

  // The window opens even though no file is there, showing the same single placeholder row as an
  // empty table. Appending must not create the file on the way to the refusal.
  void AppendToMissingTableSaysNotEditable() {
    base_ = f_.Path("absent");
    TTableWindow* w = f_.Open(base_);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    w->AppendBlankRecord();
    QCOMPARE(f_.Modal->Messages, QStringList{"БД не доступна для редактирования"});
    QVERIFY(!std::filesystem::exists(Data()));
    QCOMPARE(w->DataGrid()->RowCount(), 2);
  }

  void ShortcutWorksWhileWindowIsActive() {
    TTableWindow* w = OpenThree();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->DataGrid()->setFocus();
    QTest::keyClick(w->DataGrid(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(RecordCountOf(FileNow()), 4u);
    QTest::keyClick(w->DataGrid(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(w->DataGrid()->Row(), 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(w->DataGrid()->Row(), 4);
  }
};

// Supplies main() with a QApplication and runs the private slots in the order of their
// declaration, a slot with a matching _data slot once per row. The moc include below is needed
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TTableWindowEditTest)
#include "tst_tablewindow_edit.moc"
