// Selected cells of a table window: their clipboard forms (tab-separated text and an
// HTML table), Ctrl+C in the grid, and the totals of selected numbers.
#include <QClipboard>
#include <QLabel>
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
};

QTEST_MAIN(TSelectedCellsTest)
#include "tst_selectedcells.moc"
