// The create-table dialog: field rows added, changed, deleted and reordered in the
// grid, the type presets, the base path taken from the chosen name, the table files
// written and opened, and the question before an existing table is replaced.
#include "ui/dialogs/CreateTableDialog.h"

#include "engine/DBF_File.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/FocusReturn.h"
#include "ui/MainWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// Positions in the dialog's type list, passed to setCurrentIndex as they are, so the order here
// must stay that of the list.
enum TTypeIndex { Char, Number, Logical, Date, Memo, Float };

// Length and decimals are widened to int, so that tests can compare them with plain numbers.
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

QStringList GridNames(const TCreateTableDialog& form) {
  QStringList names;
  // Row 0 of the grid is its header, so fields start at row 1. The empty row that stands there
  // while no field exists is left out, because FieldCount() is 0 then.
  for (int r = 1; r <= form.FieldCount(); ++r) names << form.FieldsGrid()->Cell(1, r);
  return names;
}

}  // namespace

// Each test, and each data row of a test, gets its own main window with the create dialog open.
// The tests drive the dialog through its real inputs and buttons, then check the grid, the files
// in the fixture's folder and the windows opened.
class TCreateTableTest : public QObject {
  Q_OBJECT

private:
  // Asked for anew on each use, because init() builds another main window for every run.
  TCreateTableDialog* Dialog() { return main_->CreateTableDialog(); }

  // Fills the inputs and presses "Добавить".
  void Add(const QString& name, TTypeIndex type = Char, int size = -1, int decimals = -1) {
    TCreateTableDialog* d = Dialog();
    d->NameEdit()->setText(name);
    // The type goes first: choosing one presets size and decimals, for example 12 and 2 for
    // Number, and would overwrite values set earlier. A size or decimals of -1 leaves what the
    // inputs hold.
    d->TypeList()->setCurrentIndex(type);
    if (size >= 0) d->SizeEdit()->setValue(size);
    if (decimals >= 0) d->DecimalsEdit()->setValue(decimals);
    d->AddButton()->click();
  }

  // Presses "Создать" with name as the save dialog's answer (empty: cancelled).
  void Create(const QString& name) {
    // Must be set before the click, which asks the save dialog while it runs. For the same reason
    // the answers to message boxes have to be queued with Expect before Create is called.
    chosen_ = name;
    Dialog()->CreateButton()->click();
  }

  QString InDir(const std::string& name) const { return QString::fromStdString(f_.Path(name)); }

  TTableWindowFixture f_;
  std::unique_ptr<TMainWindow> main_;
  QString chosen_;

private slots:
  void init() {
    f_.Init();
    main_ = std::make_unique<TMainWindow>(QStringList());
    main_->show();
    // Stands in for the file dialog. It reads chosen_ at the time of the call, so a test can give
    // another name for each press.
    Dialog()->SetSaveDialog([this](QWidget*) { return chosen_; });
    main_->CreateTable();
  }
  // The main window is destroyed before the fixture cleans up, so its windows are gone by then. A
  // list that is not empty fails the test that just ran.
  void cleanup() {
    main_->close();
    main_.reset();
    QCOMPARE(f_.Cleanup(), QStringList());
  }

  void StartsWithHeaderOneEmptyRowAndButtonsOff() {
    TCreateTableDialog* d = Dialog();
    QCOMPARE(d->windowTitle(), QStringLiteral("Создание БД"));
    QCOMPARE(d->minimumSize(), QSize(460, 200));
    QCOMPARE(d->FieldsGrid()->ColCount(), 5);
    // Two rows with no field: the header and the empty row that is kept below it.
    QCOMPARE(d->FieldsGrid()->RowCount(), 2);
    const QStringList header = {"Поля:", "Имя", "Тип", "Размер", "Доп."};
    for (int c = 0; c < 5; ++c) QCOMPARE(d->FieldsGrid()->Cell(c, 0), header[c]);
    QCOMPARE(d->FieldCount(), 0);
    QVERIFY(!d->EditMode());
    // No limit: a longer name is said, not cut while it is typed.
    QCOMPARE(d->NameEdit()->maxLength(), 32767);
    QCOMPARE(d->TypeList()->count(), 6);
    // Float is the last of six items, index 5, as in TTypeIndex.
    QCOMPARE(d->TypeList()->itemText(Float), QStringLiteral("(F) Float"));
    QCOMPARE(d->TypeList()->currentText(), QStringLiteral("(C) Char"));
    QCOMPARE(d->SizeEdit()->value(), 10);
    QCOMPARE(d->SizeEdit()->minimum(), 1);
    QCOMPARE(d->SizeEdit()->maximum(), 255);
    QCOMPARE(d->DecimalsEdit()->maximum(), 30);
    QVERIFY(d->DecimalsEdit()->isHidden());
    const QList<std::pair<QPushButton*, QString>> buttons = {{d->AddButton(), "Добавить"},
                                                             {d->ChangeButton(), "Изменить"},
                                                             {d->DeleteButton(), "Удалить"},
                                                             {d->CreateButton(), "Создать"},
                                                             {d->CloseButton(), "Закрыть"}};
    for (const auto& [button, caption] : buttons) {
      QCOMPARE(button->text(), caption);
      // Without a name and without fields only the close button can be pressed; the lines below
      // show that a typed name is enough to switch Add on.
      QCOMPARE(button->isEnabled(), button == d->CloseButton());
    }
    d->NameEdit()->setText("A");
    QVERIFY(d->AddButton()->isEnabled());
    d->NameEdit()->clear();
    QVERIFY(!d->AddButton()->isEnabled());
  }

  // The size and decimals each type sets when it is chosen, and whether the user can see these
  // inputs.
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
    TCreateTableDialog* d = Dialog();
    // 99 is no type's preset, so a size that was not written shows up. Memo needs this most: its
    // preset 10 is also the starting value and would match even if nothing happened.
    d->SizeEdit()->setValue(99);
    d->TypeList()->setCurrentIndex(type);
    QCOMPARE(d->SizeEdit()->isVisibleTo(d), sizeShown);
    // isVisibleTo asks whether the input would show within the dialog, whatever the state of the
    // dialog's own window.
    QCOMPARE(d->DecimalsEdit()->isVisibleTo(d), decimalsShown);
    QCOMPARE(d->SizeEdit()->value(), size);
    QCOMPARE(d->DecimalsEdit()->value(), decimals);
    // Back to character: 10 and 0, decimals hidden again.
    d->TypeList()->setCurrentIndex(Char);
    QVERIFY(d->SizeEdit()->isVisibleTo(d));
    QVERIFY(!d->DecimalsEdit()->isVisibleTo(d));
    QCOMPARE(d->SizeEdit()->value(), 10);
    QCOMPARE(d->DecimalsEdit()->value(), 0);
  }

  void InputsStayInPlaceWhenTheSizeRowHides() {
    TCreateTableDialog* d = Dialog();
    // Positions are final only after the window is on screen and laid out; measured earlier, they
    // could change for reasons other than the type.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const auto places = [d] {
      // Geometry is relative to the direct parent, so the two inputs are mapped to the dialog to
      // give places that can be compared even if they sit in nested containers.
      return QList<QRect>{d->FieldsGrid()->geometry(),
                          QRect(d->NameEdit()->mapTo(d, QPoint()), d->NameEdit()->size()),
                          QRect(d->TypeList()->mapTo(d, QPoint()), d->TypeList()->size())};
    };
    const QList<QRect> shown = places();
    // The dialog starts on Char, so Logical is the first real change. The list goes through types
    // that hide the size row and then back to ones that show it.
    for (TTypeIndex type : {Logical, Date, Memo, Number, Char}) {
      d->TypeList()->setCurrentIndex(type);
      // A layout reacts to hidden widgets through posted events; without this the old places would
      // be compared with themselves.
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
    QTest::newRow("other extension kept") << "t4.txt" << "t4.txt";
    QTest::newRow("no extension") << "t5" << "t5";
  }
  void BasePathDropsDbfExtensionOfAnyCase() {
    QFETCH(QString, chosen);
    QFETCH(QString, base);
    // Switched on so that the test can tell that creating a table from the dialog switches it off:
    // the folder must hold no log file, and the flag must be false afterwards.
    AlwaysCreateLog = true;
    Add("NAME", Char, 20);
    Create(InDir(chosen.toStdString()));
    const QString basePath = InDir(base.toStdString());
    QVERIFY(QFileInfo::exists(basePath + ".dbf"));
    // Compares the whole folder, so an extra log or memo file fails too. The extension written is
    // in lower case: "t1.DBF" gives t1.dbf, while "t4.txt" gives t4.txt.dbf.
    QCOMPARE(QDir(QString::fromStdString(f_.Dir->Dir().string())).entryList(QDir::Files),
             QStringList{QFileInfo(basePath + ".dbf").fileName()});
    QVERIFY(!AlwaysCreateLog);
    QVERIFY(Dialog()->isHidden());
    QCOMPARE(main_->TableWindows().size(), 1);
    QCOMPARE(main_->TableWindows().first()->BasePath(), basePath);
    QCOMPARE(main_->TableWindows().first()->FieldsGrid()->Cell(1, 1), QStringLiteral("NAME"));
  }

  void CreatesFieldsAsDefined() {
    // Typed in lower and mixed case on purpose: the names read back from the file below are in
    // capitals.
    Add("name1", Char, 20);
    Add("amount", Number, 9, 3);
    Add("Sum_2", Char, 5);
    // Sizes the type fixes, whatever SE1 showed before the type was chosen.
    for (auto [name, type] : {std::pair{"flag", Logical}, {"day", Date}, {"note", Memo}}) {
      // Going back to Char shows the size input again and lets 77 be set; the type chosen in Add
      // must then replace it by its own size.
      Dialog()->TypeList()->setCurrentIndex(Char);
      Dialog()->SizeEdit()->setValue(77);
      Add(name, type);
    }
    Create(InDir("fields.dbf"));
    const QList<TFieldRead> fields = TableFields(f_.Path("fields"));
    // Also guards the loop below: a differing number of fields ends the test here, before expected
    // is indexed.
    QCOMPARE(Names(fields), (QStringList{"NAME1", "AMOUNT", "SUM_2", "FLAG", "DAY", "NOTE"}));
    const QList<std::tuple<char, int, int>> expected = {
        {'C', 20, 0}, {'N', 9, 3}, {'C', 5, 0}, {'L', 1, 0}, {'D', 8, 0}, {'M', 10, 0}};
    for (int i = 0; i < fields.size(); ++i) {
      QCOMPARE(fields[i].Type, std::get<0>(expected[i]));
      QCOMPARE(fields[i].Length, std::get<1>(expected[i]));
      QCOMPARE(fields[i].Decimals, std::get<2>(expected[i]));
    }
    const std::string data = ReadFileBytes(f_.Path("fields.dbf"));
    // Version 0x03 with 0x80 added, because the table has a memo field.
    QCOMPARE(static_cast<uint8_t>(data[0]), uint8_t{0x83});
    // The record size in the header: one byte for the deletion mark and the six field widths, 54
    // in all.
    QCOMPARE(Word16At(data, 10), uint16_t{1 + 20 + 9 + 5 + 1 + 8 + 10});
    // A new memo file is just its header block of 512 bytes.
    QCOMPARE(ReadFileBytes(f_.Path("fields.dbt")).size(), std::size_t{512});
  }

  // A name no other program would read, or read as the one typed, is refused when
  // it is added, with the reason; the rows stay as they were.
  void NamesAreCheckedAsTheyAreAdded_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("longer than 10") << "VERYLONGFIELD"
        << "Имя поля «VERYLONGFIELD» длиннее 10 символов (в нём 13): сократите его.";
    // "NAME" is already in the grid when this is added, so names are compared without regard to
    // case.
    QTest::newRow("the same in another case") << "name"
        << "Поле «name» уже есть в таблице: имена полей не повторяются.";
    QTest::newRow("Cyrillic") << "имя"
        << "Имя поля «имя» не годится: в имени поля допустимы только латинские буквы, цифры и "
           "знак «_», другие программы не читают иных имён.";
  }

  void NamesAreCheckedAsTheyAreAdded() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    TCreateTableDialog* d = Dialog();
    Add("NAME");
    // Where the user types the name; the focus comes back there after the box.
    GiveFocus(d->NameEdit());
    // Queued before the click, because the message box runs inside it and Add would not return
    // without an answer.
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    Add(name);
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{message});
    QCOMPARE(GridNames(*d), QStringList{"NAME"});
    // Typed whole into the input: nothing was cut from it.
    QCOMPARE(d->NameEdit()->text(), name);
  }

  // The grid takes the focus when the mouse leaves the name input for the buttons:
  // what was typed there stays.
  void TheTypedNameStaysWhenTheGridTakesTheFocus() {
    TCreateTableDialog* d = Dialog();
    Add("A");
    GiveFocus(d->NameEdit());
    d->NameEdit()->setText("B");
    // No mouse moves in the test, so the event is sent by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(d->NameEdit(), &leave);
    // Waits for the focus to move instead of checking once, so the move may also come through the
    // event loop.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->FieldsGrid()));
    QCOMPARE(d->NameEdit()->text(), QString("B"));
    d->AddButton()->click();
    QCOMPARE(GridNames(*d), (QStringList{"A", "B"}));
  }

  void ChangeRefusesTheNameOfAnotherRowButKeepsItsOwn() {
    TCreateTableDialog* d = Dialog();
    Add("A");
    Add("B");
    // Selecting a row loads it into the inputs, and Change then applies to that row.
    d->FieldsGrid()->SetRow(2);
    // Differs from row 1 only in case, so it is refused for row 2. The "b" tried later matches
    // only the selected row itself and is accepted.
    d->NameEdit()->setText("a");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    d->ChangeButton()->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(GridNames(*d), (QStringList{"A", "B"}));
    d->NameEdit()->setText("b");
    d->ChangeButton()->click();
    // The grid keeps the name as it was typed; capitals are seen only in the written file.
    QCOMPARE(GridNames(*d), (QStringList{"A", "b"}));
  }

  void FloatFieldIsCreatedWithItsDecimals() {
    Add("RATE", Float);
    QCOMPARE(Dialog()->FieldsGrid()->Cell(2, 1), QStringLiteral("(F) Float"));
    QVERIFY(Dialog()->DecimalsEdit()->isVisible());
    // The field was added with the presets; selecting its row makes the new size and decimals a
    // change of this field, not a second one.
    Dialog()->FieldsGrid()->SetRow(1);
    Dialog()->SizeEdit()->setValue(12);
    Dialog()->DecimalsEdit()->setValue(3);
    Dialog()->ChangeButton()->click();
    Create(InDir("rates"));
    const QList<TFieldRead> fields = TableFields(f_.Path("rates"));
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields[0].Type, 'F');
    QCOMPARE(fields[0].Length, 12);
    QCOMPARE(fields[0].Decimals, 3);
  }

  // Replacing a memo table by one without memo fields takes its memo file away, and
  // the question says so; Enter answers No.
  void ReplacingAMemoTableByOneWithoutMemoRemovesItsMemoFileAfterYes_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes removes it") << true;
    QTest::newRow("no keeps both") << false;
  }

  void ReplacingAMemoTableByOneWithoutMemoRemovesItsMemoFileAfterYes() {
    QFETCH(bool, yes);
    const std::vector<TFieldSpec> old = {{"NOTE", 'M', 10, 0}};
    // The old table is marked as having a memo file, and its record refers to block 1: the number
    // stands at the right end of ten characters. The 1024 bytes written below are the header block
    // and that one block.
    const std::string image = TableImage(0x83, old, {RecordImage(old, false, {"         1"})});
    WriteFileBytes(f_.Path("memo.dbf"), image);
    WriteFileBytes(f_.Path("memo.dbt"), std::string(1024, 'x'));
    Add("NAME", Char, 6);
    f_.Modal->Expect(f_.Modal->Press(yes ? QMessageBox::Yes : QMessageBox::No));
    Create(InDir("memo.dbf"));
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->DefaultButtons, QList<QMessageBox::StandardButton>{QMessageBox::No});
    QCOMPARE(f_.Modal->Messages,
             QStringList{"Файл уже существует. Заменить?\n\nМемо-файл memo.dbt прежней таблицы "
                         "будет удален: в новой таблице нет мемо-полей."});
    // The memo file goes only with the answer Yes. After No the data file must also be the same
    // byte for byte.
    QCOMPARE(QFileInfo::exists(InDir("memo.dbt")), !yes);
    if (yes)
      QCOMPARE(Names(TableFields(f_.Path("memo"))), QStringList{"NAME"});
    else
      QCOMPARE(ReadFileBytes(f_.Path("memo.dbf")), image);
  }

  void SelectingRowShowsItsOwnValues() {
    TCreateTableDialog* d = Dialog();
    Add("A", Char, 20);
    Add("B", Number, 8, 3);
    // The two rows differ in type, size and decimals, so a value left over from the other row
    // would be noticed.
    d->FieldsGrid()->SetRow(2);
    QVERIFY(d->EditMode());
    QCOMPARE(d->NameEdit()->text(), QStringLiteral("B"));
    QCOMPARE(d->TypeList()->currentText(), QStringLiteral("(N) Number"));
    QCOMPARE(d->SizeEdit()->value(), 8);
    QCOMPARE(d->DecimalsEdit()->value(), 3);
    QVERIFY(d->DecimalsEdit()->isVisibleTo(d));
    d->FieldsGrid()->SetRow(1);
    QCOMPARE(d->NameEdit()->text(), QStringLiteral("A"));
    QCOMPARE(d->SizeEdit()->value(), 20);
    // The decimals input has to hide again when the selection goes from the Number row back to the
    // Char row.
    QVERIFY(!d->DecimalsEdit()->isVisibleTo(d));
    d->NameEdit()->setText("C");
    d->TypeList()->setCurrentIndex(Date);
    d->ChangeButton()->click();
    QCOMPARE(d->FieldCount(), 2);
    QCOMPARE(d->FieldsGrid()->Cell(1, 1), QStringLiteral("C"));
    QCOMPARE(d->FieldsGrid()->Cell(2, 1), QStringLiteral("(D) Data"));
    // The size comes from the Date preset, not from the 20 the row had before; row 2 below it must
    // be untouched.
    QCOMPARE(d->FieldsGrid()->Cell(3, 1), QStringLiteral("8"));
    QCOMPARE(d->FieldsGrid()->Cell(1, 2), QStringLiteral("B"));
  }

  // Enter acts once per press in every input: Add while no row was selected, Change
  // once one was.
  void EnterAddsThenChangesOncePerPress_data() {
    QTest::addColumn<QString>("input");
    // These are object names, by which findChild looks up the input that gets the key.
    QTest::newRow("name") << "E";
    QTest::newRow("type") << "CB";
    QTest::newRow("size") << "SE1";
    QTest::newRow("decimals") << "SE2";
  }
  void EnterAddsThenChangesOncePerPress() {
    QFETCH(QString, input);
    TCreateTableDialog* d = Dialog();
    auto* control = d->findChild<QWidget*>(input);
    // Stops the test when no input has that name, before a key is sent to a null widget.
    QVERIFY(control);
    // Number shows both size and decimals, so each of the four inputs is visible when it gets the
    // key.
    d->TypeList()->setCurrentIndex(Number);
    // A name once each: a field name is never taken twice.
    for (int i = 0; i < 3; ++i) {
      d->NameEdit()->setText(QStringLiteral("F%1").arg(i));
      QTest::keyClick(control, Qt::Key_Return);
    }
    // Three presses, three rows: a press handled twice would try to add the same name again and
    // bring up the refusal box.
    QCOMPARE(d->FieldCount(), 3);
    QCOMPARE(d->FieldsGrid()->Cell(3, 3), QStringLiteral("12"));
    d->FieldsGrid()->SetRow(2);
    d->NameEdit()->setText("G");
    // The keypad key and the main key are tried one after the other. Both change row 2 to "G", the
    // second time to the name it already has, and no row is added.
    QTest::keyClick(control, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(control, Qt::Key_Return);
    QCOMPARE(d->FieldCount(), 3);
    QCOMPARE(GridNames(*d), (QStringList{"F0", "G", "F2"}));
    // Enter must not reach the dialog as an order to close.
    QVERIFY(d->isVisible());
  }

  void DeletingRangeKeepsOtherRowsInOrder() {
    TCreateTableDialog* d = Dialog();
    for (const char* name : {"F1", "F2", "F3", "F4", "F5"}) Add(name);
    // Left, top, right, bottom: columns 1 to 4 of rows 2 and 3, so F2 and F3 go.
    d->FieldsGrid()->SetSelection({1, 2, 4, 3});
    d->DeleteButton()->click();
    QCOMPARE(d->FieldCount(), 3);
    QCOMPARE(d->FieldsGrid()->RowCount(), 4);
    QCOMPARE(GridNames(*d), (QStringList{"F1", "F4", "F5"}));
    Create(InDir("kept"));
    QCOMPARE(Names(TableFields(f_.Path("kept"))), (QStringList{"F1", "F4", "F5"}));
  }

  void DeletingEveryFieldLeavesOneEmptyRowAndButtonsOff() {
    TCreateTableDialog* d = Dialog();
    for (const char* name : {"F1", "F2", "F3"}) Add(name, Number);
    // Puts the dialog into edit mode, which has to end when the last field is deleted; otherwise
    // the Enter below would try to change a row that holds no field.
    d->FieldsGrid()->SetRow(3);
    QVERIFY(d->EditMode());
    d->FieldsGrid()->SetSelection({1, 1, 4, 3});
    d->DeleteButton()->click();
    QCOMPARE(d->FieldCount(), 0);
    // The grid does not shrink to its header alone: one row stays and is cleared.
    QCOMPARE(d->FieldsGrid()->RowCount(), 2);
    for (int c = 0; c < 5; ++c) QCOMPARE(d->FieldsGrid()->Cell(c, 1), QString());
    for (QPushButton* b : {d->ChangeButton(), d->DeleteButton(), d->CreateButton()})
      QVERIFY(!b->isEnabled());
    // With no field row left Enter adds, it does not change the empty row.
    d->NameEdit()->setText("NEW");
    QTest::keyClick(d->NameEdit(), Qt::Key_Return);
    QCOMPARE(d->FieldCount(), 1);
    QCOMPARE(GridNames(*d), QStringList{"NEW"});
    QVERIFY(d->CreateButton()->isEnabled());
  }

  void FullListRefusesMoreFields() {
    TCreateTableDialog* d = Dialog();
    // Names F0 to F254, all different, since a repeated one would be refused.
    for (int i = 0; i < 255; ++i) Add(QStringLiteral("F%1").arg(i));
    QCOMPARE(d->FieldCount(), 255);
    QVERIFY(!d->AddButton()->isEnabled());
    d->NameEdit()->setText("MORE");
    QVERIFY(!d->AddButton()->isEnabled());
    // Enter does not go through the mouse click on the disabled button, so the limit has to hold
    // on this way too.
    QTest::keyClick(d->NameEdit(), Qt::Key_Return);
    QCOMPARE(d->FieldCount(), 255);
    // 255 fields and the header row.
    QCOMPARE(d->FieldsGrid()->RowCount(), 256);
    Create(InDir("full"));
    const QList<TFieldRead> fields = TableFields(f_.Path("full"));
    QCOMPARE(fields.size(), 255);
    QCOMPARE(fields.last().Name, QStringLiteral("F254"));
    // The dialog keeps its rows after the table is created; taking out the last one makes room,
    // and Add is available again.
    d->FieldsGrid()->SetSelection({1, 255, 4, 255});
    d->DeleteButton()->click();
    QCOMPARE(d->FieldCount(), 254);
    QVERIFY(d->AddButton()->isEnabled());
  }

  void DraggedRowMovesItsFieldInTheTable() {
    TCreateTableDialog* d = Dialog();
    Add("A", Char, 3);
    Add("B", Number, 5, 1);
    Add("C", Logical);
    // The user drags the first row below the third.
    d->FieldsGrid()->verticalHeader()->moveSection(0, 2);
    QCOMPARE(GridNames(*d), (QStringList{"B", "C", "A"}));
    // The drag must not leave the header in a moved order: the contents change places, and each
    // row's logical number equals its place again.
    for (int r = 1; r <= 3; ++r) QCOMPARE(d->FieldsGrid()->LogicalRow(r), r);
    // The selection goes along with the dragged field, and the inputs still show "A".
    QCOMPARE(d->FieldsGrid()->Row(), 3);
    QCOMPARE(d->NameEdit()->text(), QStringLiteral("A"));
    Create(InDir("moved"));
    const std::string data = ReadFileBytes(f_.Path("moved.dbf"));
    // Field descriptors are 32 bytes each and start at offset 32. Comparing the name with its
    // closing zero rules out a longer name; the explicit length 2 keeps that zero in the string.
    QCOMPARE(data.substr(32, 2), std::string("B\0", 2));
    QCOMPARE(data.substr(64, 2), std::string("C\0", 2));
    QCOMPARE(data.substr(96, 2), std::string("A\0", 2));
    TDBF_Data table(f_.Path("moved"), "r", 0, true, true);
    QVERIFY(table.IsOpen());
    TDBF_Fields list;
    table.GetFieldList(list);
    QCOMPARE(list.Count, uint8_t{3});
    QCOMPARE(list.Items[0].Offset, uint16_t{1});   // B N(5,1)
    QCOMPARE(list.Items[1].Offset, uint16_t{6});   // C L(1)
    QCOMPARE(list.Items[2].Offset, uint16_t{7});   // A C(3)
    // Deletion mark 1, then 5, 1 and 3 bytes for B, C and A. The offsets above follow from the
    // same sum: 1, 1 + 5 = 6, 6 + 1 = 7.
    QCOMPARE(table.RecordSize(), uint16_t{10});
  }

  void ReopenedDialogShowsSameRows() {
    TCreateTableDialog* d = Dialog();
    Add("A", Char, 3);
    Add("B", Date);
    // Creating the table hides the dialog; the next call shows it again with the rows still in
    // place.
    Create(InDir("again"));
    QVERIFY(d->isHidden());
    main_->CreateTable();
    QVERIFY(d->isVisible());
    QCOMPARE(d->FieldCount(), 2);
    QCOMPARE(GridNames(*d), (QStringList{"A", "B"}));
    QCOMPARE(d->FieldsGrid()->Cell(2, 2), QStringLiteral("(D) Data"));
    QVERIFY(d->CreateButton()->isEnabled());
  }

  void CancelledSaveCreatesNothingAndHides() {
    Add("A");
    // An empty name is how the save dialog reports that the user cancelled.
    Create(QString());
    QVERIFY(Dialog()->isHidden());
    QVERIFY(std::filesystem::is_empty(f_.Dir->Dir()));
    QVERIFY(main_->TableWindows().isEmpty());
    // The defined field is kept, so the user can open the dialog again and go on.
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
    const std::string image = TableImage(0x03, old, {RecordImage(old, false, {"keep"})});
    WriteFileBytes(f_.Path("t.dbf"), image);
    Add("NEW", Char, 6);
    f_.Modal->Expect(f_.Modal->Press(yes ? QMessageBox::Yes : QMessageBox::No));
    // The extension is dropped whatever its case, so this name means the existing t.dbf.
    Create(InDir("t.DBF"));
    QVERIFY(f_.Modal->AllAnswered());
    // Only the plain question: no memo file lies beside the old table, so nothing is said about
    // removing one.
    QCOMPARE(f_.Modal->Messages, QStringList{"Файл уже существует. Заменить?"});
    if (yes) {
      QCOMPARE(Names(TableFields(f_.Path("t"))), QStringList{"NEW"});
      // The new table is empty; the old record "keep" is not carried over.
      QCOMPARE(RecordCountOf(ReadFileBytes(f_.Path("t.dbf"))), 0u);
      QVERIFY(Dialog()->isHidden());
      QCOMPARE(main_->TableWindows().size(), 1);
    } else {
      QCOMPARE(ReadFileBytes(f_.Path("t.dbf")), image);
      // After No the dialog stays open, so another name can be chosen.
      QVERIFY(Dialog()->isVisible());
      QVERIFY(main_->TableWindows().isEmpty());
    }
  }

  void MemoFileOfAnotherTableIsReplacedOnlyAfterYes() {
    // There is no m.dbf, so only the memo file can bring up the question: a table with a memo
    // field would write over it.
    WriteFileBytes(f_.Path("m.dbt"), std::string(1024, 'x'));
    Add("TEXT", Memo);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    Create(InDir("m"));
    QCOMPARE(f_.Modal->Messages, QStringList{"Файл уже существует. Заменить?"});
    QCOMPARE(ReadFileBytes(f_.Path("m.dbt")), std::string(1024, 'x'));
    // The question comes before anything is written, so No leaves no data file without its memo
    // file.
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
    // Here the new table needs a memo field; with Char the existing memo file would not be in the
    // way of a new one.
    QTest::newRow("memo file DATA.DBT") << "DATA.DBT" << "data" << int(Memo);
  }
  void FileOfAnotherLetterCaseIsReplacedOnlyAfterYes() {
    QFETCH(QString, existing);
    QFETCH(QString, chosen);
    QFETCH(int, type);
    const std::string path = f_.Path(existing.toStdString());
    // The contents need not be a table, since they are only compared afterwards to see that the
    // file was left alone.
    const std::string image(700, 'x');
    WriteFileBytes(path, image);
    Add("NEW", static_cast<TTypeIndex>(type));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    Create(InDir(chosen.toStdString()));
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{"Файл уже существует. Заменить?"});
    QCOMPARE(ReadFileBytes(path), image);
    // One entry in the folder: No has not left a second file beside the old one under the name in
    // the other case.
    QCOMPARE(static_cast<int>(std::distance(std::filesystem::directory_iterator(f_.Dir->Dir()),
                                            std::filesystem::directory_iterator())),
             1);
    QVERIFY(Dialog()->isVisible());
  }

  // The save dialog is a modal window of its own here, as the real one is. After it
  // and the box that follows, the dialog's input has the keyboard focus again; after
  // a table is created, the new table window's grid has it.
  void TheFocusComesBackAfterTheSaveDialogAndTheBoxes_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("box");  // the button pressed in the box that follows, if any
    QTest::addColumn<bool>("created");
    QTest::newRow("question declined") << "t" << int(QMessageBox::No) << false;
    QTest::newRow("error box") << "missing/folder/t" << int(QMessageBox::Ok) << false;
    QTest::newRow("question agreed") << "t" << int(QMessageBox::Yes) << true;
    // No box follows for a name that is free, so NoButton means that none is queued.
    QTest::newRow("new table") << "u" << int(QMessageBox::NoButton) << true;
  }
  void TheFocusComesBackAfterTheSaveDialogAndTheBoxes() {
    QFETCH(QString, chosen);
    QFETCH(int, box);
    QFETCH(bool, created);
    const std::vector<TFieldSpec> old = {{"OLD", 'C', 4, 0}};
    // Makes "t" an existing table, so that choosing it brings up the question; "u" stays free.
    WriteFileBytes(f_.Path("t.dbf"), TableImage(0x03, old, {}));
    TCreateTableDialog* d = Dialog();
    // Replaces the callback from init(), which opens no window and so would never take the focus
    // away from the dialog.
    d->SetSaveDialog([](QWidget* parent) {
      QDialog chooser(parent);
      auto* name = new QLineEdit(&chooser);
      return chooser.exec() == QDialog::Accepted ? name->text() : QString();
    });
    Add("A");
    // A widget becomes the application's focus widget only in the active window, so the window is
    // waited for before the focus is set and checked.
    QTRY_VERIFY(d->isActiveWindow());
    d->NameEdit()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), d->NameEdit());
    // The answers are used in the order the windows appear: first the chooser, then the box that
    // may follow it.
    f_.Modal->Expect(f_.Modal->Type(InDir(chosen.toStdString())));
    if (box != QMessageBox::NoButton) f_.Modal->Expect(f_.Modal->Press(QMessageBox::StandardButton(box)));
    d->CreateButton()->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(d->isHidden(), created);
    QCOMPARE(main_->TableWindows().size(), created ? 1 : 0);
    QWidget* focused =
        created ? static_cast<QWidget*>(main_->TableWindows().first()->DataGrid()) : d->NameEdit();
    // The focus may come back only after further events, so it is waited for; the window check
    // after it shows that the keyboard really goes there.
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(QApplication::activeWindow(), focused->window());
  }

  void EngineErrorIsShownAndDialogStays() {
    Add("A");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    Create(InDir("missing/folder/t"));
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 1);
    // The wording is left open, but the message has to name the path that could not be created.
    QVERIFY(f_.Modal->Messages.first().contains("missing/folder/t"));
    // A failed creation neither hides the dialog nor opens a table window, so the fields are not
    // lost.
    QVERIFY(Dialog()->isVisible());
    QVERIFY(main_->TableWindows().isEmpty());
  }
};

QTEST_MAIN(TCreateTableTest)
#include "tst_createtable.moc"
