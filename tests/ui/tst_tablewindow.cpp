// The table window: loading a table into its grids and information page, the
// numeric normalisation, the status line, the layout and the menu commands' keys.
#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "foundation/Clock.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"
#include "ui/TableWindow.h"

namespace {

// Five fields of 30, 8, 1, 8 and 10 bytes, 57 in all; with the deletion mark in front a record
// takes 58 bytes, and the header takes 32 + 5 * 32 + 1 = 193. The tests below count on these sums
// for the information page and for finding a mark in the file, and on the field order for grid
// columns, so a changed length or a moved field has to be followed there.
const std::vector<TFieldSpec> PeopleFields = {{"NAME", 'C', 30, 0},
                                              {"AMOUNT", 'N', 8, 2},
                                              {"FLAG", 'L', 1, 0},
                                              {"BORN", 'D', 8, 0},
                                              {"NOTES", 'M', 10, 0}};

// Three records, the second marked deleted. The amounts have no decimals, one and four against the
// field's two, so loading has to pad two of them and cut the third. NOTES gets no value and shows
// as ten blanks. The last three arguments are the header's year, month and day bytes: 5, 3, 9 is
// shown as 09.03.2005.
std::string PeopleImage(uint8_t version = 0x83) {
  return TableImage(
      version, PeopleFields,
      {RecordImage(PeopleFields, false, {"Иванов", "5", "T", "20240309"}),
       RecordImage(PeopleFields, true, {"Петров", "5.5", "F", "20231231"}),
       RecordImage(PeopleFields, false, {"Smith", "5.1234", "F", "20000101"})},
      5, 3, 9);
}

// Character cells keep their trailing blanks in the grid, so expected names are filled up to the
// field's length: "Smith" becomes 5 letters and 25 blanks for NAME. Longer text is not cut.
QString Padded(const QString& text, int width) { return text.leftJustified(width, ' '); }

}  // namespace

// Tests usually write a table image under the fixture's base path, adding ".dbf" themselves, then
// open a window on the base path and compare its grids, labels and status text. Grid cells are
// addressed column first, then row; row 0 holds the headers, column 0 the record number and column
// 1 the deletion mark, so field i, counted from 0, stands in column i + 2.
class TTableWindowTest : public QObject {
  Q_OBJECT

private:
  // Reads a value of the information page by its label's name, "L1" to "L8". It goes through the
  // fixture's window, so Open has to come first.
  QString Value(int i) const {
    return f_.Window->findChild<QLabel*>(QString("L%1").arg(i))->text();
  }
  // The window stays with the fixture, which is why tests may ignore the returned pointer and
  // still read labels through Value.
  TTableWindow* Open(const std::string& basePath) { return f_.Open(basePath); }

  TTableWindowFixture f_;

private slots:
  // Qt Test runs init and cleanup around every test function, and around each data row of one, so
  // no window or file state is meant to pass from row to row.
  void init() { f_.Init(); }
  // Anything the fixture reports while cleaning up fails the test that has just run, even when its
  // own checks passed.
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void FillsDataGridWithRecordsMarksAndHeaders() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);

    // Seven columns are the number, the mark and five fields; four rows are the header and three
    // records.
    QCOMPARE(w->DataGrid()->ColCount(), 7);
    QCOMPARE(w->DataGrid()->RowCount(), 4);
    QCOMPARE(w->DataGrid()->Cell(0, 0), QString("№"));
    QCOMPARE(w->DataGrid()->Cell(1, 0), QString("Удалена"));
    QCOMPARE(w->DataGrid()->Cell(2, 0), QString("NAME"));
    // A memo field's header carries a suffix after its name, which also counts in the column's
    // width below.
    QCOMPARE(w->DataGrid()->Cell(6, 0), QString("NOTES(MEMO)"));
    // Column 0 counts records from 1, and the deleted second record keeps its number and its row.
    for (int row = 1; row <= 3; ++row) QCOMPARE(w->DataGrid()->Cell(0, row), QString::number(row));
    QCOMPARE(w->DataGrid()->Cell(1, 1), QString());
    QCOMPARE(w->DataGrid()->Cell(1, 2), QString("*"));
    QCOMPARE(w->DataGrid()->Cell(1, 3), QString());
    QCOMPARE(w->DataGrid()->Cell(2, 1), Padded("Иванов", 30));
    QCOMPARE(w->DataGrid()->Cell(2, 3), Padded("Smith", 30));
    QCOMPARE(w->DataGrid()->Cell(4, 1), QString("Да"));
    QCOMPARE(w->DataGrid()->Cell(4, 2), QString("Нет"));
    QCOMPARE(w->DataGrid()->Cell(5, 1), QString("09.03.2024"));
    QCOMPARE(w->DataGrid()->Cell(6, 1), QString(10, ' '));
    QVERIFY(!w->NoRecords());
    // 10 px per character of the header or the field length, whichever is larger.
    QCOMPARE(w->DataGrid()->ColWidth(2), 300);
    // AMOUNT has 6 letters but 8 bytes, giving 8 * 10 = 80. For NOTES the header wins:
    // "NOTES(MEMO)" has 11 characters against a length of 10, giving 110.
    QCOMPARE(w->DataGrid()->ColWidth(3), 80);
    QCOMPARE(w->DataGrid()->ColWidth(6), 110);
    // The number and mark columns have no field behind them, so the ten-pixel rule does not apply
    // and they stay at the grid's default.
    QCOMPARE(w->DataGrid()->ColWidth(0), w->DataGrid()->DefaultColWidth());
    QCOMPARE(w->DataGrid()->ColWidth(1), w->DataGrid()->DefaultColWidth());
  }

  void FillsFieldGridNumberedFromZero() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);

    // One header row and five fields.
    QCOMPARE(w->FieldsGrid()->RowCount(), 6);
    const QStringList header = {"№", "Имя", "Тип", "Размер", "Dec"};
    for (int c = 0; c < 5; ++c) QCOMPARE(w->FieldsGrid()->Cell(c, 0), header[c]);
    // Row 2 is the second field, yet its number is "1": the first column holds the field's index
    // from 0, while the grid row is that index plus one.
    const QStringList amount = {"1", "AMOUNT", "N", "8", "2"};
    for (int c = 0; c < 5; ++c) QCOMPARE(w->FieldsGrid()->Cell(c, 2), amount[c]);
    QCOMPARE(w->FieldsGrid()->Cell(0, 1), QString("0"));
    QCOMPARE(w->FieldsGrid()->Cell(2, 5), QString("M"));
    const int widths[5] = {38, 121, 48, 49, 55};
    for (int c = 0; c < 5; ++c) QCOMPARE(w->FieldsGrid()->ColWidth(c), widths[c]);
  }

  // The expected number is the low three bits of the version byte, while the words depend on the
  // whole byte. So 0x8B (binary 1000 1011) gives 3 just as 0x83 does but is named dBase IV, and
  // 0x30 gives 0. The rows that expect a memo are those with the top bit, 0x80, set.
  void InfoPageReadsHeader_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("type");
    QTest::newRow("memo flag, type 3") << 0x83 << "Есть" << "3 (dBase III с мемо-файлом)";
    QTest::newRow("type 3 without memo") << 0x03 << "Нет" << "3 (dBase III)";
    QTest::newRow("type 0") << 0x30 << "Нет" << "0 (Visual FoxPro)";
    QTest::newRow("dBase IV with memo") << 0x8B << "Есть" << "3 (dBase IV с мемо-файлом)";
    QTest::newRow("unknown") << 0x07 << "Нет" << "7 (неизвестный формат)";
  }

  void InfoPageReadsHeader() {
    QFETCH(int, version);
    QFETCH(QString, memo);
    QFETCH(QString, type);
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage(static_cast<uint8_t>(version)));
    Open(base);

    QCOMPARE(Value(1), QString("people"));
    QCOMPARE(Value(2), QString("5"));
    QCOMPARE(Value(3), QString("3"));
    QCOMPARE(Value(4), memo);
    // The record size includes the mark byte: 1 + 30 + 8 + 1 + 8 + 10 = 58.
    QCOMPARE(Value(5), QString("58"));
    // The offset of the first record is the 32-byte header, 32 bytes for each of the five fields
    // and one closing byte, 193 in all.
    QCOMPARE(Value(6), QString::number(32 + 5 * 32 + 1));
    // Year byte 5 is below 100 and so is taken as a year modulo 100, here 2005.
    QCOMPARE(Value(7), QString("09.03.2005"));
    QCOMPARE(Value(8), type);
    const QStringList captions = {"Имя БД:",         "Кол-во полей:",
                                  "Кол-во записей:", "Наличие МЕМО-полей:",
                                  "Размер  записи:", "Смещение к первой записи:",
                                  "Дата последнего изменения:", "Тип БД:"};
    // Caption labels are numbered from 1, the list from 0. The texts are compared exactly, down to
    // the two blanks inside "Размер  записи:".
    for (int i = 0; i < 8; ++i)
      QCOMPARE(f_.Window->findChild<QLabel*>(QString("Label%1").arg(i + 1))->text(), captions[i]);
  }

  // Year bytes from 100 on count from 1900 (127 is 2027, as other programs write it),
  // smaller ones are the year modulo 100 (as this engine writes it) up to this year
  // (the clock says 2027 here); the date shows as the program's dates are.
  void InfoPageShowsTheHeaderDateAsDayMonthYear_data() {
    // With the clock at 2027 the turning point lies between 27 and 28: 27 is not later than this
    // year and gives 2027, while 28 would be 2028 and falls back to 1928. A byte of 100 or more
    // does not depend on the clock: 1900 + 124 = 2024.
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("shown");
    QTest::newRow("127") << 127 << 1 << 2 << "02.01.2027";
    QTest::newRow("124, leap day") << 124 << 2 << 29 << "29.02.2024";
    QTest::newRow("this year modulo 100") << 27 << 1 << 2 << "02.01.2027";
    QTest::newRow("an earlier year modulo 100") << 24 << 3 << 9 << "09.03.2024";
    QTest::newRow("a later year: the last century") << 28 << 1 << 1 << "01.01.1928";
    QTest::newRow("99") << 99 << 12 << 31 << "31.12.1999";
    QTest::newRow("year byte 0") << 0 << 1 << 1 << "01.01.2000";
  }

  void InfoPageShowsTheHeaderDateAsDayMonthYear() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, shown);
    // The clock has to be set before the window opens, because the date text is already in its
    // label when Open returns. A fixed year keeps the rows for 27 and 28 on their own sides of the
    // limit whatever day the test runs.
    const TClockGuard clock([] {
      TDateParts now;
      now.Year = 2027, now.Month = 1, now.Day = 2, now.Hour = 12;
      return now;
    });
    const std::string base = f_.Path("dated");
    WriteFileBytes(base + ".dbf", TableImage(0x03, PeopleFields, {},
                                             static_cast<uint8_t>(year), static_cast<uint8_t>(month),
                                             static_cast<uint8_t>(day)));
    Open(base);
    QCOMPARE(Value(7), shown);
  }

  // Nothing stored shows as nothing: a blank number, date or logical is an empty cell
  // (not 0, 0,00, 01.01.1900 or Нет), as is the empty date 00000000 and the logical
  // "?" of no value; logicals show as words, every number with the decimal comma.
  void BlankValuesShowAsEmptyCellsAndValuesInRussian_data() {
    // Each stored value is exactly as long as its field, because the test puts it over the field's
    // bytes in a finished record. Values of zero bytes are built with an explicit size, since a
    // plain literal would end at the first zero.
    QTest::addColumn<int>("col");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("blank N with decimals") << 2 << QByteArray("        ") << "";
    QTest::newRow("N of zero bytes") << 2 << QByteArray(8, '\0') << "";
    QTest::newRow("zero N") << 2 << QByteArray("    0.00") << "0,00";
    QTest::newRow("negative N") << 2 << QByteArray("  -10.00") << "-10,00";
    QTest::newRow("blank whole N") << 3 << QByteArray("     ") << "";
    QTest::newRow("zero whole N") << 3 << QByteArray("    0") << "0";
    QTest::newRow("blank F") << 4 << QByteArray("        ") << "";
    QTest::newRow("F as other programs write it") << 4 << QByteArray("   0.000") << "0,000";
    QTest::newRow("negative F") << 4 << QByteArray(" -10.500") << "-10,500";
    QTest::newRow("F short of its decimals") << 4 << QByteArray("     1.5") << "1,500";
    QTest::newRow("blank D") << 5 << QByteArray("        ") << "";
    QTest::newRow("empty date of other programs") << 5 << QByteArray("00000000") << "";
    QTest::newRow("date") << 5 << QByteArray("20240309") << "09.03.2024";
    QTest::newRow("first day of 1900") << 5 << QByteArray("19000101") << "01.01.1900";
    QTest::newRow("blank L") << 6 << QByteArray(" ") << "";
    QTest::newRow("L not initialised") << 6 << QByteArray("?") << "";
    QTest::newRow("L zero byte") << 6 << QByteArray(1, '\0') << "";
    QTest::newRow("true") << 6 << QByteArray("T") << "Да";
    QTest::newRow("yes") << 6 << QByteArray("y") << "Да";
    QTest::newRow("false") << 6 << QByteArray("F") << "Нет";
    QTest::newRow("no") << 6 << QByteArray("N") << "Нет";
    QTest::newRow("text keeps its blanks") << 7 << QByteArray("    ") << "    ";
  }

  void BlankValuesShowAsEmptyCellsAndValuesInRussian() {
    QFETCH(int, col);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    // One field for each kind of value, in columns 2 to 7 of the grid. N comes both with and
    // without decimals, because a zero must show as "0,00" in one and "0" in the other.
    const std::vector<TFieldSpec> fields = {{"AMOUNT", 'N', 8, 2}, {"COUNT", 'N', 5, 0},
                                            {"RATE", 'F', 8, 3},   {"BORN", 'D', 8, 0},
                                            {"L", 'L', 1, 0},      {"CODE", 'C', 4, 0}};
    // Starts from a record with ordinary values in all fields, so that only the column under test
    // holds the unusual bytes.
    std::string record = RecordImage(fields, false, {"1.00", "1", "1.000", "20000101", "T", "x"});
    // The search starts at 1 to step over the deletion mark, then adds the lengths of the fields
    // before the wanted column. For column 4, RATE, that is 1 + 8 + 5 = 14.
    std::size_t at = 1;
    for (int c = 2; c < col; ++c) at += fields[static_cast<std::size_t>(c - 2)].Length;
    // Writes the raw bytes past RecordImage's own formatting. As the replaced part and the new one
    // are equally long, the record keeps its length and the later fields keep their places.
    record.replace(at, static_cast<std::size_t>(stored.size()), stored.toStdString());
    const std::string base = f_.Path("blanks");
    WriteFileBytes(base + ".dbf", TableImage(0x03, fields, {record}));
    TTableWindow* w = Open(base);
    QCOMPARE(w->DataGrid()->Cell(col, 1), shown);
    // The status line and a reload show the same.
    w->ShowCellInfo(col, 1);
    // The status line drops outer blanks, so the four blanks of CODE, which the grid keeps, are
    // expected here as empty text.
    QCOMPARE(w->findChild<QPlainTextEdit*>("M")->toPlainText(), shown.trimmed());
    w->LoadTable(1);
    QCOMPARE(w->DataGrid()->Cell(col, 1), shown);
    // The logical column takes the longer word although its name and field are one
    // character wide.
    const QFontMetrics metrics(w->DataGrid()->font());
    QVERIFY(w->DataGrid()->ColWidth(6) >= metrics.horizontalAdvance(QStringLiteral("Нет")) + 5);
  }

  // The rows fix the rule: the text is cut or filled with zeros to the wanted number of characters
  // after the first comma, and a missing comma is added. Whatever follows that comma counts as a
  // character, so "1,2,3" with 2 keeps "2," and gives "1,2,". With 0 decimals the text stays as it
  // is, even when it has a fraction.
  void NormalisesNumericText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no comma") << "5" << 2 << "5,00";
    QTest::newRow("short fraction padded") << "5,5" << 2 << "5,50";
    QTest::newRow("long fraction cut, not rounded") << "5,1299" << 2 << "5,12";
    QTest::newRow("empty") << "" << 2 << ",00";
    QTest::newRow("exact") << "-1,25" << 2 << "-1,25";
    QTest::newRow("comma without digits") << "1," << 3 << "1,000";
    QTest::newRow("first comma counts") << "1,2,3" << 2 << "1,2,";
    QTest::newRow("no decimals untouched") << "5,1234" << 0 << "5,1234";
  }

  void NormalisesNumericText() {
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // The function changes its argument in place and works on 1251 bytes, hence the conversion
    // before and after. Empty text becomes ",00" here, yet a blank number in the grid shows as an
    // empty cell, so blanks need their own handling when a table is loaded.
    std::string bytes = ToCp1251(text);
    NormaliseNumericText(bytes, decimals);
    QCOMPARE(FromCp1251(bytes), expected);
  }

  // Follows the same rule through a real load: the stored text has a point, the cell a comma, and
  // 5.1234 is cut to the field's two decimals. COUNT has none and gets no comma.
  void NumericCellsHoldTheirDecimalsAfterLoad() {
    const std::vector<TFieldSpec> fields = {{"SUM", 'N', 8, 2}, {"COUNT", 'N', 6, 0}};
    const std::string base = f_.Path("sums");
    WriteFileBytes(base + ".dbf",
                   TableImage(0x03, fields,
                              {RecordImage(fields, false, {"5", "12"}),
                               RecordImage(fields, false, {"5.5", "7"}),
                               RecordImage(fields, false, {"5.1234", "3"})}));
    TTableWindow* w = Open(base);
    QCOMPARE(w->DataGrid()->Cell(2, 1), QString("5,00"));
    QCOMPARE(w->DataGrid()->Cell(2, 2), QString("5,50"));
    QCOMPARE(w->DataGrid()->Cell(2, 3), QString("5,12"));
    QCOMPARE(w->DataGrid()->Cell(3, 1), QString("12"));
    // What the status line shows is the normalised text.
    w->ShowCellInfo(2, 2);
    QCOMPARE(w->findChild<QPlainTextEdit*>("M")->toPlainText(), QString("5,50"));
  }

  void NumericCellsAreDrawnAgainstTheRightEdge() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);
    // The cells' places and pixels are read below, so the window has to be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->DataGrid()->SetCurrentCell(6, 3);  // keep the selection away from the cells looked at
    const QImage image = w->DataGrid()->viewport()->grab().toImage();
    // The columns of pixels that hold text (darker than the cell's background).
    const auto inkColumns = [&image](const QRect& cell) {
      // Both stay -1 when the cell has no dark pixel. The left margin then comes out negative, so
      // a cell drawn without text fails the checks below instead of passing as well aligned.
      int first = -1, last = -1;
      for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
          if (qGray(image.pixel(x, y)) < 128) {
            if (first < 0) first = x;
            last = x;
            // One dark pixel is enough to count the column; the scan goes on with the next x.
            break;
          }
      // Returns the empty space on the left and on the right of the text, in pixels, not positions
      // in the image.
      return std::pair<int, int>(first - cell.left(), cell.right() - last);
    };
    // The model leaves out the header row and the number column, so its indexes are one less than
    // the grid's: row 0, column 2 is the grid's row 1, column 3, AMOUNT.
    const QRect amount = w->DataGrid()->visualRect(w->DataGrid()->model()->index(0, 2));
    const QRect name = w->DataGrid()->visualRect(w->DataGrid()->model()->index(0, 1));
    const auto [amountLeft, amountRight] = inkColumns(amount);
    const auto [nameLeft, nameRight] = inkColumns(name);
    // The number may end at most 3 pixels from the right edge and must leave room on its left; the
    // text in the next check has to begin 5 to 8 pixels from the left edge.
    QVERIFY2(amountLeft > 0 && amountRight <= 3, qPrintable(QString::number(amountRight)));
    QVERIFY2(nameLeft >= 5 && nameLeft <= 8, qPrintable(QString::number(nameLeft)));
  }

  void MissingTableGivesEmptyGridsAndNoMessage() {
    TTableWindow* w = Open(f_.Path("absent"));
    // Lets the event loop run for a moment, so that a message put up after opening would have been
    // caught before the list is checked.
    QTest::qWait(50);
    QVERIFY(f_.Modal->Messages.isEmpty());
    // Without a table the grid still has its header row, one empty row and the two columns that
    // belong to no field. The fields grid keeps its headers in the same way.
    QCOMPARE(w->DataGrid()->RowCount(), 2);
    QCOMPARE(w->DataGrid()->ColCount(), 2);
    QCOMPARE(w->DataGrid()->Cell(1, 1), QString());
    QCOMPARE(w->FieldsGrid()->RowCount(), 2);
    QCOMPARE(w->FieldsGrid()->Cell(1, 0), QString("Имя"));
    QCOMPARE(w->FieldsGrid()->Cell(1, 1), QString());
  }

  // A reload must not clear the grids or labels before the new table has been read: here the file
  // is gone, and all three records and their count have to stay.
  void FailedReloadLeavesWindowAsItWas() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);
    std::filesystem::remove(base + ".dbf");
    w->LoadTable(0);
    QCOMPARE(w->DataGrid()->RowCount(), 4);
    QCOMPARE(w->DataGrid()->Cell(2, 1), Padded("Иванов", 30));
    QCOMPARE(Value(3), QString("3"));
  }

  void ReloadOfEmptiedTableLeavesOneEmptyRow() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);
    // Puts the current cell on the last record, a row that will no longer exist after the reload.
    w->DataGrid()->SetCurrentCell(3, 3);
    WriteFileBytes(base + ".dbf", TableImage(0x03, PeopleFields, {}));
    w->LoadTable(1);
    // An emptied table looks like one blank record, as the grid keeps a row under its header;
    // NoRecords is what tells the two apart.
    QVERIFY(w->NoRecords());
    QCOMPARE(w->DataGrid()->RowCount(), 2);
    for (int c = 0; c < w->DataGrid()->ColCount(); ++c)
      QCOMPARE(w->DataGrid()->Cell(c, 1), QString());
    QCOMPARE(w->DataGrid()->Cell(2, 0), QString("NAME"));
    // The current row falls back from 3 to 1, the only row left, while the column is kept because
    // the fields are the same.
    QCOMPARE(w->DataGrid()->Row(), 1);
    QCOMPARE(w->DataGrid()->Col(), 3);
  }

  void ReloadKeepsCurrentCell() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);
    // Column and row differ here, so a reload that mixed them up or went back to the first cell
    // would be noticed.
    w->DataGrid()->SetCurrentCell(4, 2);
    w->LoadTable(1);
    QCOMPARE(w->DataGrid()->Col(), 4);
    QCOMPARE(w->DataGrid()->Row(), 2);
  }

  void StatusLineShowsCellOrDeletionMark() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);
    auto* m = w->findChild<QPlainTextEdit*>("M");
    w->ShowCellInfo(2, 1);
    // The cell holds the name filled up to 30 characters; the status line shows it without the
    // blanks.
    QCOMPARE(m->toPlainText(), QString("Иванов"));
    w->ShowCellInfo(1, 2);
    // In the mark column the status line explains the "*" in words, and for an unmarked record it
    // stays empty.
    QCOMPARE(m->toPlainText(), QString("Строка помечена на удаление"));
    w->ShowCellInfo(1, 1);
    QCOMPARE(m->toPlainText(), QString());
  }

  // The status text has to follow the current cell without a call to ShowCellInfo from the test.
  // Home stops at column 1, the mark, not at the number column, and since row 2 is the deleted
  // record the sentence about the mark appears.
  void StatusLineFollowsKeyboardMoves() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);
    auto* m = w->findChild<QPlainTextEdit*>("M");
    w->DataGrid()->setFocus();
    w->DataGrid()->SetCurrentCell(2, 1);
    QTest::keyClick(w->DataGrid(), Qt::Key_Down);
    QCOMPARE(w->DataGrid()->Row(), 2);
    QCOMPARE(m->toPlainText(), QString("Петров"));
    QTest::keyClick(w->DataGrid(), Qt::Key_Home);
    QCOMPARE(w->DataGrid()->Col(), 1);
    QCOMPARE(m->toPlainText(), QString("Строка помечена на удаление"));
  }

  void CheckBoxShowsAndHidesStatusLine() {
    TTableWindow* w = Open(f_.Path("absent"));
    auto* cb = w->findChild<QCheckBox*>("CB1");
    auto* m = w->findChild<QPlainTextEdit*>("M");
    QVERIFY(cb->isChecked());
    QCOMPARE(cb->text(), QString("Показывать полный текст"));
    // 200 px from the left, never over the page tabs.
    QVERIFY(cb->x() >= 200);
    auto* tabs = w->findChild<QTabWidget*>("PageControl1");
    // The tab bar's width depends on the font and captions, so the fixed 200 pixels alone would
    // not show that the box clears the tabs.
    QVERIFY(cb->x() >= tabs->tabBar()->sizeHint().width());
    QVERIFY(m->isVisible());
    QCOMPARE(m->height(), 64);
    QVERIFY(m->isReadOnly());
    cb->setChecked(false);
    QVERIFY(!m->isVisible());
    cb->setChecked(true);
    QVERIFY(m->isVisible());
  }

  // The names are the object names by which the actions are found, so renaming an action breaks
  // its row here. An ampersand marks the letter used with Alt, and text after a tab is shown in
  // the menu's shortcut column without setting a key.
  void PagesAndMenusCarryTheirCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("N2") << "N2" << "&Сортировка" << QKeySequence("Alt+S");
    QTest::newRow("N4") << "N4" << "&Замена" << QKeySequence("Ctrl+R");
    QTest::newRow("N13") << "N13" << "П&оиск" << QKeySequence("Ctrl+F");
    QTest::newRow("N14") << "N14" << "Искать &далее" << QKeySequence("F3");
    QTest::newRow("N6") << "N6" << "&Все пункты" << QKeySequence("Alt+C");
    QTest::newRow("N7") << "N7" << "Удалить &помеченные поля" << QKeySequence("Alt+R");
    QTest::newRow("N8") << "N8" << "Удалить &мусор в мемо-полях" << QKeySequence("Alt+M");
    QTest::newRow("N11") << "N11" << "Добавить строку (с &нулевыми значениями)"
                         << QKeySequence("Alt+I");
    QTest::newRow("N12") << "N12" << "Добавить с&троку" << QKeySequence("Ctrl+I");
    QTest::newRow("N21") << "N21" << "Д&ублировать строку" << QKeySequence("Ctrl+D");
    // Ctrl+Delete is taken by the grid as the key comes up: the menu lists it only.
    QTest::newRow("mark") << "MarkRecord" << "&Пометка на удаление\tCtrl+Del" << QKeySequence();
    QTest::newRow("N17") << "N17" << "В &начало" << QKeySequence("Alt+Up");
    QTest::newRow("N18") << "N18" << "В &конец" << QKeySequence("Alt+Down");
    QTest::newRow("N22") << "N22" << "Построчный &просмотр" << QKeySequence("F4");
  }

  void PagesAndMenusCarryTheirCaptions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    TTableWindow* w = Open(f_.Path("absent"));
    auto* action = w->findChild<QAction*>(name);
    // findChild gives null for an unknown name; stopping here keeps the lines below from using it.
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    // In Qt an action's key works only through a widget the action has been added to. Being in the
    // window's own list, the commands answer to their keys wherever the menus themselves are
    // placed.
    QVERIFY(w->actions().contains(action));
    const QList<QMenu*> menus = w->Menus();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->title(), QString("&Правка БД"));
    QCOMPARE(menus[1]->title(), QString("&Навигация"));
    auto* pages = w->findChild<QTabWidget*>("PageControl1");
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->tabText(0), QString("Данные"));
    QCOMPARE(pages->tabText(1), QString("Информация"));
    QCOMPARE(pages->tabText(2), QString("Поля"));
    QCOMPARE(pages->currentIndex(), 0);
  }

  // The menu's "Пометка на удаление" turns the mark of the current row over, as
  // Ctrl+Delete does.
  void MarkItemTurnsTheCurrentRowsMarkOver() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);
    // The column does not matter to the command, which takes the current row; a field column is
    // chosen to show that the mark cell need not be selected.
    w->DataGrid()->SetCurrentCell(3, 1);
    w->findChild<QAction*>("MarkRecord")->trigger();
    QCOMPARE(w->DataGrid()->Cell(1, 1), QString("*"));
    // The mark is the first byte of a record, so record 1 has it right after the header, at 193.
    // It has to be in the file as soon as the command returns, not only in the grid.
    QCOMPARE(ReadFileBytes(base + ".dbf").at(32 + 5 * 32 + 1), '*');
    w->findChild<QAction*>("MarkRecord")->trigger();
    QCOMPARE(w->DataGrid()->Cell(1, 1), QString());
  }

  // Going to the last row first makes the second call a real move. The first row is 1, since row 0
  // holds the headers.
  void NavigationMovesToFirstAndLastRow() {
    const std::string base = f_.Path("people");
    WriteFileBytes(base + ".dbf", PeopleImage());
    TTableWindow* w = Open(base);
    w->GoToLastRow();
    QCOMPARE(w->DataGrid()->Row(), 3);
    w->GoToFirstRow();
    QCOMPARE(w->DataGrid()->Row(), 1);
  }
};

QTEST_MAIN(TTableWindowTest)
#include "tst_tablewindow.moc"
