// The table window as a working view: commands used one after another on a filtered
// and sorted view (edits that change the sort key or the filter's field, undo after
// the view was ordered again, reloads, appends, pastes), checked against the bytes on
// disk and the record each row shows.
#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QMessageBox>
#include <QTest>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"

namespace {

const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"FLAG", 'L', 1, 0}};
constexpr std::size_t NameAt = 1;
constexpr std::size_t AmountAt = 11;

// Five records; ordered by NAME they are 4, 2, 5, 1, 3.
std::string FiveRecords() {
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"Dora", "1.50", "T"}), RecordImage(Fields, false, {"Bob", "12.00", "F"}),
                     RecordImage(Fields, false, {"Eve", "3.25", "T"}), RecordImage(Fields, false, {"Ann", "-4.00", "F"}),
                     RecordImage(Fields, false, {"Carl", "0.10", "T"})});
}

}  // namespace

class TWorkingViewTest : public QObject {
  Q_OBJECT

private:
  TTableWindow* OpenFive() {
    base_ = f_.Path("people");
    WriteFileBytes(Data(), FiveRecords());
    return f_.Open(base_);
  }
  std::string Data() const { return base_ + ".dbf"; }
  std::string FileNow() const { return ReadFileBytes(Data()); }
  std::string NameOnDisk(uint32_t record) const { return RecordBytes(FileNow(), record).substr(NameAt, 10); }
  static uint32_t CurrentRecord(TTableWindow* w) { return w->Session().RecordOfRow(w->DataGrid()->Row()); }
  void Edit(TTableWindow* w, int col, int row, const QString& text) { QVERIFY(f_.TypeIntoCell(w, col, row, text)); }

  TTableWindowFixture f_;
  std::string base_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  // An edit of the sort key leaves the row where it is (the view is ordered again
  // only when it is chosen again); undo and redo after a new order find the record.
  void EditOfTheSortKeyStaysAndUndoFindsItsRecordAfterANewOrder() {
    TTableWindow* w = OpenFive();
    w->SortByColumn(2, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"4", "2", "5", "1", "3"}));
    w->DataGrid()->SetSelection({2, 1, 3, 2});
    Edit(w, 2, 1, "Zed");
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"4", "2", "5", "1", "3"}));
    QCOMPARE(CurrentRecord(w), 4u);
    const TGridRect kept = w->DataGrid()->Selection();
    QCOMPARE((QList<int>{kept.Left, kept.Top, kept.Right, kept.Bottom}), (QList<int>{2, 1, 3, 2}));
    QCOMPARE(w->DataGrid()->Cell(2, 1).trimmed(), QString("Zed"));
    QCOMPARE(NameOnDisk(4), std::string("Zed       "));
    // Ordered again: the edited record goes to its place, the current one with it.
    w->SortByColumn(3, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"4", "5", "1", "3", "2"}));
    w->SortByColumn(2, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"2", "5", "1", "3", "4"}));
    QCOMPARE(CurrentRecord(w), 4u);
    w->Undo();
    QCOMPARE(NameOnDisk(4), std::string("Ann       "));
    QCOMPARE(w->DataGrid()->Cell(2, 5).trimmed(), QString("Ann"));
    QCOMPARE(w->DataGrid()->Cell(0, 5), QString("4"));
    w->Redo();
    QCOMPARE(NameOnDisk(4), std::string("Zed       "));
    QCOMPARE(w->DataGrid()->Cell(2, 5).trimmed(), QString("Zed"));
    for (uint32_t n : {1u, 2u, 3u, 5u}) QCOMPARE(RecordBytes(FileNow(), n), RecordBytes(FiveRecords(), n));
  }

  // A record edited so that the filter no longer holds for it stays shown until the
  // view is chosen again; then it is gone, and undo brings it back on disk.
  void RecordEditedOutOfTheFilterStaysUntilTheViewIsChosenAgain() {
    TTableWindow* w = OpenFive();
    QCOMPARE(w->SetFilter("FLAG"), std::nullopt);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"1", "3", "5"}));
    Edit(w, 4, 2, "F");
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"1", "3", "5"}));
    QCOMPARE(RecordBytes(FileNow(), 3)[19], 'F');
    w->SortByColumn(2, false);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"5", "1"}));
    QCOMPARE(w->findChild<QLabel*>("ViewStatus")->text(), QString("Показано 2 из 5"));
    w->Undo();
    QCOMPARE(RecordBytes(FileNow(), 3), RecordBytes(FiveRecords(), 3));
  }

  // A reload (here after another program changed a name) shows the view ordered
  // again at the record that was current, not at its row.
  void ReloadKeepsTheCurrentRecordInASortedView() {
    TTableWindow* w = OpenFive();
    w->SortByColumn(2, false);  // 4, 2, 5, 1, 3
    w->DataGrid()->SetCurrentCell(3, 2);  // record 2, Bob
    std::string changed = FileNow();
    changed.replace(Word16At(changed, 8) + 2 * size_t{Word16At(changed, 10)} + NameAt, 3, "Abe");  // record 3
    WriteFileBytes(Data(), changed);
    w->LoadTable(1);
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"3", "4", "2", "5", "1"}));
    QCOMPARE(CurrentRecord(w), 2u);
    QCOMPARE(w->DataGrid()->Col(), 3);
  }

  // Down on the last row of a sorted or filtered view appends a record and goes onto
  // it: the new record shows at the end of the view until the view is chosen again,
  // also where the filter does not hold for it.
  void AppendInAViewGoesOntoTheNewRecord_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("sorted") << QString() << QStringList{"4", "2", "5", "1", "3", "6"};
    QTest::newRow("sorted and filtered") << QString("FLAG") << QStringList{"5", "1", "3", "6"};
  }

  void AppendInAViewGoesOntoTheNewRecord() {
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    TTableWindow* w = OpenFive();
    QCOMPARE(w->SetFilter(filter), std::nullopt);
    w->SortByColumn(2, false);
    TStringGrid* grid = w->DataGrid();
    grid->setFocus();
    grid->SetCurrentCell(2, grid->RowCount() - 1);
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(ShownRecordNumbers(w), shown);
    QCOMPARE(CurrentRecord(w), 6u);
    Edit(w, 2, grid->Row(), "Neo");
    QCOMPARE(NameOnDisk(6), std::string("Neo       "));
    for (uint32_t n = 1; n <= 5; ++n) QCOMPARE(RecordBytes(FileNow(), n), RecordBytes(FiveRecords(), n));
  }

  // The totals below the grid follow the values an edit, a paste and an undo change
  // under the selection.
  void TotalsFollowTheValuesWrittenUnderTheSelection() {
    TTableWindow* w = OpenFive();
    QCOMPARE(w->SetFilter("FLAG"), std::nullopt);  // 1,50, 3,25, 0,10
    auto* line = w->findChild<QLabel*>("ViewStatus");
    w->DataGrid()->SetSelection({3, 1, 3, 3});
    QCOMPARE(line->text(), QString("Показано 3 из 5    Количество: 3  Сумма: 4,85  Среднее: 1,61666666666667  "
                                   "Минимум: 0,1  Максимум: 3,25"));
    Edit(w, 3, 2, "10");
    QCOMPARE(line->text(), QString("Показано 3 из 5    Количество: 3  Сумма: 11,6  Среднее: 3,86666666666667  "
                                   "Минимум: 0,1  Максимум: 10"));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    QCOMPARE(w->PasteText("1\n2\n3\n"), QString());
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(line->text(), QString("Показано 3 из 5    Количество: 3  Сумма: 6  Среднее: 2  Минимум: 1  Максимум: 3"));
    w->Undo();
    QCOMPARE(line->text(), QString("Показано 3 из 5    Количество: 3  Сумма: 11,6  Среднее: 3,86666666666667  "
                                   "Минимум: 0,1  Максимум: 10"));
  }

  // Shift with the arrows extends the selection: at the grid's edges it asks neither
  // to append a record nor to mark one, and no record changes.
  void ShiftArrowsAtTheEdgesOnlyExtendTheSelection() {
    TTableWindow* w = OpenFive();
    TStringGrid* grid = w->DataGrid();
    grid->setFocus();
    grid->SetCurrentCell(1, 4);
    QTest::keyClick(grid, Qt::Key_Left, Qt::ShiftModifier);
    grid->SetCurrentCell(2, 4);
    for (int i = 0; i < 3; ++i) QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Left, Qt::ShiftModifier);
    const TGridRect range = grid->Selection();
    QCOMPARE((QList<int>{range.Left, range.Top, range.Right, range.Bottom}), (QList<int>{1, 4, 2, 5}));
    QCOMPARE(f_.Modal->Messages, QStringList());
    QCOMPARE(FileNow(), FiveRecords());
  }

  // Hiding the current cell's column moves the current cell to the next column shown
  // (the one before at the right end), so that a typed key edits a field in sight.
  void HidingTheCurrentColumnMovesTheCurrentCell() {
    TTableWindow* w = OpenFive();
    TStringGrid* grid = w->DataGrid();
    grid->SetCurrentCell(2, 3);
    w->ShowColumn(2, false);
    QCOMPARE(grid->Col(), 3);
    QCOMPARE(grid->Row(), 3);
    grid->SetCurrentCell(4, 2);
    w->ShowColumn(4, false);
    QCOMPARE(grid->Col(), 3);
    w->ShowColumn(3, false);  // the mark column is the last one shown
    QCOMPARE(grid->Col(), 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->Col(), 1);
  }

  // The quick filter of a frozen cell's context menu takes that cell's value, also
  // while the grid is scrolled sideways under it.
  void QuickFilterOfAFrozenCellTakesItsValue() {
    TTableWindow* w = OpenFive();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TStringGrid* grid = w->DataGrid();
    w->SortByColumn(2, false);  // 4, 2, 5, 1, 3
    w->FreezeColumns(2);        // the mark and NAME
    for (int c = 3; c < grid->ColCount(); ++c) grid->SetColWidth(c, 700);
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const QPoint at = grid->viewport()->mapTo(
        grid, QPoint(grid->ColWidth(1) + 5, grid->verticalHeader()->sectionViewportPosition(1) + 5));  // Bob
    QWidget* frozen = grid->childAt(at);
    QVERIFY(frozen && frozen != grid->viewport());
    // Right-clicks at, answering the menu with "равно"; what the menu offered it as.
    const auto quickEqualAt = [grid](const QPoint& point) {
      QString chosen;
      QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
          if (auto* equal = menu->findChild<QAction*>("QuickEqual")) {
            chosen = equal->text();
            equal->trigger();
          }
          menu->close();
        }
      });
      QWidget* target = grid->childAt(point);
      QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFrom(grid, point), grid->mapToGlobal(point));
      QApplication::sendEvent(target, &event);
      return chosen;
    };
    QCOMPARE(quickEqualAt(at), QString("равно"));
    QCOMPARE(w->ViewChoice().Filter, std::string("TRIM(NAME) == \"Bob\""));
    QCOMPARE(ShownRecordNumbers(w), QStringList{"2"});
    // A cell of the scrolled part: its own column.
    w->ClearFilter();
    const QPoint flag = grid->viewport()->mapTo(
        grid, QPoint(grid->viewport()->width() - 20, grid->verticalHeader()->sectionViewportPosition(0) + 5));
    QCOMPARE(grid->childAt(flag), grid->viewport());
    QCOMPARE(grid->columnAt(grid->viewport()->width() - 20), 3);
    QCOMPARE(quickEqualAt(flag), QString("равно"));
    QCOMPARE(w->ViewChoice().Filter, std::string("FLAG = .F."));
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"4", "2"}));
  }

  // A paste into a sorted, filtered view writes the shown records, row by row in the
  // order shown, and no other.
  void PasteGoesToTheShownRecordsInTheirOrder() {
    TTableWindow* w = OpenFive();
    QCOMPARE(w->SetFilter("FLAG"), std::nullopt);
    w->SortByColumn(3, false);  // by AMOUNT: 5 (0,10), 1 (1,50), 3 (3,25)
    QCOMPARE(ShownRecordNumbers(w), (QStringList{"5", "1", "3"}));
    w->DataGrid()->SetSelection({2, 1, 2, 1});
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    QCOMPARE(w->PasteText("one\t1\ntwo\t2\n"), QString());
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(NameOnDisk(5), std::string("one       "));
    QCOMPARE(NameOnDisk(1), std::string("two       "));
    QCOMPARE(RecordBytes(FileNow(), 1).substr(AmountAt, 8), std::string("    2.00"));
    for (uint32_t n : {2u, 3u, 4u}) QCOMPARE(RecordBytes(FileNow(), n), RecordBytes(FiveRecords(), n));
    w->Undo();
    QCOMPARE(FileNow().substr(32), FiveRecords().substr(32));
  }
};

QTEST_MAIN(TWorkingViewTest)
#include "tst_workingview.moc"
