// Printing a table window's view: what is printed (shown columns in the header's
// order, shown records, the title), how rows fall on pages, and the preview.
#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QTest>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/PrintTable.h"
#include "ui/StringGrid.h"

namespace {

// The grid puts "№" and "Удалена" before these fields, so the printed column numbers run two ahead
// of this list.
const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"NOTE", 'C', 5, 0}};

// Record i holds the name "Имяi" and the amount i, so a printed cell tells which record it came
// from.
std::string Records(int count) {
  std::vector<std::string> records;
  for (int i = 1; i <= count; ++i)
    records.push_back(RecordImage(Fields, false, {QStringLiteral("Имя%1").arg(i), QString::number(i), "x"}));
  return TableImage(0x03, Fields, records);
}

}  // namespace

class TPrintTableTest : public QObject {
  Q_OBJECT

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void RowsFallOnPages() {
    // 1000 / 20 makes 50 lines, of which 47 are left for rows. A height of 50 has room for two
    // lines, and the result still stays at 1.
    QCOMPARE(RowsPerPage(1000, 20), 47);
    QCOMPARE(RowsPerPage(50, 20), 1);
    // An empty table still takes one page. 47 rows just fill a page, and the 48th opens the
    // second.
    QCOMPARE(PageCount(0, 47), 1);
    QCOMPARE(PageCount(47, 47), 1);
    QCOMPARE(PageCount(48, 47), 2);
  }

  // The shown records and columns, in the header's order, hidden ones left out; the
  // pages as many as the rows need.
  void PrintsTheViewAsShown() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", Records(150));
    TTableWindow* w = f_.Open(base);
    QCOMPARE(w->SetFilter("AMOUNT > 20"), std::nullopt);
    QHeaderView* header = w->DataGrid()->horizontalHeader();
    // Header sections do not count "№": 0 is "Удалена", 1 NAME, 2 AMOUNT, 3 NOTE.
    header->moveSection(2, 1);  // AMOUNT before NAME
    header->setSectionHidden(3, true);  // NOTE
    const TPrintTable table = w->PrintContent();
    QCOMPARE(table.Title, QString("people — ") + QDate::currentDate().toString("dd.MM.yyyy"));
    QCOMPARE(table.Headers, (QStringList{"№", "Удалена", "AMOUNT", "NAME"}));
    // Records 21 to 150 pass the filter: 150 - 20 = 130.
    QCOMPARE(table.Rows, 130);
    // Cell takes the printed column, then the row, both from 0. "№" keeps the record's own number,
    // 21, though it is the first row printed.
    QCOMPARE(table.Cell(0, 0), QString("21"));
    QCOMPARE(table.Cell(2, 0).trimmed(), QString("21,00"));
    QCOMPARE(table.Cell(3, 129), QString("Имя150"));
    QPdfWriter pdf(QString::fromStdString(f_.Path("out.pdf")));
    pdf.setResolution(96);
    const int pages = PaintTable(pdf, table);
    QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    QVERIFY(QFile(QString::fromStdString(f_.Path("out.pdf"))).size() > 0);
  }

  void CommandShowsThePreview() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", Records(3));
    TTableWindow* w = f_.Open(base);
    QString title;
    // The handler is queued before the trigger because the preview is modal: it has to close the
    // dialog itself, and the title is kept for the check afterwards.
    f_.Modal->Expect([&](QWidget* dialog) {
      title = dialog->windowTitle();
      QVERIFY(qobject_cast<QPrintPreviewDialog*>(dialog));
      qobject_cast<QDialog*>(dialog)->reject();
    });
    QAction* command = w->findChild<QAction*>("PrintCommand");
    QCOMPARE(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    command->trigger();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(title, QString("Печать: people"));
  }
};

QTEST_MAIN(TPrintTableTest)
#include "tst_printtable.moc"
