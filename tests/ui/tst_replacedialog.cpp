// The replace dialog: what each showing fills in, the replace through the dialog's
// options, and what stays behind when the table cannot be opened or an error stops it.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "engine/DBF_File.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"
#include "ui/dialogs/ReplaceDialog.h"

namespace {

// NAME is ten wide, so "ab" is stored with eight blanks after it; the trim option turns on that.
// BORN is a date, a field that can refuse a new value.
const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0}, {"BORN", 'D', 8, 0}};

// One record per name; a name led by "*" is a record marked deleted.
std::string Table(const QStringList& names) {
  std::vector<std::string> records;
  for (const QString& name : names) {
    // The star is only this test's mark: it sets the deleted flag and is cut off before the name
    // is stored.
    const bool deleted = name.startsWith('*');
    records.push_back(RecordImage(Fields, deleted, {deleted ? name.mid(1) : name, "20240101"}));
  }
  return TableImage(0x03, Fields, records);
}

// The NAME values of the table's records, trailing blanks removed, deleted ones led by "*".
QStringList Names(const std::string& basePath) {
  TDBF_Data db(basePath, "r", 0, true, true);
  QStringList names;
  // A table that does not open gives a list no test expects, so the comparison fails and shows the
  // reason.
  if (!db.IsOpen()) return {"(not open)"};
  // The walk has to take in deleted records, since the expected lists hold them with their star.
  for (db.First(true); !db.Eof(); db.Next(true)) {
    Variant value;
    db.GetFieldByName("NAME", value);
    names << (db.IsDeleted() ? "*" : "") + TrimRightBlanks(FromCp1251(VariantToText(value)));
  }
  return names;
}

// Tells whether the table has been released: while another holder has it open for writing, a
// second such opening fails. The probe closes its own handle on return.
bool OpensForWriting(const std::string& basePath) {
  TDBF_Data db(basePath, "rw", 0, true, true);
  return db.IsOpen();
}

}  // namespace

// A test writes a small table and opens it in a window, points the dialog at that window, then
// presses the dialog's button and compares the file, the grid and the messages. The press runs the
// whole replace, message boxes included, before it returns, so the answers must be queued first
// and in the order the boxes appear.
class TReplaceDialogTest : public QObject {
  Q_OBJECT

private:
  TTableWindow* Open(const QStringList& names) {
    // The path is kept so that FileNow and Names later read the same table the window shows.
    base_ = f_.Path("people");
    WriteFileBytes(base_ + ".dbf", Table(names));
    return f_.Open(base_);
  }
  void ShowFor(TTableWindow* w) { ShowDialogFor(*dialog_, w); }
  template <class T>
  T* Control(const char* name) const {
    return ControlOf<T>(dialog_.get(), name);
  }
  QComboBox* CB() const { return Control<QComboBox>("CB"); }
  QStringList FieldItems() const {
    QStringList items;
    for (int i = 0; i < CB()->count(); ++i) items << CB()->itemText(i);
    return items;
  }
  // Chooses the field and the texts and presses "Найти и заменить".
  void Replace(const QString& field, const QString& search, const QString& replacement) {
    // findText gives -1 for a text that is not in the list, which leaves no field chosen.
    // NoFieldChosenChangesNothingAndTheDialogStays uses this by passing an empty field name.
    CB()->setCurrentIndex(CB()->findText(field));
    Control<QLineEdit>("E1")->setText(search);
    Control<QLineEdit>("E2")->setText(replacement);
    Control<QPushButton>("Button1")->click();
  }
  // Replace, answering Yes to the question with the counts and OK to the result.
  void ReplaceConfirmed(const QString& field, const QString& search, const QString& replacement) {
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    Replace(field, search, replacement);
    QVERIFY(f_.Modal->AllAnswered());
  }
  std::string FileNow() const { return ReadFileBytes(base_ + ".dbf"); }

  TTableWindowFixture f_;
  std::unique_ptr<TReplaceDialog> dialog_;
  std::string base_;

private slots:
  void init() {
    f_.Init();
    // Each test gets a new dialog, since the check boxes keep their state from one showing to the
    // next.
    dialog_ = std::make_unique<TReplaceDialog>();
  }
  void cleanup() {
    // The dialog refers to the table window, so it is destroyed before the fixture clears up.
    dialog_.reset();
    QCOMPARE(f_.Cleanup(), QStringList());
  }

  // The label of the new text is spelt right ("найденное", once "найденое").
  void LabelsAreSpeltRight() {
    QStringList labels;
    for (const QLabel* label : dialog_->findChildren<QLabel*>()) labels << label->text();
    QVERIFY2(labels.contains("Заменить найденное на"), qPrintable(labels.join('|')));
  }

  void EachShowingListsTheFieldsWithNoneChosenAndEmptiesTheTexts() {
    TTableWindow* w = Open({"ab"});
    QCOMPARE(dialog_->windowTitle(), QString("Замена"));
    QCOMPARE(dialog_->windowType(), Qt::Tool);
    // These are the states of a new dialog, read before its first showing: trim, context and
    // ignore case on, deleted records off.
    QVERIFY(Control<QCheckBox>("CB1")->isChecked());
    QVERIFY(Control<QCheckBox>("CB2")->isChecked());
    QVERIFY(Control<QCheckBox>("CB3")->isChecked());
    QVERIFY(!Control<QCheckBox>("CB4")->isChecked());
    ShowFor(w);
    QCOMPARE(FieldItems(), (QStringList{"NAME", "BORN"}));
    QCOMPARE(CB()->currentIndex(), -1);
    QVERIFY(!CB()->isEditable());
    // Everything is changed here to tell apart what the next showing resets, the field and both
    // texts, from what it keeps, the check boxes.
    CB()->setCurrentIndex(1);
    Control<QLineEdit>("E1")->setText("a");
    Control<QLineEdit>("E2")->setText("b");
    Control<QCheckBox>("CB1")->setChecked(false);
    Control<QCheckBox>("CB4")->setChecked(true);
    // Only a hidden dialog gets a new showing. Pointed at another window while shown, it keeps its
    // texts.
    dialog_->hide();
    ShowFor(w);
    QCOMPARE(FieldItems(), (QStringList{"NAME", "BORN"}));
    QCOMPARE(CB()->currentIndex(), -1);
    QCOMPARE(Control<QLineEdit>("E1")->text(), QString());
    QCOMPARE(Control<QLineEdit>("E2")->text(), QString());
    QVERIFY(!Control<QCheckBox>("CB1")->isChecked());
    QVERIFY(Control<QCheckBox>("CB4")->isChecked());
  }

  void ReplacesWhatMatchesInEveryRecord_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    // The four flags follow the order CB1 to CB4. A row whose expected names equal its names
    // stands for a replace that changes nothing, and the test then takes its other branch.
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("context");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("inDeleted");
    QTest::addColumn<QStringList>("expected");
    const QStringList withBlank = {"abc", "", "def"};
    QTest::newRow("empty text with context replaces nothing")
        << withBlank << "" << "NEW" << true << true << true << false << withBlank;
    // Without context the whole value is compared: the blank field trims to an empty text and
    // equals the empty search, while "abc" and "def" do not.
    QTest::newRow("empty text without context fills blank fields")
        << withBlank << "" << "NEW" << true << false << true << false
        << QStringList{"abc", "NEW", "def"};
    // Untrimmed, the blank field is ten spaces, which is not equal to an empty text.
    QTest::newRow("empty text without trim meets the padding")
        << withBlank << "" << "NEW" << false << false << true << false << withBlank;
    // The new text holds the searched one, so the search must go on behind what it has put in or
    // it would never end. In "xaby" the "ab" becomes "abab" between the kept x and y.
    QTest::newRow("partial match replaces the matched part only")
        << QStringList{"ab", "xaby", "c"} << "ab" << "abab" << true << true << true << false
        << QStringList{"abab", "xababy", "c"};
    // Both matches in the first value are replaced: "Ив|анов Ив" gives "Ян|анов Ян".
    QTest::newRow("every match in a value, the rest kept")
        << QStringList{"Иванов Ив", "Петров"} << "Ив" << "Ян" << true << true << true << false
        << QStringList{"Янанов Ян", "Петров"};
    // The match is found, but the value stays what it was, so this counts as nothing to change.
    QTest::newRow("same text ends")
        << QStringList{"ab", "ab"} << "ab" << "ab" << true << true << true << false
        << QStringList{"ab", "ab"};
    QTest::newRow("deleted records keep their values")
        << QStringList{"ab", "*ab", "ab"} << "ab" << "NEW" << true << true << true << false
        << QStringList{"NEW", "*ab", "NEW"};
    QTest::newRow("deleted records replaced when asked")
        << QStringList{"ab", "*ab", "ab"} << "ab" << "NEW" << true << true << true << true
        << QStringList{"NEW", "*NEW", "NEW"};
    QTest::newRow("a match in the last record")
        << QStringList{"x", "y", "ab"} << "ab" << "NEW" << true << true << true << false
        << QStringList{"x", "y", "NEW"};
    // Case is ignored for Cyrillic letters too, and the new text goes in as typed, without taking
    // over the capitals.
    QTest::newRow("cyrillic capitals, case ignored")
        << QStringList{"МОСКВА", "Тверь"} << "москва" << "Ёлки" << true << true << true << false
        << QStringList{"Ёлки", "Тверь"};
    QTest::newRow("cyrillic capitals, case kept")
        << QStringList{"МОСКВА", "Тверь"} << "москва" << "Ёлки" << true << true << false << false
        << QStringList{"МОСКВА", "Тверь"};
    // "abc" contains "ab" but is not equal to it, so without context it stays.
    QTest::newRow("equal value, trimmed")
        << QStringList{"ab", "abc"} << "ab" << "NEW" << true << false << true << false
        << QStringList{"NEW", "abc"};
    // Untrimmed, the field compares as "ab" and eight blanks, which is not "ab".
    QTest::newRow("equal value against the padded field")
        << QStringList{"ab", "abc"} << "ab" << "NEW" << false << false << true << false
        << QStringList{"ab", "abc"};
  }

  void ReplacesWhatMatchesInEveryRecord() {
    QFETCH(QStringList, names);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, trim);
    QFETCH(bool, context);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, inDeleted);
    QFETCH(QStringList, expected);
    TTableWindow* w = Open(names);
    ShowFor(w);
    Control<QCheckBox>("CB1")->setChecked(trim);
    Control<QCheckBox>("CB2")->setChecked(context);
    Control<QCheckBox>("CB3")->setChecked(ignoreCase);
    Control<QCheckBox>("CB4")->setChecked(inDeleted);
    const std::string before = FileNow();
    // One answer is queued here, not two: the question with the counts is not asked when no value
    // would change.
    if (expected == names) {
      // Nothing would change: said so, nothing written, the dialog stays.
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
      Replace("NAME", search, replacement);
      QCOMPARE(f_.Modal->Messages,
               QStringList{"Замена ничего не изменит: совпадений нет или значения остаются прежними."});
      QCOMPARE(FileNow(), before);
      QVERIFY(dialog_->isVisible());
      return;
    }
    ReplaceConfirmed("NAME", search, replacement);
    QCOMPARE(Names(base_), expected);
    // A replace edits records in place and must not add one.
    QCOMPARE(RecordCountOf(FileNow()), static_cast<uint32_t>(names.size()));
    // The window was reloaded and the dialog hid.
    for (int row = 1; row <= expected.size(); ++row) {
      QString name = expected.at(row - 1);
      if (name.startsWith('*')) name.remove(0, 1);
      QCOMPARE(TrimRightBlanks(w->DataGrid()->Cell(2, row)), name);
    }
    QVERIFY(dialog_->isHidden());
  }

  void EachChangedRecordGoesToTheChangeLogOnce() {
    TTableWindow* w = Open({"ab", "x", "ab"});
    // The log starts empty because its lines are counted below.
    WriteFileBytes(base_ + ".log", "");
    ShowFor(w);
    ReplaceConfirmed("NAME", "ab", "NEW");
    QCOMPARE(f_.Modal->Messages, (QStringList{"Будет заменено значений: 2, в записях: 2. Заменить?",
                                              "Заменено значений: 2, в записях: 2."}));
    const QStringList lines =
        QString::fromStdString(ReadFileBytes(base_ + ".log")).split("\r\n", Qt::SkipEmptyParts);
    // The log names the new value first and the old one after the arrow.
    QCOMPARE(lines.filter("Edit NAME{[NEW]} => {[ab]}").size(), 2);
    QCOMPARE(lines.filter("Write Data").size(), 2);
    // The search that finds no further match prepares an append; nothing of it is logged.
    QCOMPARE(lines.filter("Insert").size(), 0);
    // Two changed records give two lines each, 2 x 2 = 4, so the unchanged "x" has left none.
    QCOMPARE(lines.size(), 4);
  }

  void NoFieldChosenChangesNothingAndTheDialogStays() {
    TTableWindow* w = Open({"ab", ""});
    const std::string before = FileNow();
    ShowFor(w);
    // Without context an empty search matches the blank second record, so only the missing field
    // keeps "NEW" out of the table.
    Control<QCheckBox>("CB2")->setChecked(false);
    Replace("", "", "NEW");
    QCOMPARE(FileNow(), before);
    QVERIFY(dialog_->isVisible());
  }

  // A new value its field does not take is named with what the field takes, and no
  // byte of the table changes (the header keeps its date too).
  void AValueTheFieldCannotTakeIsNamedAndNothingIsWritten() {
    TTableWindow* w = Open({"ab", "cd"});
    const std::string before = FileNow();
    ShowFor(w);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    // The search runs over the stored form of the date: in "20240101" the "2024" is replaced and
    // "0101" stays, which makes "05.03.20240101".
    Replace("BORN", "2024", "05.03.2024");
    // Both records are named, so the check goes on past the first value that does not fit.
    QCOMPARE(f_.Modal->Messages,
             QStringList{"Замена не выполнена: новые значения не подходят к полю.\n\n"
                         "Запись 1: «05.03.20240101». «05.03.20240101» — не дата. В поле BORN (D) "
                         "вводится значение в формате дд.мм.гггг.\n\n"
                         "Запись 2: «05.03.20240101». «05.03.20240101» — не дата. В поле BORN (D) "
                         "вводится значение в формате дд.мм.гггг."});
    QVERIFY(dialog_->isVisible());
    // A refused replace must also let go of the table, or the next edit would find it locked.
    QVERIFY(OpensForWriting(base_));
    QCOMPARE(FileNow(), before);
    QCOMPARE(TrimRightBlanks(w->DataGrid()->Cell(2, 1)), QString("ab"));
  }

  // Answered No, the question changes nothing.
  void NoToTheQuestionReplacesNothing() {
    TTableWindow* w = Open({"ab", "ab"});
    const std::string before = FileNow();
    ShowFor(w);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    Replace("NAME", "a", "x");
    // No is the default button, so Enter pressed without reading does not start the replace.
    QCOMPARE(f_.Modal->DefaultButtons, QList<QMessageBox::StandardButton>{QMessageBox::No});
    QCOMPARE(f_.Modal->Messages, QStringList{"Будет заменено значений: 2, в записях: 2. Заменить?"});
    QCOMPARE(FileNow(), before);
    QVERIFY(dialog_->isVisible());
  }

  // All or nothing: a write that fails part way through leaves every record as it
  // was, no match replaced, and the error names the table's file being written. The
  // grid, reloaded before the error box, shows the file as it is.
  void AWriteFailureChangesNoRecordAndReleasesTheTable() {
    TTableWindow* w = Open({"ab", "ab", "ab"});
    ShowFor(w);
    QString gridWhenShown;
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect([&](QWidget* box) {
      // The cell is read while the box is still open. Read after the press, it could not show
      // whether the reload came before the error.
      gridWhenShown = w->DataGrid()->Cell(2, 1);
      // Press only makes a handler, so it is called here with the box to close it.
      f_.Modal->Press(QMessageBox::Ok)(box);
    });
    {
      // The guard is declared after the failing class and so ends before it, and the block closes
      // both before the table is read again below.
      TFailingFileClass failing(PosixFileClass());
      // The second write fails, so one write has already gone through when the error comes.
      failing.FailNth(TFileCall::Write, 2, ".dbf");
      TFileClassGuard guard(failing);
      Replace("NAME", "ab", "NEW");
      // Makes sure the failure really took place; without it the unchanged table would prove
      // nothing.
      QCOMPARE(failing.FailureCount(), 1u);
    }
    QCOMPARE(f_.Modal->Messages.size(), 2);
    // Message 0 is the question and message 1 the error. The name shows that the new data was
    // being written to a separate file, which is why the table itself keeps its old records.
    QVERIFY2(f_.Modal->Messages.at(1).contains("people_tmp.dbf"), qPrintable(f_.Modal->Messages.at(1)));
    QVERIFY(dialog_->isVisible());
    QVERIFY(OpensForWriting(base_));
    QCOMPARE(Names(base_), (QStringList{"ab", "ab", "ab"}));
    // The grid cell keeps the field's padding: "ab" and eight blanks.
    QCOMPARE(gridWhenShown, QString("ab").leftJustified(10));
    QCOMPARE((QStringList{w->DataGrid()->Cell(2, 1), w->DataGrid()->Cell(2, 2),
                          w->DataGrid()->Cell(2, 3)}),
             (QStringList{"ab        ", "ab        ", "ab        "}));
  }

  void ALockedTableSaysSoAndChangesNothing() {
    TTableWindow* w = Open({"ab"});
    const std::string before = FileNow();
    ShowFor(w);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    {
      // The holder keeps the table open for writing during the press, so the dialog's own opening
      // is refused. One message is expected, as the refusal comes before any question about
      // counts.
      TDBF_Data holder(base_, "rw", 0, true, true);
      QVERIFY(holder.IsOpen());
      Replace("NAME", "ab", "NEW");
    }
    QCOMPARE(f_.Modal->Messages, QStringList{"БД не доступна для редактирования"});
    QCOMPARE(FileNow(), before);
    QVERIFY(dialog_->isVisible());
  }

  void AClosedTableWindowHidesTheDialogAndIsRefused() {
    TTableWindow* w = Open({"ab"});
    const std::string before = FileNow();
    ShowFor(w);
    // A field is chosen first, so the empty list seen later comes from the closed window.
    CB()->setCurrentIndex(0);
    // Destroying the window must both hide the dialog and clear its TableWindow, or a later press
    // would reach a window that is gone.
    f_.Window.reset();
    QVERIFY(dialog_->isHidden());
    QVERIFY(!dialog_->TableWindow);
    // Shown again without a window, the dialog has no fields to list, and the press only hides it.
    dialog_->show();
    QCOMPARE(CB()->count(), 0);
    Control<QPushButton>("Button1")->click();
    QVERIFY(dialog_->isHidden());
    QCOMPARE(FileNow(), before);
  }

  // The menu command of another window re-points the shown dialog and activates it;
  // where the activation does not arrive, the press follows just the same.
  void PointedAtAnotherWindowItFollowsKeepsTheTextsAndReplaces_data() {
    QTest::addColumn<bool>("activate");
    QTest::newRow("activated") << true;
    QTest::newRow("pressed at once") << false;
  }

  void PointedAtAnotherWindowItFollowsKeepsTheTextsAndReplaces() {
    QFETCH(bool, activate);
    TTableWindow* first = Open({"ab"});
    ShowFor(first);
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    CB()->setCurrentIndex(CB()->findText("NAME"));
    Control<QLineEdit>("E1")->setText("ab");
    Control<QLineEdit>("E2")->setText("NEW");
    // NAME is the first field in one table and the second in the other, so the choice has to be
    // carried over by name, not by position. Both fields hold "ab", so a replace in the wrong one
    // would show.
    const std::vector<TFieldSpec> other = {{"CODE", 'C', 4, 0}, {"NAME", 'C', 10, 0}};
    const std::string otherBase = f_.Path("codes");
    WriteFileBytes(otherBase + ".dbf",
                   TableImage(0x03, other, {RecordImage(other, false, {"ab", "ab"})}));
    TTableWindow second(QString::fromStdString(otherBase), nullptr);
    second.LoadTable(0);
    if (activate) {
      // The other window is made active first, so that activating the dialog afterwards is a real
      // change and the dialog is told of it.
      second.show();
      second.activateWindow();
      QTRY_VERIFY(second.isActiveWindow());
    }
    ShowFor(&second);  // already shown: no new showing
    if (activate) {
      dialog_->activateWindow();
      // The activation arrives through the event loop, so the list is polled until it has changed.
      QTRY_COMPARE(FieldItems(), (QStringList{"CODE", "NAME"}));
      QCOMPARE(CB()->currentText(), QString("NAME"));
      QCOMPARE(Control<QLineEdit>("E1")->text(), QString("ab"));
      QCOMPARE(Control<QLineEdit>("E2")->text(), QString("NEW"));
    }
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    // In the row "pressed at once" nothing has refreshed the field list yet, so the press itself
    // must bring it up to date before it replaces.
    Control<QPushButton>("Button1")->click();
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY(dialog_->isHidden());
    // Grid column 2 is the first field, here CODE, and column 3 is NAME.
    QCOMPARE(second.DataGrid()->Cell(3, 1).trimmed(), QString("NEW"));
    QCOMPARE(second.DataGrid()->Cell(2, 1).trimmed(), QString("ab"));
    // The first window's table must stay as it was, though the field and the texts were chosen
    // while the dialog pointed at it.
    QCOMPARE(Names(base_), QStringList{"ab"});
  }

  void AFieldTheOtherTableLacksIsNoLongerChosenAndNothingIsReplaced() {
    TTableWindow* first = Open({"ab"});
    ShowFor(first);
    CB()->setCurrentIndex(CB()->findText("BORN"));
    Control<QLineEdit>("E1")->setText("ab");
    const std::vector<TFieldSpec> other = {{"CODE", 'C', 4, 0}};
    const std::string otherBase = f_.Path("codes");
    WriteFileBytes(otherBase + ".dbf", TableImage(0x03, other, {RecordImage(other, false, {"ab"})}));
    const std::string otherBefore = ReadFileBytes(otherBase + ".dbf");
    TTableWindow second(QString::fromStdString(otherBase), nullptr);
    second.LoadTable(0);
    ShowFor(&second);
    // The press comes without an activation, so it is what refreshes the list. BORN is not in it,
    // the choice falls back to none, and the replace stops there while the search text stays.
    Control<QPushButton>("Button1")->click();
    QCOMPARE(FieldItems(), QStringList{"CODE"});
    QCOMPARE(CB()->currentIndex(), -1);
    QCOMPARE(Control<QLineEdit>("E1")->text(), QString("ab"));
    QCOMPARE(ReadFileBytes(otherBase + ".dbf"), otherBefore);
    QVERIFY(dialog_->isVisible());
    dialog_->hide();
  }
};

// The tests show real windows, so this main makes a full QApplication.
QTEST_MAIN(TReplaceDialogTest)
#include "tst_replacedialog.moc"
