// The sort dialog: the field lists it offers, the keys and direction it sorts by, the
// reload of its table window, the pie gauge, and a table window that goes away.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "operations/BufSortProgress.h"
#include "ui/dialogs/PieGauge.h"
#include "ui/dialogs/SortDialog.h"

namespace {

// Drives a real sort dialog against small tables written to disk and opened in table windows, then
// checks the dialog, the grid and the file bytes after each action. A test usually writes and
// opens a table, shows the dialog for its window, picks keys by the names of the child controls
// and clicks the sort button. Answers to message boxes are queued before the click that opens
// them. The fixture and the dialog are shared members, rebuilt around every test, so nothing
// carries over between tests. The pie gauge is also tested alone, by reading pixels from its
// rendering.
const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 5, 0}, {"NUM", 'N', 3, 0}, {"CODE", 'C', 2, 0}};
const std::vector<TFieldSpec> OtherFields = {{"CITY", 'C', 8, 0}};

// Four records told apart by NUM; every key field orders them differently.
std::string FourRecords() {
  // NAME ties in pairs (a: 10 and 2, b: 9 and 100), so a second key shows its effect. CODE has no
  // ties: w, x, y, z belong to NUM 2, 10, 100, 9. Changing a value here changes the expected
  // orders in the tests below.
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"b", "9", "z"}),
                     RecordImage(Fields, false, {"a", "10", "x"}),
                     RecordImage(Fields, false, {"b", "100", "y"}),
                     RecordImage(Fields, false, {"a", "2", "w"})});
}

std::string OtherTable() {
  // Stored out of order, Тверь before Азов, so that a sort by CITY must swap the two. It shares no
  // field name with Fields, which makes a list filled from the wrong table obvious.
  return TableImage(0x03, OtherFields,
                    {RecordImage(OtherFields, false, {"Тверь"}), RecordImage(OtherFields, false, {"Азов"})});
}

// The NUM column of the window, top to bottom.
QStringList NumColumn(const TTableWindow* w) {
  QStringList texts;
  // Row 0 is skipped as the heading. Table fields start at grid column 2, so NAME is 2 and NUM,
  // the second field, is 3.
  for (int row = 1; row < w->DataGrid()->RowCount(); ++row) texts << w->DataGrid()->Cell(3, row);
  return texts;
}

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// The thresholds leave room around the gauge's fore colour (0, 0, 128). A light background fails
// on red and green.
bool IsNavy(QRgb pixel) { return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) > 90; }

}  // namespace

class TSortDialogTest : public QObject {
  Q_OBJECT

private:
  // Controls are found by object name, so renaming one in the dialog makes this return null; i
  // runs from 1 to 4.
  QComboBox* List(int i) const { return dialog_->findChild<QComboBox*>(QString("CB%1").arg(i)); }
  QRadioButton* Radio(const char* name) const { return dialog_->findChild<QRadioButton*>(name); }
  QPushButton* SortButton() const { return dialog_->findChild<QPushButton*>("Button1"); }
  void ShowFor(TTableWindow* w) { ShowDialogFor(*dialog_, w); }
  // The fixture keeps ownership of the returned window: resetting f_.Window destroys it and leaves
  // the pointer dangling.
  TTableWindow* OpenFourRecords() {
    const std::string base = f_.Path("table");
    WriteFileBytes(base + ".dbf", FourRecords());
    return f_.Open(base);
  }

  TTableWindowFixture f_;
  // Declared after f_, so it is also destroyed before the fixture.
  std::unique_ptr<TSortDialog> dialog_;

private slots:
  void init() {
    f_.Init();
    dialog_ = std::make_unique<TSortDialog>();
  }
  void cleanup() {
    // The dialog goes first, while the window it points to still exists; only then is the fixture
    // cleaned up, and anything it reports fails the test.
    dialog_.reset();
    QCOMPARE(f_.Cleanup(), QStringList());
  }

  void BuildsFixedWindowWithNamedControls() {
    QCOMPARE(dialog_->windowTitle(), QString("Сортировка"));
    const QStringList labels = {"Первичное поле", "Вторичное поле", "Третье поле", "Четвертое поле"};
    for (int i = 1; i <= 4; ++i) {
      QVERIFY(List(i) && !List(i)->isEditable());
      auto* label = dialog_->findChild<QLabel*>(QString("Label%1").arg(i));
      QVERIFY(label);
      QCOMPARE(label->text(), labels[i - 1]);
      QCOMPARE(label->buddy(), List(i));
    }
    QCOMPARE(Radio("RB1")->text(), QString("<"));
    QCOMPARE(Radio("RB2")->text(), QString(">"));
    QVERIFY(Radio("RB1")->isChecked());
    QVERIFY(!Radio("RB2")->isChecked());
    QCOMPARE(SortButton()->text(), QString("Отсортировать"));
    auto* gauge = dialog_->findChild<TPieGauge*>("G");
    QVERIFY(gauge);
    QCOMPARE(gauge->Progress(), 0u);
    QCOMPARE(gauge->ForeColor(), QColor(0, 0, 128));
    ShowFor(OpenFourRecords());
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    // Equal minimum and maximum sizes are what makes the window fixed.
    QCOMPARE(dialog_->minimumSize(), dialog_->maximumSize());
    dialog_->hide();
  }

  void ListsOfferEmptyItemThenFieldsInTableOrder() {
    ShowFor(OpenFourRecords());
    for (int i = 1; i <= 4; ++i) {
      QCOMPARE(Items(List(i)), (QStringList{"", "NAME", "NUM", "CODE"}));
      QCOMPARE(List(i)->currentText(), QString());
    }
    dialog_->hide();
  }

  void DescendingIsKeptWhileListsAreEmptiedAgain() {
    ShowFor(OpenFourRecords());
    Radio("RB2")->click();
    List(1)->setCurrentIndex(1);
    List(4)->setCurrentIndex(3);
    dialog_->hide();
    dialog_->show();
    QVERIFY(Radio("RB2")->isChecked());
    QVERIFY(!Radio("RB1")->isChecked());
    // Index -1 means nothing is selected, which differs from index 0, the empty item, although the
    // current text is empty for both.
    for (int i = 1; i <= 4; ++i) QCOMPARE(List(i)->currentIndex(), -1);
    dialog_->hide();
  }

  void SortsByChosenFieldsAndReloadsWindow_data() {
    QTest::addColumn<QStringList>("choices");  // CB1..CB4
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("order");  // NUM column after the sort
    QTest::newRow("no key keeps the order") << QStringList{"", "", "", ""} << false
                                            << QStringList{"9", "10", "100", "2"};
    QTest::newRow("CB4 alone is the only key") << QStringList{"", "", "", "CODE"} << false
                                               << QStringList{"2", "10", "100", "9"};
    // The text order gave 10, 100, 2, 9.
    QTest::newRow("number compared by value") << QStringList{"NUM", "", "", ""} << false
                                              << QStringList{"2", "9", "10", "100"};
    // NAME alone leaves 10 and 2 tied under "a"; getting 2 before 10 and 9 before 100 proves that
    // NUM was used and that the gap at CB2 did not end the key list.
    QTest::newRow("CB3 behind an empty CB2 is the second key")
        << QStringList{"NAME", "", "NUM", ""} << false << QStringList{"2", "10", "9", "100"};
    QTest::newRow("descending") << QStringList{"", "CODE", "", ""} << true
                                << QStringList{"9", "100", "10", "2"};
  }

  void SortsByChosenFieldsAndReloadsWindow() {
    QFETCH(QStringList, choices);
    QFETCH(bool, descending);
    QFETCH(QStringList, order);
    TTableWindow* w = OpenFourRecords();
    ShowFor(w);
    for (int i = 1; i <= 4; ++i) List(i)->setCurrentText(choices[i - 1]);
    // On a list that is not editable, setCurrentText ignores a text it has no item for, so a
    // misspelt choice would otherwise go unnoticed.
    for (int i = 1; i <= 4; ++i) QCOMPARE(List(i)->currentText(), choices[i - 1]);
    Radio(descending ? "RB2" : "RB1")->click();
    // Must be queued before the click, because the question is answered while click() is still
    // running.
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    SortButton()->click();

    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(NumColumn(w), order);
    QVERIFY(dialog_->isHidden());
    // The window shows what the file now holds.
    const std::string image = ReadFileBytes(w->BasePath().toStdString() + ".dbf");
    QCOMPARE(RecordCountOf(image), 4u);
    // A record starts with the deletion flag (1 byte) and NAME (5 bytes), so NUM occupies the 3
    // bytes from offset 6.
    QCOMPARE(QString::fromLatin1(RecordBytes(image, 1).substr(6, 3)).trimmed(), order[0]);
    QCOMPARE(QString::fromLatin1(RecordBytes(image, 4).substr(6, 3)).trimmed(), order[3]);
    // The gauge covers the whole command (load, sort, write-back, reload) and ends full.
    auto* gauge = dialog_->findChild<TPieGauge*>("G");
    QCOMPARE(gauge->MaxValue(), 4 * TPhasedProgress::StepsPerPhase);
    QCOMPARE(gauge->Progress(), gauge->MaxValue());
  }

  // A write-back that fails leaves the table as it was; the window is reloaded and
  // the dialog hidden all the same, and then the error is shown.
  void FailedWriteBackReloadsHidesAndShowsTheError() {
    TTableWindow* w = OpenFourRecords();
    const std::string data = w->BasePath().toStdString() + ".dbf";
    // Changed after the window loaded it: only a reload shows the 8.
    WriteFileBytes(data, TableImage(0x03, Fields,
                                    {RecordImage(Fields, false, {"b", "8", "z"}),
                                     RecordImage(Fields, false, {"a", "10", "x"}),
                                     RecordImage(Fields, false, {"b", "100", "y"}),
                                     RecordImage(Fields, false, {"a", "2", "w"})}));
    // Taken after the rewrite above, so it holds the 8 and not the 9 that the window loaded.
    const std::string before = ReadFileBytes(data);
    ShowFor(w);
    List(1)->setCurrentText("NUM");
    bool hiddenBeforeTheBox = false;
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect([&](QWidget* box) {
      // Read while the error box is open: once click() has returned, the dialog is hidden
      // whichever came first.
      hiddenBeforeTheBox = dialog_->isHidden();
      f_.Modal->Press(QMessageBox::Ok)(box);
    });
    {
      // The block limits the failing writes to this one click. The guard is declared after the
      // object it refers to and so is destroyed before it.
      TFailingFileClass failing(PosixFileClass());
      failing.FailNth(TFileCall::Write, 1);
      TFileClassGuard guard(failing);
      SortButton()->click();
      // Shows that the first write really was reached and failed, and that no second failure took
      // place.
      QCOMPARE(failing.FailureCount(), 1u);
    }
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY(hiddenBeforeTheBox);
    QVERIFY(dialog_->isHidden());
    QCOMPARE(ReadFileBytes(data), before);
    // The 8 proves the reload, and its place at the top proves that nothing was sorted: by NUM the
    // order would be 2, 8, 10, 100.
    QCOMPARE(NumColumn(w), (QStringList{"8", "10", "100", "2"}));
  }

  // The sort rewrites the file: it asks first, naming the file, with No for Enter.
  // No (or Enter) leaves the file and the window as they were, the dialog shown.
  void AsksBeforeRewritingTheFileAndNoIsTheDefault_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Enter") << true;
    QTest::newRow("No") << false;
  }

  void AsksBeforeRewritingTheFileAndNoIsTheDefault() {
    QFETCH(bool, byEnter);
    TTableWindow* w = OpenFourRecords();
    const std::string data = w->BasePath().toStdString() + ".dbf";
    const std::string before = ReadFileBytes(data);
    ShowFor(w);
    List(1)->setCurrentText("NUM");
    QString text;
    bool noIsDefault = false;
    f_.Modal->Expect([&](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      QVERIFY(box);
      text = box->text();
      // The default button is the one Enter presses, so this covers the "No" row too, where no key
      // is sent.
      noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
      if (byEnter)
        QTest::keyClick(box, Qt::Key_Return);
      else
        box->button(QMessageBox::No)->click();
    });
    SortButton()->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(text, QString("Записи будут переставлены в файле table.dbf. Продолжить?"));
    QVERIFY(noIsDefault);
    QCOMPARE(ReadFileBytes(data), before);
    QVERIFY(dialog_->isVisible());
    QCOMPARE(NumColumn(w), (QStringList{"9", "10", "100", "2"}));

    // Yes sorts.
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    // The dialog stayed open after the refusal and NUM is still chosen in CB1, so the same click
    // now sorts by it.
    SortButton()->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(NumColumn(w), (QStringList{"2", "9", "10", "100"}));
    QVERIFY(dialog_->isHidden());
  }

  void ClosedTableWindowHidesDialogAndIsNeverSorted() {
    TTableWindow* w = OpenFourRecords();
    // Copied now, because w is destroyed two lines further on.
    const std::string path = w->BasePath().toStdString() + ".dbf";
    ShowFor(w);
    f_.Window.reset();
    QVERIFY(!dialog_->TableWindow);
    // The pointer is already null at this point, but the hiding may need the event loop, so it is
    // polled for.
    QTRY_VERIFY(dialog_->isHidden());

    // Shown again without a window: nothing to offer, and the button only hides.
    const std::string before = ReadFileBytes(path);
    dialog_->show();
    // The empty item is all that is left without a table.
    QCOMPARE(Items(List(1)), QStringList{""});
    SortButton()->click();
    QVERIFY(dialog_->isHidden());
    QCOMPARE(ReadFileBytes(path), before);
  }

  void ClosingAnotherWindowKeepsDialogShown() {
    TTableWindow* first = OpenFourRecords();
    const std::string otherBase = f_.Path("other");
    WriteFileBytes(otherBase + ".dbf", OtherTable());
    auto second = std::make_unique<TTableWindow>(QString::fromStdString(otherBase), nullptr);
    second->LoadTable(0);
    ShowFor(first);
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));

    // The menu command of the second window re-points the visible dialog and
    // activates it: the lists follow.
    second->show();
    second->activateWindow();
    // The second window has to be active first, so that activating the dialog afterwards is a real
    // change of activation.
    QTRY_VERIFY(second->isActiveWindow());
    dialog_->TableWindow = second.get();
    dialog_->activateWindow();
    QTRY_COMPARE(Items(List(1)), (QStringList{"", "CITY"}));

    f_.Window.reset();
    // Staying visible cannot be polled for, so events get a short time in which a wrong hide would
    // show up.
    QTest::qWait(20);
    QVERIFY(dialog_->isVisible());
    second.reset();
    QTRY_VERIFY(dialog_->isHidden());
  }

  void RepointedDialogRefillsListsInsteadOfSortingByOtherFields() {
    TTableWindow* first = OpenFourRecords();
    const std::string otherBase = f_.Path("other");
    WriteFileBytes(otherBase + ".dbf", OtherTable());
    auto second = std::make_unique<TTableWindow>(QString::fromStdString(otherBase), nullptr);
    second->LoadTable(0);
    ShowFor(first);
    List(1)->setCurrentText("NAME");

    dialog_->TableWindow = second.get();
    const std::string before = ReadFileBytes(otherBase + ".dbf");
    // The lists still hold the first table's fields, with NAME chosen. This click only refills
    // them, so no answer is queued for a question.
    SortButton()->click();
    QCOMPARE(ReadFileBytes(otherBase + ".dbf"), before);
    QVERIFY(dialog_->isVisible());
    QCOMPARE(Items(List(1)), (QStringList{"", "CITY"}));

    List(1)->setCurrentText("CITY");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    SortButton()->click();
    QVERIFY(f_.Modal->AllAnswered());
    QVERIFY(dialog_->isHidden());
    // Cells keep the field's padding: 4 letters and 4 spaces fill the width of 8.
    QCOMPARE(second->DataGrid()->Cell(2, 1), QString("Азов    "));
    QCOMPARE(second->DataGrid()->Cell(2, 2), QString("Тверь   "));
    QCOMPARE(NumColumn(first), (QStringList{"9", "10", "100", "2"}));
  }

  void PieFillsClockwiseFromTheTop() {
    TPieGauge gauge;
    gauge.resize(40, 40);
    // Each call renders the gauge anew, so a pixel reflects the latest progress without the widget
    // being shown.
    const auto pixel = [&gauge](int x, int y) { return gauge.grab().toImage().pixel(x, y); };
    gauge.SetMaxValue(4);
    gauge.SetProgress(0);
    QVERIFY(!IsNavy(pixel(30, 20)) && !IsNavy(pixel(10, 20)));
    gauge.SetProgress(2);
    // In the 40 by 40 gauge the centre is (20, 20). Progress 2 of 4 is half a turn clockwise from
    // the top, which fills the right side, x = 30, and leaves the left, x = 10, empty.
    QVERIFY(IsNavy(pixel(30, 20)));
    QVERIFY(!IsNavy(pixel(10, 20)));
    gauge.SetProgress(9);
    // Progress above the maximum is held at it: 9 becomes 4, a full pie.
    QCOMPARE(gauge.Progress(), 4u);
    QVERIFY(IsNavy(pixel(30, 20)) && IsNavy(pixel(10, 20)));
    gauge.SetMaxValue(0);
    // With a maximum of 0 there is no ratio to compute, and the span must come out as 0 instead of
    // dividing by zero.
    QCOMPARE(gauge.SpanSixteenths(), 0);
  }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TSortDialogTest)
#include "tst_sortdialog.moc"
