// The create-table dialog: field rows added, changed, deleted and reordered in the
// grid, the type presets, the base path taken from the chosen name, the table files
// written and opened, and the question before an existing table is replaced.
#include "ui/dialogs/Unit8.h"

#include "engine/DBF_File.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// The values are positions in the type box CB and go straight to setCurrentIndex, so their order
// must be that of its items: Char is 0, "(C) Char".
enum TTypeIndex { Char, Number, Logical, Date, Memo };

struct TFieldRead {
  QString Name;  // decoded from 1251
  char Type;
  int Length;
  int Decimals;
};

// The fields of the table at basePath as the engine reads them; empty when it does
// not open.
QList<TFieldRead> TableFields(const std::string& basePath) {
  TDBF_Data table(basePath, "r", 0, true, true);
  QList<TFieldRead> fields;
  if (!table.IsOpen()) return fields;
  TDBF_Fields list;
  table.GetFieldList(list);
  for (const TDBF_Field& f : list.Items)
    fields.push_back({FromCp1251(f.Name), f.FieldType, f.Length, f.Decimals});
  return fields;
}

QStringList Names(const QList<TFieldRead>& fields) {
  QStringList names;
  for (const TFieldRead& f : fields) names << f.Name;
  return names;
}

QStringList GridNames(const TForm8& form) {
  QStringList names;
  // Row 0 holds the headings, so the fields run from row 1 to FieldCount(); column 1 is the name.
  for (int r = 1; r <= form.FieldCount(); ++r) names << form.SG->Cell(1, r);
  return names;
}

}  // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each function or data
// row. The helpers stand in a plain private section so that they are not run as tests themselves.
class TCreateTableTest : public QObject {
  Q_OBJECT

private:
  // The tests count on getting the same dialog from each call: Add() fills it and Create() presses
  // a button in it.
  TForm8* Dialog() { return main_->CreateDialog(); }

  // Fills the inputs and presses "Добавить".
  void Add(const QString& name, TTypeIndex type = Char, int size = -1, int decimals = -1) {
    TForm8* d = Dialog();
    d->E->setText(name);
    // The type goes first, because choosing another one presets both size inputs and would
    // overwrite values set earlier. A size or decimals of -1 keeps what is there: the preset, or
    // the former value when the type did not change.
    d->CB->setCurrentIndex(type);
    if (size >= 0) d->SE1->setValue(size);
    if (decimals >= 0) d->SE2->setValue(decimals);
    d->Button3->click();
  }

  // Presses "Создать" with name as the save dialog's answer (empty: cancelled).
  void Create(const QString& name) {
    // Set before the click, since the save dialog's replacement reads chosen_ while the click is
    // handled.
    chosen_ = name;
    Dialog()->Button1->click();
  }

  QString InDir(const std::string& name) const { return QString::fromStdString(f_.Path(name)); }

  // Declared before main_, so that it is destroyed after the main window.
  TTableWindowFixture f_;
  std::unique_ptr<TForm1> main_;
  QString chosen_;

private slots:
  void init() {
    f_.Init();
    main_ = std::make_unique<TForm1>(QStringList());
    main_->show();
    // Stands in for the real save dialog, which would wait for a user. The lambda reads chosen_ at
    // the time of the call, so one installation serves each Create().
    Dialog()->SetSaveDialog([this](QWidget*) { return chosen_; });
    main_->N2Click();
  }
  void cleanup() {
    // The main window is closed and destroyed before the fixture's cleanup, whose list must come
    // back empty.
    main_->close();
    main_.reset();
    QCOMPARE(f_.Cleanup(), QStringList());
  }

  void StartsWithHeaderOneEmptyRowAndButtonsOff() {
    TForm8* d = Dialog();
    QCOMPARE(d->windowTitle(), QStringLiteral("Создание БД"));
    QCOMPARE(d->minimumSize(), QSize(460, 200));
    QCOMPARE(d->SG->ColCount(), 5);
    // The heading row and one blank row, although FieldCount() is 0: the blank row is not a field.
    QCOMPARE(d->SG->RowCount(), 2);
    const QStringList header = {"Поля:", "Имя", "Тип", "Размер", "Доп."};
    for (int c = 0; c < 5; ++c) QCOMPARE(d->SG->Cell(c, 0), header[c]);
    QCOMPARE(d->FieldCount(), 0);
    QVERIFY(!d->EditMode());
    QCOMPARE(d->E->maxLength(), 10);
    QCOMPARE(d->CB->count(), 5);
    QCOMPARE(d->CB->currentText(), QStringLiteral("(C) Char"));
    QCOMPARE(d->SE1->value(), 10);
    QCOMPARE(d->SE1->minimum(), 1);
    QCOMPARE(d->SE1->maximum(), 255);
    QCOMPARE(d->SE2->maximum(), 30);
    QVERIFY(d->SE2->isHidden());
    const QList<std::pair<QPushButton*, QString>> buttons = {
        {d->Button3, "Добавить"}, {d->Button4, "Изменить"}, {d->Button5, "Удалить"},
        {d->Button1, "Создать"},  {d->Button2, "Закрыть"}};
    for (const auto& [button, caption] : buttons) {
      QCOMPARE(button->text(), caption);
      // With no field and no name typed, Button2 ("Закрыть") is the one button enabled.
      QCOMPARE(button->isEnabled(), button == d->Button2);
    }
    // Typing a name is enough to enable adding, and clearing it takes that back.
    d->E->setText("A");
    QVERIFY(d->Button3->isEnabled());
    d->E->clear();
    QVERIFY(!d->Button3->isEnabled());
  }

  void TypeItemsPresetSizeInputs_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("sizeShown");
    QTest::addColumn<bool>("decimalsShown");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("decimals");
    QTest::newRow("number") << int(Number) << true << true << 12 << 2;
    QTest::newRow("logical") << int(Logical) << false << false << 1 << 0;
    QTest::newRow("date") << int(Date) << false << false << 8 << 0;
    QTest::newRow("memo") << int(Memo) << false << false << 10 << 0;
  }
  void TypeItemsPresetSizeInputs() {
    QFETCH(int, type);
    QFETCH(bool, sizeShown);
    QFETCH(bool, decimalsShown);
    QFETCH(int, size);
    QFETCH(int, decimals);
    TForm8* d = Dialog();
    // A value that no preset uses. Without it the memo row would pass even if nothing were preset,
    // as SE1 starts at 10 too.
    d->SE1->setValue(99);
    d->CB->setCurrentIndex(type);
    // isVisibleTo(d) asks about the input's own state within the dialog, whether or not the dialog
    // itself is on screen.
    QCOMPARE(d->SE1->isVisibleTo(d), sizeShown);
    QCOMPARE(d->SE2->isVisibleTo(d), decimalsShown);
    QCOMPARE(d->SE1->value(), size);
    QCOMPARE(d->SE2->value(), decimals);
    // Back to character: 10 and 0, decimals hidden again.
    d->CB->setCurrentIndex(Char);
    QVERIFY(d->SE1->isVisibleTo(d));
    QVERIFY(!d->SE2->isVisibleTo(d));
    QCOMPARE(d->SE1->value(), 10);
    QCOMPARE(d->SE2->value(), 0);
  }

  void InputsStayInPlaceWhenTheSizeRowHides() {
    TForm8* d = Dialog();
    // Positions are final once the window is exposed and laid out; measured earlier they could
    // differ for that reason alone.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const auto places = [d] {
      // E and CB are mapped to the dialog's coordinates, because their own geometry is relative to
      // their parent widget and would hide a move of that parent.
      return QList<QRect>{d->SG->geometry(), QRect(d->E->mapTo(d, QPoint()), d->E->size()),
                          QRect(d->CB->mapTo(d, QPoint()), d->CB->size())};
    };
    const QList<QRect> shown = places();
    // The dialog starts with Char, so each step is a real change: size hidden three times, then
    // both inputs shown, then decimals hidden.
    for (TTypeIndex type : {Logical, Date, Memo, Number, Char}) {
      d->CB->setCurrentIndex(type);
      // Lets the pending layout run, as hiding an input moves the others when the event is
      // handled.
      QCoreApplication::processEvents();
      QCOMPARE(places(), shown);
    }
  }

  void BasePathDropsDbfExtensionOfAnyCase_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("base");
    QTest::newRow("capital DBF") << "t1.DBF" << "t1";
    QTest::newRow("lower dbf") << "t2.dbf" << "t2";
    QTest::newRow("mixed case") << "t3.DbF" << "t3";
    // Another extension belongs to the base path, so this table becomes t4.txt.dbf.
    QTest::newRow("other extension kept") << "t4.txt" << "t4.txt";
    QTest::newRow("no extension") << "t5" << "t5";
  }
  void BasePathDropsDbfExtensionOfAnyCase() {
    QFETCH(QString, chosen);
    QFETCH(QString, base);
    // Switched on to show that creating a table here turns it off: no log file may appear in the
    // folder, and the switch must be false afterwards.
    AlwaysCreateLog = true;
    Add("NAME", Char, 20);
    Create(InDir(chosen.toStdString()));
    const QString basePath = InDir(base.toStdString());
    QVERIFY(QFileInfo::exists(basePath + ".dbf"));
    // The whole folder is compared, so a log, a memo file or a second data file would fail the
    // test.
    QCOMPARE(QDir(QString::fromStdString(f_.Dir->Dir().string())).entryList(QDir::Files),
             QStringList{QFileInfo(basePath + ".dbf").fileName()});
    QVERIFY(!AlwaysCreateLog);
    QVERIFY(Dialog()->isHidden());
    QCOMPARE(main_->TableWindows().size(), 1);
    QCOMPARE(main_->TableWindows().first()->BasePath(), basePath);
    QCOMPARE(main_->TableWindows().first()->SG2->Cell(1, 1), QStringLiteral("NAME"));
  }

  void CreatesFieldsAsDefined() {
    Add("name1", Char, 20);
    Add("имя", Number, 9, 3);
    Add("Sumя", Char, 5);
    // Sizes the type fixes, whatever SE1 showed before the type was chosen.
    for (auto [name, type] : {std::pair{"flag", Logical}, {"day", Date}, {"note", Memo}}) {
      // Back to Char first, so that choosing the type in Add() is a change and has to replace the
      // 77: the flag gets 1, the day 8, the note 10.
      Dialog()->CB->setCurrentIndex(Char);
      Dialog()->SE1->setValue(77);
      Add(name, type);
    }
    Create(InDir("fields.dbf"));
    const QList<TFieldRead> fields = TableFields(f_.Path("fields"));
    // Latin letters are stored in capitals and Cyrillic ones as typed, so "Sumя" becomes "SUMя".
    // This comparison also proves that there are six fields, which keeps expected[i] below in
    // range.
    QCOMPARE(Names(fields), (QStringList{"NAME1", "имя", "SUMя", "FLAG", "DAY", "NOTE"}));
    const QList<std::tuple<char, int, int>> expected = {
        {'C', 20, 0}, {'N', 9, 3}, {'C', 5, 0}, {'L', 1, 0}, {'D', 8, 0}, {'M', 10, 0}};
    for (int i = 0; i < fields.size(); ++i) {
      QCOMPARE(fields[i].Type, std::get<0>(expected[i]));
      QCOMPARE(fields[i].Length, std::get<1>(expected[i]));
      QCOMPARE(fields[i].Decimals, std::get<2>(expected[i]));
    }
    const std::string data = ReadFileBytes(f_.Path("fields.dbf"));
    // 0x03 for a text table plus 0x80 for its memo field.
    QCOMPARE(static_cast<uint8_t>(data[0]), uint8_t{0x83});
    // The record size at offset 10: the deletion mark and the six widths, 54 in all.
    QCOMPARE(Word16At(data, 10), uint16_t{1 + 20 + 9 + 5 + 1 + 8 + 10});
    // A new memo file is its header block alone.
    QCOMPARE(ReadFileBytes(f_.Path("fields.dbt")).size(), std::size_t{512});
  }

  void SelectingRowShowsItsOwnValues() {
    TForm8* d = Dialog();
    Add("A", Char, 20);
    Add("B", Number, 8, 3);
    // Selecting a row switches the form to editing and loads that row into the inputs, the type
    // before the sizes it would preset.
    d->SG->SetRow(2);
    QVERIFY(d->EditMode());
    QCOMPARE(d->E->text(), QStringLiteral("B"));
    QCOMPARE(d->CB->currentText(), QStringLiteral("(N) Number"));
    QCOMPARE(d->SE1->value(), 8);
    QCOMPARE(d->SE2->value(), 3);
    QVERIFY(d->SE2->isVisibleTo(d));
    d->SG->SetRow(1);
    QCOMPARE(d->E->text(), QStringLiteral("A"));
    QCOMPARE(d->SE1->value(), 20);
    QVERIFY(!d->SE2->isVisibleTo(d));
    d->E->setText("C");
    d->CB->setCurrentIndex(Date);
    // Writes the inputs into the selected row 1. The date type brings its size 8 in place of the
    // former 20, and row 2 stays as it was.
    d->Button4->click();
    QCOMPARE(d->FieldCount(), 2);
    QCOMPARE(d->SG->Cell(1, 1), QStringLiteral("C"));
    QCOMPARE(d->SG->Cell(2, 1), QStringLiteral("(D) Data"));
    QCOMPARE(d->SG->Cell(3, 1), QStringLiteral("8"));
    QCOMPARE(d->SG->Cell(1, 2), QStringLiteral("B"));
  }

  // Enter acts once per press in every input: Add while no row was selected, Change
  // once one was.
  void EnterAddsThenChangesOncePerPress_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("name") << "E";
    QTest::newRow("type") << "CB";
    QTest::newRow("size") << "SE1";
    QTest::newRow("decimals") << "SE2";
  }
  void EnterAddsThenChangesOncePerPress() {
    QFETCH(QString, input);
    TForm8* d = Dialog();
    auto* control = d->findChild<QWidget*>(input);
    QVERIFY(control);
    d->E->setText("F");
    d->CB->setCurrentIndex(Number);
    // Three presses must give three rows; a key handled by both the input and the dialog would
    // give more. The repeated name "F" is accepted.
    for (int i = 0; i < 3; ++i) QTest::keyClick(control, Qt::Key_Return);
    QCOMPARE(d->FieldCount(), 3);
    QCOMPARE(d->SG->Cell(3, 3), QStringLiteral("12"));
    d->SG->SetRow(2);
    d->E->setText("G");
    // From here a row is selected, so both presses change row 2 and the count stays 3. The
    // keypad's Enter is a key code of its own and is tried as well.
    QTest::keyClick(control, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(control, Qt::Key_Return);
    QCOMPARE(d->FieldCount(), 3);
    QCOMPARE(GridNames(*d), (QStringList{"F", "G", "F"}));
    // Enter must not reach a default button that closes the dialog.
    QVERIFY(d->isVisible());
  }

  void DeletingRangeKeepsOtherRowsInOrder() {
    TForm8* d = Dialog();
    for (const char* name : {"F1", "F2", "F3", "F4", "F5"}) Add(name);
    // Left, top, right, bottom: columns 1 to 4 of rows 2 and 3, which are F2 and F3.
    d->SG->SetSelection({1, 2, 4, 3});
    d->Button5->click();
    QCOMPARE(d->FieldCount(), 3);
    QCOMPARE(d->SG->RowCount(), 4);
    QCOMPARE(GridNames(*d), (QStringList{"F1", "F4", "F5"}));
    // The file is checked too, since the grid and the field list behind it have to lose the same
    // rows.
    Create(InDir("kept"));
    QCOMPARE(Names(TableFields(f_.Path("kept"))), (QStringList{"F1", "F4", "F5"}));
  }

  void DeletingEveryFieldLeavesOneEmptyRowAndButtonsOff() {
    TForm8* d = Dialog();
    for (const char* name : {"F1", "F2", "F3"}) Add(name, Number);
    d->SG->SetRow(3);
    QVERIFY(d->EditMode());
    // The selection covers all three field rows, so the grid has to keep one blank row below the
    // headings instead of shrinking to the headings alone.
    d->SG->SetSelection({1, 1, 4, 3});
    d->Button5->click();
    QCOMPARE(d->FieldCount(), 0);
    QCOMPARE(d->SG->RowCount(), 2);
    for (int c = 0; c < 5; ++c) QCOMPARE(d->SG->Cell(c, 1), QString());
    // Changing, deleting and creating each need a field, so their buttons go off with the last
    // one.
    for (QPushButton* b : {d->Button4, d->Button5, d->Button1}) QVERIFY(!b->isEnabled());
    // With no field row left Enter adds, it does not change the empty row.
    d->E->setText("NEW");
    QTest::keyClick(d->E, Qt::Key_Return);
    QCOMPARE(d->FieldCount(), 1);
    QCOMPARE(GridNames(*d), QStringList{"NEW"});
    QVERIFY(d->Button1->isEnabled());
  }

  void FullListRefusesMoreFields() {
    TForm8* d = Dialog();
    // 255 is the most that the engine's field count, a uint8_t, can hold. The names run from F0 to
    // F254.
    for (int i = 0; i < 255; ++i) Add(QStringLiteral("F%1").arg(i));
    QCOMPARE(d->FieldCount(), 255);
    QVERIFY(!d->Button3->isEnabled());
    // A typed name normally enables Button3; with a full list it must not.
    d->E->setText("MORE");
    QVERIFY(!d->Button3->isEnabled());
    // Enter does not go through the button, so the limit has to hold on this path as well.
    QTest::keyClick(d->E, Qt::Key_Return);
    QCOMPARE(d->FieldCount(), 255);
    QCOMPARE(d->SG->RowCount(), 256);
    Create(InDir("full"));
    const QList<TFieldRead> fields = TableFields(f_.Path("full"));
    QCOMPARE(fields.size(), 255);
    QCOMPARE(fields.last().Name, QStringLiteral("F254"));
    // Removes the last row alone; one free place is enough to allow adding again.
    d->SG->SetSelection({1, 255, 4, 255});
    d->Button5->click();
    QCOMPARE(d->FieldCount(), 254);
    QVERIFY(d->Button3->isEnabled());
  }

  void DraggedRowMovesItsFieldInTheTable() {
    TForm8* d = Dialog();
    Add("A", Char, 3);
    Add("B", Number, 5, 1);
    Add("C", Logical);
    // The user drags the first row below the third.
    d->SG->verticalHeader()->moveSection(0, 2);
    QCOMPARE(GridNames(*d), (QStringList{"B", "C", "A"}));
    // After the drag the grid numbers its rows anew in the order shown, so that row numbers and
    // fields agree again. The selection follows the moved field to row 3.
    for (int r = 1; r <= 3; ++r) QCOMPARE(d->SG->LogicalRow(r), r);
    QCOMPARE(d->SG->Row(), 3);
    QCOMPARE(d->E->text(), QStringLiteral("A"));
    Create(InDir("moved"));
    const std::string data = ReadFileBytes(f_.Path("moved.dbf"));
    // Descriptors start at byte 32 and are 32 bytes apart. The explicit length 2 keeps the zero
    // byte in the expected string, which proves that the name ends after one letter.
    QCOMPARE(data.substr(32, 2), std::string("B\0", 2));
    QCOMPARE(data.substr(64, 2), std::string("C\0", 2));
    QCOMPARE(data.substr(96, 2), std::string("A\0", 2));
    TDBF_Data table(f_.Path("moved"), "r", 0, true, true);
    QVERIFY(table.IsOpen());
    TDBF_Fields list;
    table.GetFieldList(list);
    // Offsets count from the deletion mark at 0: B takes bytes 1 to 5, C byte 6 and A bytes 7 to
    // 9, which gives a record size of 10.
    QCOMPARE(list.Count, uint8_t{3});
    QCOMPARE(list.Items[0].Offset, uint16_t{1});   // B N(5,1)
    QCOMPARE(list.Items[1].Offset, uint16_t{6});   // C L(1)
    QCOMPARE(list.Items[2].Offset, uint16_t{7});   // A C(3)
    QCOMPARE(table.RecordSize(), uint16_t{10});
  }

  void ReopenedDialogShowsSameRows() {
    TForm8* d = Dialog();
    Add("A", Char, 3);
    Add("B", Date);
    Create(InDir("again"));
    QVERIFY(d->isHidden());
    // Creating hid the dialog without clearing it, so showing it again must bring back the rows
    // and a usable create button.
    main_->N2Click();
    QVERIFY(d->isVisible());
    QCOMPARE(d->FieldCount(), 2);
    QCOMPARE(GridNames(*d), (QStringList{"A", "B"}));
    QCOMPARE(d->SG->Cell(2, 2), QStringLiteral("(D) Data"));
    QVERIFY(d->Button1->isEnabled());
  }

  void CancelledSaveCreatesNothingAndHides() {
    Add("A");
    // An empty answer stands for a cancelled save dialog. The dialog hides as after success, but
    // no file or window appears and the field stays in the list.
    Create(QString());
    QVERIFY(Dialog()->isHidden());
    QVERIFY(std::filesystem::is_empty(f_.Dir->Dir()));
    QVERIFY(main_->TableWindows().isEmpty());
    QCOMPARE(Dialog()->FieldCount(), 1);
  }

  void ExistingTableIsReplacedOnlyAfterYes_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes replaces") << true;
    QTest::newRow("no keeps") << false;
  }
  void ExistingTableIsReplacedOnlyAfterYes() {
    QFETCH(bool, yes);
    const std::vector<TFieldSpec> old = {{"OLD", 'C', 4, 0}};
    // A valid table with one record, so that a replacement shows both in the field names and in
    // the record count.
    const std::string image = TableImage(0x03, old, {RecordImage(old, false, {"keep"})});
    WriteFileBytes(f_.Path("t.dbf"), image);
    Add("NEW", Char, 6);
    // The answer is queued before Create(), because the click does not return until the question
    // has been answered.
    f_.Modal->Expect(f_.Modal->Press(yes ? QMessageBox::Yes : QMessageBox::No));
    // The capital extension is dropped from the chosen name, so the question is about the existing
    // t.dbf.
    Create(InDir("t.DBF"));
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{"Файл уже существует. Заменить?"});
    if (yes) {
      QCOMPARE(Names(TableFields(f_.Path("t"))), QStringList{"NEW"});
      QCOMPARE(RecordCountOf(ReadFileBytes(f_.Path("t.dbf"))), 0u);
      QVERIFY(Dialog()->isHidden());
      QCOMPARE(main_->TableWindows().size(), 1);
    } else {
      // After "no" the old file must be the same byte for byte, and the dialog stays open so that
      // another name can be chosen.
      QCOMPARE(ReadFileBytes(f_.Path("t.dbf")), image);
      QVERIFY(Dialog()->isVisible());
      QVERIFY(main_->TableWindows().isEmpty());
    }
  }

  void MemoFileOfAnotherTableIsReplacedOnlyAfterYes() {
    // A memo file without a data file. The new table has a memo field and would overwrite it, so
    // the question has to come although m.dbf does not exist.
    WriteFileBytes(f_.Path("m.dbt"), std::string(1024, 'x'));
    Add("TEXT", Memo);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    Create(InDir("m"));
    QCOMPARE(f_.Modal->Messages, QStringList{"Файл уже существует. Заменить?"});
    QCOMPARE(ReadFileBytes(f_.Path("m.dbt")), std::string(1024, 'x'));
    QVERIFY(!QFileInfo::exists(InDir("m.dbf")));
  }

  // The engine opens a file whose name differs only in letter case, so the question
  // must come for it as well, for the data file and for the memo file.
  void FileOfAnotherLetterCaseIsReplacedOnlyAfterYes_data() {
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("type");
    QTest::newRow("data.dbf beside DATA.DBF") << "DATA.DBF" << "data.dbf" << int(Char);
    QTest::newRow("DATA.DBF itself") << "DATA.DBF" << "DATA.DBF" << int(Char);
    QTest::newRow("DATA.DBF beside data.dbf") << "data.dbf" << "DATA.DBF" << int(Char);
    QTest::newRow("memo file DATA.DBT") << "DATA.DBT" << "data" << int(Memo);
  }
  void FileOfAnotherLetterCaseIsReplacedOnlyAfterYes() {
    QFETCH(QString, existing);
    QFETCH(QString, chosen);
    QFETCH(int, type);
    const std::string path = f_.Path(existing.toStdString());
    // Not a valid table: the question depends on the file being there, not on what it holds.
    const std::string image(700, 'x');
    WriteFileBytes(path, image);
    Add("NEW", static_cast<TTypeIndex>(type));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    Create(InDir(chosen.toStdString()));
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{"Файл уже существует. Заменить?"});
    QCOMPARE(ReadFileBytes(path), image);
    // Still one file in the folder, so no second one was made under the chosen spelling.
    QCOMPARE(static_cast<int>(std::distance(std::filesystem::directory_iterator(f_.Dir->Dir()),
                                            std::filesystem::directory_iterator())),
             1);
    QVERIFY(Dialog()->isVisible());
  }

  void EngineErrorIsShownAndDialogStays() {
    Add("A");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    // The folders do not exist, so creating the file fails. The message has to name the path, and
    // the dialog stays with its field for another try.
    Create(InDir("missing/folder/t"));
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 1);
    QVERIFY(f_.Modal->Messages.first().contains("missing/folder/t"));
    QVERIFY(Dialog()->isVisible());
    QVERIFY(main_->TableWindows().isEmpty());
  }
};

// Supplies main() with a QApplication, which the widgets need before init() makes the first of
// them.
QTEST_MAIN(TCreateTableTest)
#include "tst_createtable.moc"
