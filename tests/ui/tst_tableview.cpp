// The table window's view: the filter (expression, quick filter, its errors), the
// order by header clicks, and every command acting on the shown records, checked
// against the bytes on disk.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/ExportDialog.h"
#include "ui/dialogs/ReplaceDialog.h"

namespace {

const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0},
                                        {"AMOUNT", 'N', 8, 2},
                                        {"FLAG", 'L', 1, 0},
                                        {"BORN", 'D', 8, 0}};
constexpr std::size_t NameAt = 1;

// Six records; the fourth is marked deleted.
std::string SixRecords() {
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"Яковлев", "1.50", "T", "19900101"}),
                     RecordImage(Fields, false, {"Иванов", "12.00", "F", "19851231"}),
                     RecordImage(Fields, false, {"борисов", "3.25", "T", ""}),
                     RecordImage(Fields, true, {"Ёлкин", "-4.00", "F", "20000229"}),
                     RecordImage(Fields, false, {"Smith", "3.25", "T", "19700707"}),
                     RecordImage(Fields, false, {"Петров", "0.10", "F", "19990909"})});
}

std::string Dos(const QString& text) { return Win1251ToDos866(ToCp1251(text)); }

}  // namespace

class TTableViewTest : public QObject {
  Q_OBJECT

private:
  TTableWindow* OpenSix() {
    base_ = f_.Path("people");
    WriteFileBytes(Data(), SixRecords());
    return f_.Open(base_);
  }
  std::string Data() const { return base_ + ".dbf"; }
  std::string FileNow() const { return ReadFileBytes(Data()); }
  static QString Status(TTableWindow* w) {
    auto* label = w->findChild<QLabel*>("ViewStatus");
    return label && label->isVisibleTo(w) ? label->text() : QString();
  }

  TTableWindowFixture f_;
  std::string base_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  // The grid shows the matching records under their own numbers, with their texts,
  // and says how many of all it shows.
  void FilterShowsTheMatchingRecordsUnderTheirNumbers() {
    TTableWindow* w = OpenSix();
    QCOMPARE(Status(w), QString());
    QCOMPARE(w->SetFilter("AMOUNT > 3 .AND. .NOT. DELETED()"), std::nullopt);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"2", "3", "5"}));
    QCOMPARE(w->DataGrid()->Cell(2, 2), QString("борисов   "));
    QCOMPARE(w->Session().RecordOfRow(3), 5u);
    QCOMPARE(Status(w), QString("Показано 3 из 6"));
    // Letter case of the table's text: 866 Cyrillic.
    QCOMPARE(w->SetFilter("UPPER(NAME) = \"БОР\" .OR. LOWER(NAME) = \"ёл\""), std::nullopt);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"3", "4"}));
    // None matches: the grid keeps one empty row.
    QCOMPARE(w->SetFilter("AMOUNT > 100"), std::nullopt);
    QCOMPARE(Status(w), QString("Показано 0 из 6"));
    QCOMPARE(w->Session().ShownRows(), 0);
    QCOMPARE(ShownRecordNumbers(w), QStringList{""});
  }

  // A wrong expression names the position and what was expected; the view stays.
  void WrongFilterChangesNothingAndSaysWhere() {
    TTableWindow* w = OpenSix();
    QCOMPARE(w->SetFilter("FLAG"), std::nullopt);
    const std::optional<TFilterProblem> problem = w->SetFilter("AMOUNT > \"x\"");
    QVERIFY(problem);
    QCOMPARE(problem->Message, QString("Позиция 10: ожидается число"));
    QCOMPARE(problem->Position, 10);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"1", "3", "5"}));
    QCOMPARE(w->ViewChoice().Filter, std::string("FLAG"));
  }

  // The filter dialog keeps a wrong expression open with its message and the caret
  // where it is wrong; a right one is applied; "Снять фильтр" takes it off.
  void FilterDialogSaysWhereTheExpressionIsWrong() {
    TTableWindow* w = OpenSix();
    QString problem;
    int caret = -1;
    f_.Modal->Expect([&](QWidget* dialog) {
      auto* text = ControlOf<QLineEdit>(dialog, "FilterText");
      text->setText("FLAG .AND. NAME");
      ControlOf<QPushButton>(dialog, "ApplyFilter")->click();
      problem = ControlOf<QLabel>(dialog, "FilterProblem")->text();
      caret = text->cursorPosition();
      text->setText("FLAG .AND. NAME = \"Я\"");
      ControlOf<QPushButton>(dialog, "ApplyFilter")->click();
    });
    w->ShowFilterDialog();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(problem, QString("Позиция 12: ожидается логическое значение"));
    QCOMPARE(caret, 11);
    QCOMPARE(ShownRecordNumbers(w), QStringList{"1"});
    f_.Modal->Expect([&](QWidget* dialog) {
      QCOMPARE(ControlOf<QLineEdit>(dialog, "FilterText")->text(), QString("FLAG .AND. NAME = \"Я\""));
      ControlOf<QPushButton>(dialog, "ClearFilter")->click();
    });
    w->ShowFilterDialog();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(ShownRecordNumbers(w).size(), 6);
  }

  // Edits and marks in a filtered view go to the shown row's record, and only to it.
  void EditsAndMarksActOnTheShownRecords() {
    TTableWindow* w = OpenSix();
    QCOMPARE(w->SetFilter("AMOUNT = 3.25"), std::nullopt);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"3", "5"}));
    const std::string before = FileNow();
    f_.Modal->Expect(f_.Modal->Type("Жуков"));
    w->EditCell(2, 2, QString());
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(RecordBytes(FileNow(), 5).substr(NameAt, 10), Dos("Жуков") + "     ");
    QCOMPARE(w->DataGrid()->Cell(2, 2), QString("Жуков     "));
    w->EditCell(1, 1, QString());
    QCOMPARE(RecordBytes(FileNow(), 3)[0], '*');
    for (int n : {1, 2, 4, 6}) QCOMPARE(RecordBytes(FileNow(), n), RecordBytes(before, n));
    QCOMPARE(w->DataGrid()->Cell(1, 1), QString("*"));
    // The next view shows the written texts (read again from the file).
    w->SortByColumn(2, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"5", "3"}));
    QCOMPARE(w->DataGrid()->Cell(2, 1), QString("Жуков     "));
  }

  // Taking the filter off shows every record again at the record that was current.
  void ClearingTheFilterReturnsToTheSameRecord() {
    TTableWindow* w = OpenSix();
    QCOMPARE(w->SetFilter("FLAG"), std::nullopt);
    w->DataGrid()->SetCurrentCell(2, 3);  // record 5
    w->ClearFilter();
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(w->DataGrid()->Row(), 5);
    QCOMPARE(Status(w), QString());
    // Into a filter that hides the current record: the shown record nearest to it.
    w->DataGrid()->SetCurrentCell(2, 4);
    QCOMPARE(w->SetFilter("RECNO() = 1 .OR. RECNO() >= 6"), std::nullopt);
    QCOMPARE(w->Session().RecordOfRow(w->DataGrid()->Row()), 6u);
  }

  // A header click orders by value (text in the sort's order, numbers, dates), a
  // second click reverses, Ctrl adds a key; the file never changes.
  void HeaderClicksOrderTheViewAndLeaveTheFile() {
    TTableWindow* w = OpenSix();
    const std::string before = FileNow();
    w->SortByColumn(2, false);
    // Latin, then Ё, then the capitals, then small letters (the sort's text order).
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"5", "4", "2", "6", "1", "3"}));
    w->SortByColumn(2, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"3", "1", "6", "2", "4", "5"}));
    w->SortByColumn(3, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"4", "6", "1", "3", "5", "2"}));
    // Equal amounts (3 and 5) by name, descending, as a second key.
    w->SortByColumn(2, true);
    w->SortByColumn(2, true);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"4", "6", "1", "3", "5", "2"}));
    w->SortByColumn(2, true);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"4", "6", "1", "5", "3", "2"}));
    // Dates: the blank one first.
    w->SortByColumn(5, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"3", "5", "2", "1", "6", "4"}));
    QCOMPARE(w->DataGrid()->Cell(0, 1), QString("3"));
    // A filter keeps the order; the file order comes back on request.
    QCOMPARE(w->SetFilter("FLAG"), std::nullopt);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"3", "5", "1"}));
    QCOMPARE(Status(w), QString("Показано 3 из 6"));
    w->ShowFileOrder();
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"1", "3", "5"}));
    QCOMPARE(FileNow(), before);
  }

  // The quick filters take the cell's value: equal, containing, not equal; each is
  // added to the filter there is.
  void QuickFiltersTakeTheCellsValue() {
    TTableWindow* w = OpenSix();
    w->QuickFilter(3, 3, TTableWindow::TQuickFilter::Equal);  // AMOUNT 3,25
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"3", "5"}));
    w->QuickFilter(2, 1, TTableWindow::TQuickFilter::NotEqual);  // not борисов
    QCOMPARE(ShownRecordNumbers(w), QStringList{"5"});
    w->ClearFilter();
    w->QuickFilter(2, 2, TTableWindow::TQuickFilter::Contains);  // Иванов
    QCOMPARE(ShownRecordNumbers(w), QStringList{"2"});
    w->ClearFilter();
    w->QuickFilter(5, 6, TTableWindow::TQuickFilter::Equal);  // 09.09.1999
    QCOMPARE(ShownRecordNumbers(w), QStringList{"6"});
    w->ClearFilter();
    w->QuickFilter(5, 3, TTableWindow::TQuickFilter::Equal);  // the blank date
    QCOMPARE(ShownRecordNumbers(w), QStringList{"3"});
    w->ClearFilter();
    w->QuickFilter(4, 2, TTableWindow::TQuickFilter::NotEqual);  // not False
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"1", "3", "5"}));
  }

  // Go to record: the record itself, else the nearest shown one, and the window says so.
  void GoToRecordFindsTheNearestShownRecord() {
    TTableWindow* w = OpenSix();
    QCOMPARE(w->GoToRecordNumber(4), QString());
    QCOMPARE(w->DataGrid()->Row(), 4);
    QCOMPARE(w->GoToRecordNumber(9), QString("В таблице нет записи 9; выбрана запись 6"));
    QCOMPARE(w->DataGrid()->Row(), 6);
    QCOMPARE(w->SetFilter("FLAG"), std::nullopt);  // records 1, 3, 5
    QCOMPARE(w->GoToRecordNumber(5), QString());
    QCOMPARE(w->DataGrid()->Row(), 3);
    QCOMPARE(w->GoToRecordNumber(2),
             QString("Запись 2 не показана фильтром; выбрана ближайшая показанная запись 1"));
    QCOMPARE(w->DataGrid()->Row(), 1);
    w->SortByColumn(3, true);  // 1 (1,50), 3 and 5 (3,25)
    f_.Modal->Expect(f_.Modal->Type("3"));
    w->findChild<QAction*>("GoToRecordCommand")->trigger();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(w->Session().RecordOfRow(w->DataGrid()->Row()), 3u);
    QCOMPARE(w->findChild<QAction*>("GoToRecordCommand")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    QCOMPARE(w->SetFilter("AMOUNT > 100"), std::nullopt);
    QCOMPARE(w->GoToRecordNumber(1), QString("Нет показанных записей"));
  }

  // Widths, order and hidden columns last through reloads and into the next window
  // on the table, until "Сбросить вид".
  void ColumnsAreRememberedPerTable() {
    TTableWindow* w = OpenSix();
    QHeaderView* header = w->DataGrid()->horizontalHeader();
    const int defaultWidth = w->DataGrid()->ColWidth(2);
    header->resizeSection(1, 250);  // NAME
    header->moveSection(2, 1);      // AMOUNT before NAME
    w->ShowColumn(4, false);        // FLAG
    w->LoadTable(1);
    QCOMPARE(w->DataGrid()->ColWidth(2), 250);
    QCOMPARE(header->logicalIndex(1), 2);
    QVERIFY(header->isSectionHidden(3));
    f_.Window.reset();
    w = f_.Open(base_);
    header = w->DataGrid()->horizontalHeader();
    QCOMPARE(w->DataGrid()->ColWidth(2), 250);
    QCOMPARE(header->logicalIndex(1), 2);
    QVERIFY(header->isSectionHidden(3));
    w->ResetView();
    QCOMPARE(w->DataGrid()->ColWidth(2), defaultWidth);
    QCOMPARE(header->logicalIndex(1), 1);
    QVERIFY(!header->isSectionHidden(3));
    f_.Window.reset();
    w = f_.Open(base_);
    QCOMPARE(w->DataGrid()->ColWidth(2), defaultWidth);
  }

  // Frozen columns last through the next window on the table until "Сбросить вид";
  // in a sorted, scrolled view a double click on a frozen cell edits its own record.
  void FrozenColumnsAreRememberedAndEditTheirRecords() {
    TTableWindow* w = OpenSix();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TStringGrid* grid = w->DataGrid();
    w->SortByColumn(2, false);  // records 5, 4, 2, 6, 1, 3
    w->FreezeColumns(2);        // the mark and NAME
    for (int c = 3; c < grid->ColCount(); ++c) grid->SetColWidth(c, 400);
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 2);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QVERIFY(grid->horizontalHeader()->sectionViewportPosition(1) < 0);  // NAME scrolled off
    const QPoint at = grid->viewport()->mapTo(grid, QPoint(grid->ColWidth(1) + 5,
                                                           grid->verticalHeader()->sectionViewportPosition(2) + 5));
    QWidget* frozen = grid->childAt(at);
    QVERIFY(frozen && frozen != grid->viewport());
    f_.Modal->Expect(f_.Modal->Type("Жуков"));
    // Item views take a double click as a press followed by the double-click event.
    QTest::mousePress(frozen, Qt::LeftButton, {}, frozen->mapFrom(grid, at));
    QTest::mouseDClick(frozen, Qt::LeftButton, {}, frozen->mapFrom(grid, at));
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(grid->Col(), 2);
    QCOMPARE(w->Session().RecordOfRow(grid->Row()), 2u);
    QCOMPARE(RecordBytes(FileNow(), 2).substr(NameAt, 10), Dos("Жуков") + "     ");
    f_.Window.reset();
    w = f_.Open(base_);
    QCOMPARE(w->DataGrid()->FrozenCols(), 2);
    w->ResetView();
    QCOMPARE(w->DataGrid()->FrozenCols(), 0);
    f_.Window.reset();
    w = f_.Open(base_);
    QCOMPARE(w->DataGrid()->FrozenCols(), 0);
  }

  // The view is shown again after a reload (an append here), over the new rows; the
  // appended record shows at the end until the view is chosen again.
  void ReloadShowsTheViewAgain() {
    TTableWindow* w = OpenSix();
    QCOMPARE(w->SetFilter("AMOUNT > 3"), std::nullopt);
    w->AppendBlankRecord();
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"2", "3", "5", "7"}));
    QCOMPARE(Status(w), QString("Показано 4 из 7"));
    QCOMPARE(w->SetFilter("AMOUNT > 3"), std::nullopt);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"2", "3", "5"}));
    QCOMPARE(Status(w), QString("Показано 3 из 7"));
  }

  // The export dialog of a filtered window writes the records the filter shows.
  void ExportWritesTheShownRecords() {
    base_ = f_.Path("people");
    WriteFileBytes(Data(), SixRecords());
    TTableWindow* w = f_.OpenInMain(base_);
    QCOMPARE(w->SetFilter("AMOUNT > 3 .AND. .NOT. DELETED()"), std::nullopt);
    w->findChild<QAction*>("ExportCommand")->trigger();
    TExportDialog* dialog = f_.Main->ExportDialog();
    const std::string out = f_.Path("out.csv");
    ControlOf<QLineEdit>(dialog, "OutputEdit")->setText(QString::fromStdString(out));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    ControlOf<QPushButton>(dialog, "ExportButton")->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{"Записано записей: 3"});
    const QStringList lines = QString::fromUtf8(ReadFileBytes(out)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[1].startsWith("Иванов,12.00"), qPrintable(lines[1]));
    QVERIFY2(lines[3].startsWith("Smith,3.25"), qPrintable(lines[3]));
  }

  // A sorted, filtered view exports its rows in the order shown; "as shown" takes
  // the shown columns in the header's order and leaves the hidden one out.
  void ExportWritesTheViewsOrderAndShownColumns() {
    base_ = f_.Path("people");
    WriteFileBytes(Data(), SixRecords());
    TTableWindow* w = f_.OpenInMain(base_);
    QCOMPARE(w->SetFilter("AMOUNT > 3 .AND. .NOT. DELETED()"), std::nullopt);
    w->SortByColumn(2, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"5", "2", "3"}));
    QHeaderView* header = w->DataGrid()->horizontalHeader();
    w->ShowColumn(4, false);                         // FLAG
    header->moveSection(header->visualIndex(4), 0);  // BORN first
    w->findChild<QAction*>("ExportCommand")->trigger();
    TExportDialog* dialog = f_.Main->ExportDialog();
    const auto exportTo = [&](const std::string& out) {
      ControlOf<QLineEdit>(dialog, "OutputEdit")->setText(QString::fromStdString(out));
      f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
      ControlOf<QPushButton>(dialog, "ExportButton")->click();
      return ReadFileBytes(out);
    };
    // By default every field in the table's order, the rows in the view's.
    QCOMPARE(exportTo(f_.Path("all.csv")), std::string("NAME,AMOUNT,FLAG,BORN\r\n"
                                                       "Smith,3.25,true,1970-07-07\r\n"
                                                       "Иванов,12.00,false,1985-12-31\r\n"
                                                       "борисов,3.25,true,\r\n"));
    w->findChild<QAction*>("ExportCommand")->trigger();
    ControlOf<QCheckBox>(dialog, "ShownColumnsBox")->setChecked(true);
    auto* list = ControlOf<QListWidget>(dialog, "FieldList");
    QStringList listed;
    for (int i = 0; i < list->count(); ++i)
      listed << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
    QCOMPARE(listed, (QStringList{"BORN+", "NAME+", "AMOUNT+", "FLAG-"}));
    QCOMPARE(exportTo(f_.Path("shown.csv")), std::string("BORN,NAME,AMOUNT\r\n"
                                                         "1970-07-07,Smith,3.25\r\n"
                                                         "1985-12-31,Иванов,12.00\r\n"
                                                         ",борисов,3.25\r\n"));
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, (QStringList{"Записано записей: 3", "Записано записей: 3"}));
  }

  // Replace acts only on the shown records and its question says so.
  void ReplaceActsOnlyOnTheShownRecords() {
    TTableWindow* w = OpenSix();
    QCOMPARE(w->SetFilter("AMOUNT = 3.25"), std::nullopt);
    TReplaceDialog dialog;
    ShowDialogFor(dialog, w);
    auto* field = ControlOf<QComboBox>(&dialog, "CB");
    field->setCurrentIndex(field->findText("NAME"));
    // Records 1, 2 and 6 hold "о" too, but are not shown.
    ControlOf<QLineEdit>(&dialog, "E1")->setText("о");
    ControlOf<QLineEdit>(&dialog, "E2")->setText("0");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    const std::string before = FileNow();
    ControlOf<QPushButton>(&dialog, "Button1")->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.value(0),
             QString("Будет заменено значений: 2, в записях: 1 только в записях, показанных фильтром "
                     "(Показано 2 из 6). Заменить?"));
    QCOMPARE(RecordBytes(FileNow(), 3).substr(NameAt, 10), Dos("б0рис0в") + "   ");
    for (int n : {1, 2, 4, 5, 6}) QCOMPARE(RecordBytes(FileNow(), n), RecordBytes(before, n));
  }
};

QTEST_MAIN(TTableViewTest)
#include "tst_tableview.moc"
