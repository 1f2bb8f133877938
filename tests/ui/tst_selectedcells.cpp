// Selected cells of a table window: their clipboard forms (tab-separated text and an
// HTML table), Ctrl+C in the grid, and the totals of selected numbers.
#include <QClipboard>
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
