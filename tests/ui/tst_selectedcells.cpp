// Selected cells of a table window: their clipboard forms (tab-separated text and an
// HTML table), Ctrl+C in the grid, and the totals of selected numbers.
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/ClipboardCells.h"
#include "ui/SelectionTotals.h"
#include "ui/StringGrid.h"

namespace {

const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}};

std::string ThreeRecords() {
  return TableImage(0x03, Fields,
                    {RecordImage(Fields, false, {"Иванов", "1.50"}), RecordImage(Fields, false, {"a<b>&", "12.00"}),
                     RecordImage(Fields, false, {"", "3.25"})});
}

const std::vector<TFieldSpec> ThreeFields = {{"NAME", 'C', 10, 0}, {"NOTE", 'C', 5, 0}, {"AMOUNT", 'N', 8, 2}};

std::string ThreeFieldRecords() {
  return TableImage(0x03, ThreeFields,
                    {RecordImage(ThreeFields, false, {"Иванов", "a", "1.50"}),
                     RecordImage(ThreeFields, false, {"Петров", "b", "12.00"}),
                     RecordImage(ThreeFields, false, {"Сидоров", "c", "3.25"})});
}

QString Copied(TTableWindow* w) {
  QTest::keyClick(w->DataGrid(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  return copied ? copied->text() : QString("nothing copied");
}

QString Totals(TTableWindow* w) { return w->findChild<QLabel*>("ViewStatus")->text(); }

}  // namespace

class TSelectedCellsTest : public QObject {
  Q_OBJECT

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void TabTextQuotesWhatWouldBreakIt() {
    QCOMPARE(CellsAsTabText({{"a", "b"}, {"", "c d"}}), QString("a\tb\n\tc d\n"));
    QCOMPARE(CellsAsTabText({{"x\ty", "say \"hi\"", "two\r\nlines"}}),
             QString("\"x\ty\"\t\"say \"\"hi\"\"\"\t\"two\r\nlines\"\n"));
    QCOMPARE(CellsAsHtmlTable({{"a<b>&", "два\nстроки"}}),
             QString("<table><tr><td>a&lt;b&gt;&amp;</td><td>два<br>строки</td></tr></table>"));
  }

  void TabTextReadsBackIntoCells() {
    QCOMPARE(CellsOfTabText("a\tb\r\n\tc\n"), (QList<QStringList>{{"a", "b"}, {"", "c"}}));
    QCOMPARE(CellsOfTabText("x"), QList<QStringList>{{"x"}});
    QCOMPARE(CellsOfTabText(""), QList<QStringList>{});
    const QList<QStringList> odd = {{"x\ty", "say \"hi\"", "two\r\nlines"}, {"", ""}};
    QCOMPARE(CellsOfTabText(CellsAsTabText(odd)), odd);
  }

  void TotalsOfTheNumbersAmongTheTexts_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("totals");
    QTest::newRow("three") << QStringList{"1,50", "12,00", "3,25"}
                           << "Количество: 3  Сумма: 16,75  Среднее: 5,58333333333333  Минимум: 1,5  Максимум: 12";
    QTest::newRow("blanks and words left out") << QStringList{"  -2", "", "abc", "1 000,5"}
                                               << "Количество: 2  Сумма: 998,5  Среднее: 499,25  Минимум: -2  Максимум: 1000,5";
    QTest::newRow("one number") << QStringList{"7", ""} << QString();
  }

  void TotalsOfTheNumbersAmongTheTexts() {
    QFETCH(QStringList, texts);
    QFETCH(QString, totals);
    QCOMPARE(SelectionTotalsText(texts).value_or(QString()), totals);
  }

  // Ctrl+C copies the selected block in both forms; the totals show for the number
  // cells of the selection, also in a filtered view.
  void CopyAndTotalsOfTheSelection() {
    const std::string base = f_.Path("t");
    WriteFileBytes(base + ".dbf", ThreeRecords());
    TTableWindow* w = f_.Open(base);
    w->DataGrid()->setFocus();
    w->DataGrid()->SetSelection({2, 1, 3, 2});
    QTest::keyClick(w->DataGrid(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text(), QString("Иванов\t1,50\na<b>&\t12,00\n"));
    QCOMPARE(copied->html(), QString("<table><tr><td>Иванов</td><td>1,50</td></tr><tr><td>a&lt;b&gt;&amp;</td>"
                                     "<td>12,00</td></tr></table>"));
    auto* line = w->findChild<QLabel*>("ViewStatus");
    QCOMPARE(line->text(), QString("Количество: 2  Сумма: 13,5  Среднее: 6,75  Минимум: 1,5  Максимум: 12"));
    QVERIFY(line->isVisibleTo(w));
    QCOMPARE(w->SetFilter("AMOUNT < 10"), std::nullopt);
    w->DataGrid()->SetSelection({2, 1, 3, 2});
    QCOMPARE(line->text(),
             QString("Показано 2 из 3    Количество: 2  Сумма: 4,75  Среднее: 2,375  Минимум: 1,5  Максимум: 3,25"));
    w->DataGrid()->SetSelection({3, 1, 3, 1});
    QCOMPARE(line->text(), QString("Показано 2 из 3"));
  }

  // Copy, totals and paste take the columns as the header shows them: a hidden one
  // is left out, a moved one is where it shows.
  void SelectionFollowsTheShownColumns() {
    const std::string base = f_.Path("t");
    WriteFileBytes(base + ".dbf", ThreeFieldRecords());
    TTableWindow* w = f_.Open(base);
    w->DataGrid()->setFocus();
    w->ShowColumn(3, false);  // NOTE
    w->DataGrid()->SetSelection({2, 1, 4, 2});
    QCOMPARE(Copied(w), QString("Иванов\t1,50\nПетров\t12,00\n"));
    QCOMPARE(Totals(w), QString("Количество: 2  Сумма: 13,5  Среднее: 6,75  Минимум: 1,5  Максимум: 12"));
    // A selection of NOTE alone (hidden) and AMOUNT, one row: one number, no totals.
    w->DataGrid()->SetSelection({3, 3, 4, 3});
    QCOMPARE(Copied(w), QString("3,25\n"));
    QCOMPARE(Totals(w), QString());
    w->ShowColumn(3, true);
    QHeaderView* header = w->DataGrid()->horizontalHeader();
    header->moveSection(header->visualIndex(3), header->visualIndex(1));  // AMOUNT before NAME
    w->DataGrid()->SetSelection({2, 1, 4, 1});
    QCOMPARE(Copied(w), QString("1,50\tИванов\ta\n"));
    // A paste from AMOUNT on goes on into NAME, which shows next to it.
    const std::string before = ReadFileBytes(base + ".dbf");
    w->DataGrid()->SetSelection({4, 2, 4, 2});
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    QCOMPARE(w->PasteText("7\tЖуков\n"), QString());
    QVERIFY(f_.Modal->AllAnswered());
    const std::string record = RecordBytes(ReadFileBytes(base + ".dbf"), 2);
    QCOMPARE(record.substr(1, 10), Win1251ToDos866(ToCp1251("Жуков")) + "     ");
    QCOMPARE(record.substr(16, 8), std::string("    7.00"));
    QCOMPARE(record.substr(11, 5), RecordBytes(before, 2).substr(11, 5));
    // NOTE is the last column shown: two values do not fit from it.
    w->DataGrid()->SetSelection({3, 1, 3, 1});
    QCOMPARE(w->PasteText("x\ty\n"),
             QString("Вставляемые ячейки (1 x 2) не помещаются в таблицу от выбранной ячейки; ничего не вставлено"));
    // A selection of a hidden column alone pastes nothing.
    w->ShowColumn(2, false);
    w->DataGrid()->SetSelection({2, 1, 2, 1});
    QCOMPARE(w->PasteText("x\n"),
             QString("Вставляемые ячейки (1 x 1) не помещаются в таблицу от выбранной ячейки; ничего не вставлено"));
  }

  // With frozen columns, a Shift+click from a frozen cell into the scrolled part
  // selects the range between, which copy and the totals see whole.
  void FrozenRangeIsCopiedAndTotalledWhole() {
    const std::string base = f_.Path("t");
    WriteFileBytes(base + ".dbf", ThreeFieldRecords());
    TTableWindow* w = f_.Open(base);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TStringGrid* grid = w->DataGrid();
    w->FreezeColumns(2);  // the mark and NAME
    grid->SetColWidth(3, 900);
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const int amountX = grid->horizontalHeader()->sectionViewportPosition(3) + 5;
    QVERIFY(amountX > grid->ColWidth(1) + grid->ColWidth(2));
    const auto point = [grid](int x, int row) {
      return grid->viewport()->mapTo(grid, QPoint(x, grid->verticalHeader()->sectionViewportPosition(row - 1) + 5));
    };
    const auto click = [grid](const QPoint& at, Qt::KeyboardModifiers modifiers) {
      QWidget* target = grid->childAt(at);
      QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(grid, at));
    };
    click(point(grid->ColWidth(1) + 5, 1), {});  // NAME of record 1, frozen
    QVERIFY(grid->childAt(point(grid->ColWidth(1) + 5, 1)) != grid->viewport());
    click(point(amountX, 3), Qt::ShiftModifier);
    QCOMPARE(Copied(w), QString("Иванов\ta\t1,50\nПетров\tb\t12,00\nСидоров\tc\t3,25\n"));
    QCOMPARE(Totals(w), QString("Количество: 3  Сумма: 16,75  Среднее: 5,58333333333333  Минимум: 1,5  Максимум: 12"));
  }

  // A pasted block is checked whole, asked once, written at once and undone as one step.
  void PasteWritesEveryValueOrNone() {
    const std::string base = f_.Path("t");
    WriteFileBytes(base + ".dbf", ThreeRecords());
    TTableWindow* w = f_.Open(base);
    const std::string original = ReadFileBytes(base + ".dbf");
    const QString blankName = w->DataGrid()->Cell(2, 3);
    w->DataGrid()->SetSelection({2, 2, 2, 2});
    // One value that does not fit its field: nothing written, nothing asked.
    const QString refused = w->PasteText("Петров\t5\nСидоров\tмного\n");
    QVERIFY2(refused.startsWith("Запись 3, поле AMOUNT: «много» — не число."), qPrintable(refused));
    QVERIFY(refused.endsWith("\nНичего не вставлено."));
    QCOMPARE(ReadFileBytes(base + ".dbf"), original);
    QCOMPARE(w->PasteText("a\tb\tc\n"),
             QString("Вставляемые ячейки (1 x 3) не помещаются в таблицу от выбранной ячейки; ничего не вставлено"));
    w->DataGrid()->SetSelection({1, 1, 1, 1});
    QCOMPARE(w->PasteText("*"), QString("Вставка идёт только в поля записей, не в пометку удаления"));
    // A whole block: one question, both records, one undo step.
    w->DataGrid()->SetSelection({2, 2, 3, 3});
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    QCOMPARE(w->PasteText("Петров\t5\nСидоров\t-1,5\n"), QString());
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{"Вставить значений: 4 в записях: 2?"});
    QCOMPARE(w->DataGrid()->Cell(2, 3), QString("Сидоров   "));
    QCOMPARE(w->DataGrid()->Cell(3, 2).trimmed(), QString("5,00"));
    const std::string pasted = ReadFileBytes(base + ".dbf");
    QCOMPARE(RecordBytes(pasted, 3).substr(11, 8), std::string("   -1.50"));
    QCOMPARE(RecordBytes(pasted, 1), RecordBytes(original, 1));
    QCOMPARE(w->findChild<QAction*>("UndoCommand")->text(), QString("Отменить: вставка значений: 4"));
    w->Undo();
    QCOMPARE(ReadFileBytes(base + ".dbf").substr(32), original.substr(32));
    QCOMPARE(w->DataGrid()->Cell(2, 3), blankName);
    w->Redo();
    QCOMPARE(ReadFileBytes(base + ".dbf").substr(32), pasted.substr(32));
    QCOMPARE(w->findChild<QAction*>("PasteCommand")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
  }
};

QTEST_MAIN(TSelectedCellsTest)
#include "tst_selectedcells.moc"
