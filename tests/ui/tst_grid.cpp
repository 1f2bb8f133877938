// TStringGrid: cell storage and addressing, headers, bulk fill, current cell,
// selection, sizes, movable rows, keys and the owner-draw hook.
#include "ui/StringGrid.h"
#include "ui/AppFont.h"
#include "ui/CellLinePainter.h"
#include "model/GridRowSource.h"
#include "ui/TextCodec.h"

#include "tests/ui/WindowLeakCheck.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Exercises the string grid through its own coordinates, where row 0 and column 0 are fixed, and
// through the Qt model, headers and viewport, where everything counts from 0 without them. The
// first tests check stored texts, bulk fills, the current cell, selection, sizes and input. The
// later ones compare images: the faster ways of drawing lines, cells and grid lines must give the
// same pixels as a plainer reference. Each test builds its own grid, and a window leak check is
// started before it and evaluated after it.
class TGridTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TWindowLeakCheck> leaks_;

  // Both counts include the fixed row and column, so MakeGrid(3, 3) has two by two data cells. The
  // grid is not shown; tests that need focus, clicks or final header sizes show it and wait for
  // exposure themselves.
  static std::unique_ptr<TStringGrid> MakeGrid(int cols, int rows) {
    auto grid = std::make_unique<TStringGrid>();
    grid->resize(600, 400);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    return grid;
  }

private slots:
  void init() { leaks_ = std::make_unique<TWindowLeakCheck>(); }
  // Runs after the test function has returned, when its local grid is already destroyed, so a
  // window still alive here was left behind.
  void cleanup() { DBF_CHECK_NO_LEAKED_WINDOWS(*leaks_); }

  void StoresCellsAndIgnoresCellsOutside() {
    auto grid = MakeGrid(4, 5);
    grid->SetCell(2, 3, QStringLiteral("Иванов"));
    // With 4 columns and 5 rows the last valid cell is (3, 4). These three writes lie one past the
    // columns, one past the rows and before the first column.
    grid->SetCell(4, 1, QStringLiteral("outside"));
    grid->SetCell(1, 5, QStringLiteral("outside"));
    grid->SetCell(-1, 0, QStringLiteral("outside"));
    QCOMPARE(grid->Cell(2, 3), QStringLiteral("Иванов"));
    // CellBytes gives the text in code page 1251, one byte for each of the six letters.
    QCOMPARE(grid->CellBytes(2, 3), std::string("\xC8\xE2\xE0\xED\xEE\xE2"));
    QCOMPARE(grid->Cell(4, 1), QString());
    QCOMPARE(grid->Cell(1, 5), QString());
    QCOMPARE(grid->Cell(3, 4), QString());
    grid->SetCellBytes(1, 1, "\xB9 1");
    QCOMPARE(grid->Cell(1, 1), QStringLiteral("№ 1"));
    // Overwriting a stored cell, earlier rows written after later ones.
    grid->SetCell(2, 1, QStringLiteral("a"));
    grid->SetCell(2, 3, QStringLiteral("b"));
    grid->SetCell(2, 1, QStringLiteral("c"));
    QCOMPARE(grid->Cell(2, 1), QStringLiteral("c"));
    // Row 2 lies between two written rows but was never written itself, so it has to read as empty
    // and not take a neighbour's text.
    QCOMPARE(grid->Cell(2, 2), QString());
    QCOMPARE(grid->Cell(2, 3), QStringLiteral("b"));
  }

  void ShowsFixedRowAndColumnAsHeaders() {
    auto grid = MakeGrid(3, 3);
    grid->SetCell(2, 0, QStringLiteral("NOTES(MEMO)"));
    grid->SetCell(0, 2, QStringLiteral("2"));
    grid->SetCell(2, 2, QStringLiteral("текст"));
    QAbstractItemModel* model = grid->model();
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->rowCount(), 2);
    // Sections and model indexes are one less than grid coordinates: the text of cell (2, 0) is
    // the header of section 1, and cell (2, 2) is index (1, 1).
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOTES(MEMO)"));
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("текст"));
    QVERIFY(!(model->flags(model->index(1, 1)) & Qt::ItemIsEditable));
  }

  void ResizingDropsCutCellsAndAddsEmptyOnes() {
    auto grid = MakeGrid(3, 4);
    grid->SetCell(1, 3, QStringLiteral("x"));
    grid->SetCell(2, 1, QStringLiteral("y"));
    // Row 3 held "x" and column 2 held "y"; both are cut off here. Growing back to the old size
    // below must bring empty cells, not the old texts.
    grid->SetRowCount(3);
    grid->SetColCount(2);
    QCOMPARE(grid->RowCount(), 3);
    QCOMPARE(grid->ColCount(), 2);
    grid->SetRowCount(4);
    grid->SetColCount(3);
    QCOMPARE(grid->Cell(1, 3), QString());
    QCOMPARE(grid->Cell(2, 1), QString());
    // The fixed row cannot be removed: a count of 0 becomes 1, which leaves the model without
    // rows.
    grid->SetRowCount(0);
    QCOMPARE(grid->RowCount(), 1);
    QCOMPARE(grid->model()->rowCount(), 0);
  }

  void FillKeepsFixedCellsEmptiesDataAndResetsOnce() {
    auto grid = MakeGrid(3, 4);
    grid->SetCell(0, 0, QStringLiteral("№"));
    grid->SetCell(1, 0, QStringLiteral("Удалена"));
    for (int r = 1; r < 4; ++r) {
      grid->SetCell(0, r, QString::number(r));
      grid->SetCell(1, r, QStringLiteral("*"));
    }
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    // The new counts and cells are readable through the grid at once, while the model goes on
    // reporting its old three rows until EndFill. Reads between the two calls must therefore go
    // through Cell.
    grid->BeginFill(4, 6);
    QCOMPARE(grid->ColCount(), 4);
    QCOMPARE(grid->RowCount(), 6);
    QCOMPARE(grid->model()->rowCount(), 3);  // the view still has the old size
    QCOMPARE(grid->Cell(0, 0), QStringLiteral("№"));
    QCOMPARE(grid->Cell(1, 0), QStringLiteral("Удалена"));
    QCOMPARE(grid->Cell(0, 2), QStringLiteral("2"));
    // This cell held "*". Data cells are emptied by BeginFill, while the fixed row and column keep
    // their texts until they are overwritten.
    QCOMPARE(grid->Cell(1, 2), QString());
    grid->SetCell(3, 0, QStringLiteral("NAME"));
    grid->SetCell(0, 3, QStringLiteral("30"));
    // The last row is written before the first one, so storing row 1 afterwards must neither lose
    // nor shift the text of row 5.
    grid->SetCell(3, 5, QStringLiteral("last"));
    grid->SetCell(3, 1, QStringLiteral("first"));
    QCOMPARE(grid->Cell(3, 5), QStringLiteral("last"));
    QCOMPARE(grid->Cell(3, 1), QStringLiteral("first"));
    QCOMPARE(grid->Cell(0, 1), QStringLiteral("1"));   // kept: not written yet
    QCOMPARE(grid->Cell(0, 2), QStringLiteral("2"));   // kept: padded over
    QCOMPARE(grid->Cell(0, 3), QStringLiteral("30"));
    // Row 4 did not exist before the fill and was not written in it, so there is no old number to
    // keep.
    QCOMPARE(grid->Cell(0, 4), QString());
    QCOMPARE(resets.count(), 0);
    grid->EndFill();
    // One reset for the whole fill is the point of the pair: the view learns of the new size and
    // all the new texts in a single step.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->model()->columnCount(), 3);
    QCOMPARE(grid->model()->index(4, 2).data().toString(), QStringLiteral("last"));
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("NAME"));
  }

  // A second fill reuses the columns' storage: nothing of the first fill may show
  // through, a reservation changes no text, and rewriting a stored row still works.
  void RefillShowsOnlyNewTextsOverReusedStorage() {
    auto grid = std::make_unique<TStringGrid>();
    grid->BeginFill(3, 1001);
    // A thousand texts, each longer than those of the second fill, so that leftovers would be easy
    // to see in the reused column.
    for (int r = 1; r < 1001; ++r) grid->SetCellBytes(2, r, "first fill " + std::to_string(r));
    grid->EndFill();
    grid->SetCell(2, 0, QStringLiteral("NAME"));

    grid->BeginFill(3, 4);
    // Reserves a mebibyte for a column that then gets only single letters: the size is a hint and
    // does not have to match what is written.
    grid->ReserveColBytes(2, 1 << 20);
    grid->ReserveColBytes(7, 10);  // outside the grid: ignored
    grid->SetCellBytes(2, 1, "a");
    grid->SetCellBytes(2, 3, "c");
    // Row 1 is written again after row 3 has been stored behind it; the later text has to win and
    // row 3 has to stay.
    grid->SetCellBytes(2, 1, "A");
    grid->EndFill();
    QCOMPARE(grid->Cell(2, 0), QStringLiteral("NAME"));
    QCOMPARE(grid->Cell(2, 1), QStringLiteral("A"));
    // The first fill had "first fill 2" in this cell and the second one skipped it, so any text
    // here would come from the old storage.
    QCOMPARE(grid->Cell(2, 2), QString());
    QCOMPARE(grid->Cell(2, 3), QStringLiteral("c"));
    QCOMPARE(grid->Cell(1, 2), QString());
    QCOMPARE(grid->model()->rowCount(), 3);
  }

  void HoldsMillionRowsOfTenColumns() {
    auto grid = std::make_unique<TStringGrid>();
    // One row more than a million, because the fixed row counts too. The 11 columns are likewise
    // the fixed one and ten of data.
    constexpr int GridRows = 1'000'001;
    grid->BeginFill(11, GridRows);
    std::string text;
    for (int r = 1; r < GridRows; ++r)
      for (int c = 0; c < 11; ++c) {
        // The number is different for each cell, as c stays below 11, so a text that landed in a
        // wrong row or column cannot pass. The largest is 1000000 * 11 + 10 = 11000010, well
        // within an int.
        text = std::to_string(r * 11 + c);
        grid->SetCellBytes(c, r, text);
      }
    grid->EndFill();
    QCOMPARE(grid->model()->rowCount(), GridRows - 1);
    QCOMPARE(grid->Cell(10, GridRows - 1), QString::number((GridRows - 1) * 11 + 10));
    QCOMPARE(grid->Cell(0, 500000), QString::number(500000 * 11));
    // Model index (123456, 4) is grid row 123457 and column 5, which gives 123457 * 11 + 5 =
    // 1358032.
    QCOMPARE(grid->model()->index(123456, 4).data().toString(), QString::number(123457 * 11 + 5));
  }

  void CurrentCellFollowsSettersAndSurvivesFill() {
    auto grid = MakeGrid(5, 10);
    QSignalSpy changed(grid.get(), &TStringGrid::CurrentCellChanged);
    grid->SetCurrentCell(3, 7);
    QCOMPARE(grid->Col(), 3);
    QCOMPARE(grid->Row(), 7);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 3);
    QCOMPARE(changed.at(0).at(1).toInt(), 7);
    // Column 0 is fixed, and column 5 and row 10 are one past the end of a 5 by 10 grid. Such
    // calls are ignored as a whole: the valid half of the pair is not taken over either.
    grid->SetCurrentCell(0, 2);   // fixed cells cannot be current
    grid->SetCurrentCell(5, 2);
    grid->SetCurrentCell(2, 10);
    QCOMPARE(grid->Col(), 3);
    QCOMPARE(grid->Row(), 7);
    grid->SetRow(9);
    grid->SetCol(4);
    QCOMPARE(grid->Row(), 9);
    QCOMPARE(grid->Col(), 4);
    grid->BeginFill(5, 10);
    grid->EndFill();
    QCOMPARE(grid->Col(), 4);
    QCOMPARE(grid->Row(), 9);
    // The current cell (4, 9) no longer exists in a 3 by 4 grid, so it moves to the nearest one
    // left, column 2 and row 3.
    grid->BeginFill(3, 4);
    grid->EndFill();
    QCOMPARE(grid->Col(), 2);
    QCOMPARE(grid->Row(), 3);
  }

  void SelectionCoversCellRangeOrWholeRows() {
    auto grid = MakeGrid(5, 10);
    grid->SetCurrentCell(2, 3);
    TGridRect single = grid->Selection();
    QCOMPARE((QList<int>{single.Left, single.Top, single.Right, single.Bottom}), (QList<int>{2, 3, 2, 3}));
    grid->SetRangeSelect(true);
    // The corners are given the wrong way round, as left 3, top 6, right 1, bottom 2. The grid
    // puts them in order and makes the top left cell (1, 2) the current one.
    grid->SetSelection({3, 6, 1, 2});
    TGridRect range = grid->Selection();
    QCOMPARE((QList<int>{range.Left, range.Top, range.Right, range.Bottom}), (QList<int>{1, 2, 3, 6}));
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(grid->Row(), 2);
    // With row selection the range runs over all data columns, 1 to 4, whichever column is
    // current; the fixed column 0 is not part of it.
    grid->SetRowSelect(true);
    grid->SetCurrentCell(2, 5);
    TGridRect row = grid->Selection();
    QCOMPARE((QList<int>{row.Left, row.Top, row.Right, row.Bottom}), (QList<int>{1, 5, 4, 5}));
  }

  void SizesApplyToViewAndSurviveFill() {
    auto grid = MakeGrid(4, 5);
    QCOMPARE(grid->ColWidth(2), grid->DefaultColWidth());
    grid->SetColWidth(2, 300);
    // The width of column 0 is that of the vertical header, and the height of row 0 that of the
    // horizontal one. They are compared only after show, when the view has laid its headers out.
    grid->SetColWidth(0, 50);
    grid->SetRowHeight(3, 40);
    grid->SetRowHeight(0, 30);
    QCOMPARE(grid->horizontalHeader()->sectionSize(1), 300);
    QCOMPARE(grid->verticalHeader()->sectionSize(2), 40);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QCOMPARE(grid->verticalHeader()->width(), 50);
    QCOMPARE(grid->horizontalHeader()->height(), 30);
    grid->BeginFill(4, 5);
    // This width is set while the view still has its state from before the fill, so it has to be
    // remembered and applied when EndFill resets the model, along with the sizes set earlier.
    grid->SetColWidth(3, 110);
    grid->EndFill();
    QCOMPARE(grid->horizontalHeader()->sectionSize(1), 300);
    QCOMPARE(grid->horizontalHeader()->sectionSize(2), 110);
    QCOMPARE(grid->verticalHeader()->sectionSize(2), 40);
    QCOMPARE(grid->ColWidth(3), 110);
    QCOMPARE(grid->RowHeight(3), 40);
    // A width the user drags is what ColWidth reports.
    grid->horizontalHeader()->resizeSection(0, 77);
    QCOMPARE(grid->ColWidth(1), 77);
  }

  void LogicalRowFollowsMovedRows() {
    auto grid = MakeGrid(2, 5);
    grid->SetRowsMovable(true);
    QVERIFY(grid->verticalHeader()->sectionsMovable());
    // Section 3 goes to the front, which makes the shown order of rows 4, 1, 2, 3. LogicalRow
    // takes a shown position, so 1 gives 4, 2 gives 1 and 4 gives 3; position 0 is the fixed row
    // and stays 0.
    grid->verticalHeader()->moveSection(3, 0);  // row 4 dragged to the top
    QCOMPARE(grid->LogicalRow(0), 0);
    QCOMPARE(grid->LogicalRow(1), 4);
    QCOMPARE(grid->LogicalRow(2), 1);
    QCOMPARE(grid->LogicalRow(4), 3);
  }

  void KeyDownCanStopTheMoveAndTextKeysGiveKeyPress() {
    auto grid = MakeGrid(4, 5);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->SetCurrentCell(1, 1);
    bool stopDown = true;
    QList<int> downs, presses, ups;
    connect(grid.get(), &TStringGrid::KeyDown, this, [&](QKeyEvent* e, bool& handled) {
      downs << e->key();
      // Setting handled keeps the grid from moving its current cell. The same key is sent twice,
      // first stopped and then let through, so the row stays 1 and then becomes 2.
      if (e->key() == Qt::Key_Down) handled = stopDown;
    });
    // Reading the first character relies on KeyPress arriving only for keys with a text; at(0) on
    // an empty string would be out of range.
    connect(grid.get(), &TStringGrid::KeyPress, this,
            [&](QKeyEvent* e, bool&) { presses << e->text().at(0).unicode(); });
    connect(grid.get(), &TStringGrid::KeyUp, this, [&](QKeyEvent* e) { ups << e->key(); });
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(grid->Row(), 1);
    stopDown = false;
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(grid->Row(), 2);
    QTest::keyClick(grid.get(), Qt::Key_A);        // no keyboard search moves the cell
    QTest::keyClick(grid.get(), Qt::Key_Return);
    QTest::keyClick(grid.get(), Qt::Key_Backspace);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(grid->Row(), 2);
    QCOMPARE(grid->Col(), 1);
    // Delete and Ctrl+A reach KeyDown but give no KeyPress, so three characters remain of the five
    // keys sent after the arrows.
    QCOMPARE(presses, (QList<int>{'a', '\r', '\b'}));
    // Only the first six keys are compared, those before Ctrl+A, so key events around the modifier
    // do not matter here.
    QCOMPARE(downs.mid(0, 6), (QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_A, Qt::Key_Return,
                                          Qt::Key_Backspace, Qt::Key_Delete}));
    QVERIFY(ups.contains(Qt::Key_Delete));
  }

  void DrawHookPaintsEveryVisibleDataCell() {
    auto grid = MakeGrid(3, 3);
    grid->SetCell(2, 1, QStringLiteral("5,5"));
    // A set, so a cell painted more than once counts once and the order of painting is left open.
    QSet<QString> drawn;
    grid->SetDrawCell([&](QPainter&, const QRect& rect, int col, int row, const QString& text, bool) {
      QVERIFY(rect.isValid());
      drawn << QStringLiteral("%1,%2:%3").arg(col).arg(row).arg(text);
    });
    grid->grab();
    // The names are "column,row:text" in grid coordinates. A fixed cell handed to the hook would
    // add an entry with a 0 and fail the comparison.
    QCOMPARE(drawn, (QSet<QString>{"1,1:", "2,1:5,5", "1,2:", "2,2:"}));
  }

  // The fixed cell "№" keeps its divider towards the column headers, also when the
  // grid is scrolled sideways and the first header shown is cut at its left.
  void CornerKeepsItsDividerWhenScrolledSideways_data() {
    QTest::addColumn<int>("scroll");
    QTest::newRow("not scrolled") << 0;
    QTest::newRow("scrolled into a column") << 37;
    QTest::newRow("scrolled to a column's start") << 80;
  }

  void CornerKeepsItsDividerWhenScrolledSideways() {
    QFETCH(int, scroll);
    TStringGrid grid;
    grid.SetColCount(8);
    grid.SetRowCount(5);
    grid.SetCell(0, 0, QStringLiteral("№"));
    for (int c = 1; c < 8; ++c) grid.SetColWidth(c, 80);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.horizontalScrollBar()->setValue(scroll);
    const QImage image = grid.grab().toImage();
    // The column of pixels at the corner's right edge, over the header's height, differs
    // from the header's face beside it in most of its rows: a line is drawn there.
    const int edge = grid.frameWidth() + grid.verticalHeader()->width() - 1;
    const int top = grid.frameWidth() + 2, bottom = grid.frameWidth() + grid.horizontalHeader()->height() - 3;
    int lined = 0;
    for (int y = top; y <= bottom; ++y)
      if (image.pixel(edge, y) != image.pixel(edge - 3, y)) ++lined;
    // Asks for more than half of the rows. With a header 24 pixels high the two ends are left out,
    // 20 rows are compared and at least 11 of them must differ.
    QVERIFY2(lined > (bottom - top + 1) / 2, qPrintable(QString("%1 of %2").arg(lined).arg(bottom - top + 1)));
  }

  void ClicksReportGridCoordinates() {
    auto grid = MakeGrid(3, 4);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QSignalSpy clicks(grid.get(), &TStringGrid::CellClicked);
    QSignalSpy doubles(grid.get(), &TStringGrid::CellDoubleClicked);
    // Model row 2 and column 1, that is grid column 2 and row 3, the numbers both signals have to
    // carry.
    const QRect cell = grid->visualRect(grid->model()->index(2, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The double click can add clicks of its own, so the count is only a lower bound and the
    // coordinates are taken from the first one.
    QVERIFY(clicks.count() >= 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 2);
    QCOMPARE(clicks.at(0).at(1).toInt(), 3);
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(doubles.at(0).at(0).toInt(), 2);
    QCOMPARE(doubles.at(0).at(1).toInt(), 3);
    QCOMPARE(grid->Row(), 3);
  }

  // The texts of the line painter's tests, left- and right-aligned.
  static void AddLineTexts() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("right");
    // Texts in random order and length over an alphabet of code page 1251 bytes, with
    // a fixed seed: each new character and pair goes through the tables once.
    quint32 seed = 1251;
    // A linear congruential generator that wraps at 32 bits. The shift drops the low bits, which
    // repeat after short periods in such a generator and would make poor lengths and indexes.
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    const auto sweep = [&](const std::string& alphabet) {
      QStringList texts;
      for (int i = 0; i < 400; ++i) {
        // Lengths run from 1 to 30, so no text of the sweep is empty; the empty one has a row of
        // its own below.
        std::string bytes(1 + next() % 30, ' ');
        for (char& b : bytes) b = alphabet[next() % alphabet.size()];
        texts << FromCp1251(bytes);
      }
      return texts;
    };
    std::string every, latin, cyrillic;
    for (int b = 0x20; b <= 0xFF; ++b) {
      const char c = static_cast<char>(b);
      every += c;
      if (b < 0x7F) latin += c;
      // Below 0x41 are the blank, digits and punctuation, from 0xC0 on the letters А to я. The
      // five single codes add Ё, ё, both angle quotes and the number sign, which lie outside that
      // range in code page 1251.
      if (b < 0x41 || b >= 0xC0 || b == 0xA8 || b == 0xB8 || b == 0xAB || b == 0xBB || b == 0xB9)
        cyrillic += c;
    }
    for (const bool right : {false, true}) {
      const char* side = right ? "right" : "left";
      QTest::addRow("latin %s", side) << QStringList{QStringLiteral("Smith 12")} << right;
      QTest::addRow("cyrillic %s", side)
          << QStringList{QString::fromUtf8("Фёдоров Пётр №7"), QString::fromUtf8("ТАРА Гора")}
          << right;
      QTest::addRow("number %s", side) << QStringList{QStringLiteral("-1234567,50")} << right;
      // Pairs that the font kerns or joins into one glyph.
      QTest::addRow("kerned and joined pairs %s", side)
          << QStringList{QStringLiteral("AVATAR"), QStringLiteral("Tour Yo LT"),
                         QStringLiteral("fi fl ffi"), QStringLiteral("W.A. Te, Ty."),
                         QStringLiteral("V, Y. P.")}
          << right;
      QTest::addRow("wider than the cell %s", side) << QStringList{QString(60, QChar('W'))} << right;
      // Blanks at the end matter most on the right side: whether they count towards the width
      // decides where the visible characters stand.
      QTest::addRow("trailing blanks %s", side)
          << QStringList{QStringLiteral("12  "), QString::fromUtf8("a\u00A0")} << right;
      QTest::addRow("line break %s", side) << QStringList{QStringLiteral("one\r\ntwo\tthree")} << right;
      QTest::addRow("empty %s", side) << QStringList{QString()} << right;
      QTest::addRow("punctuation of 1251 %s", side)
          << QStringList{QString::fromUtf8("a\u00ADb\u00A0c \u2014 \u00AB\u2116\u00BB \u2030 \u20AC")}
          << right;
      QTest::addRow("every character of 1251 %s", side) << sweep(every) << right;
      QTest::addRow("latin and common characters %s", side) << sweep(latin) << right;
      QTest::addRow("cyrillic and common characters %s", side) << sweep(cyrillic) << right;
      // Character fields padded with blanks, and blanks alone.
      QTest::addRow("padded fields %s", side)
          << QStringList{QString::fromUtf8("Петров") + QString(20, QChar(' ')), QString(6, QChar(' ')),
                         QStringLiteral(" 5 "), QStringLiteral("  a  b")}
          << right;
      // Glyphs that reach past their advance or below the line.
      QTest::addRow("overhanging glyphs %s", side)
          << QStringList{QStringLiteral("jjj fff"), QStringLiteral("Wj/"), QString::fromUtf8("ЁЙу Ддщ"),
                         QStringLiteral("ygpq_"), QStringLiteral("7777,77"), QStringLiteral("f")}
          << right;
    }
  }

  // The faster path of a cell's line gives the pixels of the line layout.
  void DrawCellLineDrawsAsTheLineLayout_data() { AddLineTexts(); }
  void DrawCellLineDrawsAsTheLineLayout() {
    QFETCH(QStringList, texts);
    QFETCH(bool, right);
    const Qt::Alignment alignment = right ? Qt::AlignRight : Qt::AlignLeft;
    const TStringGrid grid;
    // A cell of the usual size, a narrow one and one lower than a line.
    QRect cell;
    // Reads cell by reference, so the loop below has to set it before each call. With layout true
    // the text goes through QPainter::drawText, the reference; otherwise through the grid's own
    // path.
    const auto draw = [&](const QString& text, bool layout) {
      QImage image(160, 30, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(ProgramFont());
      painter.setClipRect(cell);
      // Left-aligned text starts 5 pixels in, right-aligned text may use the full width, and both
      // start 5 pixels down. The cell 17 pixels high thus leaves 12 for the line.
      const QRect area = cell.adjusted(right ? 0 : 5, 5, 0, 0);
      if (layout)
        painter.drawText(area, static_cast<int>(alignment | Qt::AlignTop) | Qt::TextSingleLine, text);
      else
        grid.DrawCellLine(painter, area, alignment, text);
      return image;
    };
    // Drawn the first time and again from what was kept.
    for (const QRect& size : {QRect(3, 2, 150, 24), QRect(3, 2, 40, 24), QRect(3, 2, 150, 17)}) {
      cell = size;
      // The grid lives across all sizes and texts, so the second round meets whatever the first
      // one kept; a wrong kept position or glyph shows up only there.
      for (int time = 1; time <= 2; ++time)
        for (const QString& text : texts)
          if (draw(text, false) != draw(text, true))
            QFAIL(qPrintable(QStringLiteral("\"%1\" in a cell of %2 x %3 differs from the line layout")
                                 .arg(text).arg(cell.width()).arg(cell.height())));
    }
  }

  // A line bound to its cell is drawn as if the painter were clipped to the cell, the
  // painter clipped only where the glyphs could reach out: glyphs that hang over
  // the cell's edges, text against the edges without margins, narrow and low cells;
  // with a frame around the cell painted over afterwards, and without.
  void BoundLineDrawsAsClippedToItsCell_data() { AddLineTexts(); }
  void BoundLineDrawsAsClippedToItsCell() {
    QFETCH(QStringList, texts);
    QFETCH(bool, right);
    const Qt::Alignment alignment = right ? Qt::AlignRight : Qt::AlignLeft;
    // Two painters, so that what one keeps from earlier texts cannot influence the other side of
    // the comparison.
    TCellLinePainter bound, clipped;
    QRect cell;
    int margin = 0, frame = 0;
    const auto draw = [&](const QString& text, bool clip) {
      QImage image(170, 40, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(ProgramFont());
      const QRect area = cell.adjusted(right ? 0 : margin, margin, 0, 0);
      if (clip) {
        painter.setClipRect(cell);
        clipped.Draw(painter, area, alignment, text);
        // Clipping ends before the frame is painted, since the frame lies outside the cell and
        // would be cut away.
        painter.setClipping(false);
      } else {
        // Here the painter gets no clip from the test. The cell and the frame width are passed
        // instead, and Draw has to keep the glyphs within them.
        bound.Draw(painter, area, alignment, text, cell, frame);
      }
      if (frame > 0) {
        const QRect outer = cell.adjusted(-frame, -frame, frame, frame);
        // Four strips directly around the cell. For the cell at (9, 8) of 150 by 24 and a frame of
        // 1 they lie at x 8 and 159 and at y 7 and 32. They hide glyph pixels that reach one pixel
        // out; with a frame of 0 nothing hides them.
        for (const QRect& side : {QRect(outer.left(), outer.top(), outer.width(), frame),
                                  QRect(outer.left(), cell.bottom() + 1, outer.width(), frame),
                                  QRect(outer.left(), outer.top(), frame, outer.height()),
                                  QRect(cell.right() + 1, outer.top(), frame, outer.height())})
          painter.fillRect(side, Qt::gray);
      }
      return image;
    };
    // The last size is the extreme one: 3 pixels wide with a margin of 5 gives left-aligned text
    // an area of width -2, where still nothing may appear outside the cell. The offset of 9 and 8
    // leaves white around the cell in which stray pixels show.
    for (const QRect& size : {QRect(9, 8, 150, 24), QRect(9, 8, 40, 24), QRect(9, 8, 150, 17),
                              QRect(9, 8, 150, 12), QRect(9, 8, 3, 24)})
      for (const int cellMargin : {5, 0, 1})
        for (const int coveredFrame : {0, 1}) {
          cell = size;
          margin = cellMargin;
          frame = coveredFrame;
          for (const QString& text : texts)
            if (draw(text, false) != draw(text, true))
              QFAIL(qPrintable(QStringLiteral("\"%1\" in a cell of %2 x %3 with margins of %4 and a "
                                              "frame of %5 differs from the clipped line")
                                   .arg(text).arg(cell.width()).arg(cell.height()).arg(margin)
                                   .arg(frame)));
        }
  }

  // The grid draws its own lines between the cells: they fall where a table view
  // draws its grid, over rows of their own heights, a moved row and a scrolled view.
  void GridLinesFallWhereTheViewDrawsThem() {
    auto grid = MakeGrid(7, 40);
    grid->SetRowsMovable(true);
    for (int col = 1; col < 7; ++col) grid->SetColWidth(col, 30 + 17 * col);
    // Each third row gets its own height, from 13 to 31 pixels, and the others keep the default,
    // so a line placed by an assumed common height would miss.
    for (int row = 1; row < 40; row += 3) grid->SetRowHeight(row, 12 + row % 20);
    grid->verticalHeader()->moveSection(2, 9);
    QTableView view;
    // The plain view has no fixed cells in its model, so 40 rows and 7 columns of the grid match
    // 39 and 6 here. All cells are empty on both sides, which leaves only the lines to compare.
    QStandardItemModel model(39, 6);
    view.setModel(&model);
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(grid.get()),
                                 static_cast<QAbstractItemView*>(&view)}) {
      v->resize(320, 260);
      v->setFocusPolicy(Qt::NoFocus);
    }
    // Lets the header take the low rows as they are; a larger minimum would raise them and move
    // the lines of the reference.
    view.verticalHeader()->setMinimumSectionSize(1);
    // Both widgets have the same outer size, so their headers must match too or the viewports
    // would differ in size and origin.
    view.verticalHeader()->setFixedWidth(grid->ColWidth(0));
    view.horizontalHeader()->setFixedHeight(grid->RowHeight(0));
    for (int col = 1; col < 7; ++col) view.horizontalHeader()->resizeSection(col - 1, grid->ColWidth(col));
    for (int row = 1; row < 40; ++row) view.verticalHeader()->resizeSection(row - 1, grid->RowHeight(row));
    view.verticalHeader()->moveSection(2, 9);
    // The plain view has neither a selection nor a current cell, so the grid must not paint one.
    grid->selectionModel()->clear();
    const auto lines = [](QAbstractItemView* v, int right, int down) {
      v->horizontalScrollBar()->setValue(right);
      v->verticalScrollBar()->setValue(down);
      return v->viewport()->grab().toImage();
    };
    for (const auto& [right, down] : {std::pair(0, 0), std::pair(2, 5), std::pair(5, 30)})
      QCOMPARE(lines(grid.get(), right, down), lines(&view, right, down));
  }

  // Cells show the base colour of the view, the selected one the highlight colour.
  void CellsShowBaseAndSelectionColours() {
    auto grid = MakeGrid(3, 3);
    grid->SetCurrentCell(2, 2);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    const QImage image = grid->viewport()->grab().toImage();
    const auto colourIn = [&](int col, int row) {
      const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
      // Samples near the bottom right corner, but 2 and 3 pixels inside, clear of the line at the
      // cell's edge. The cells are empty, so no glyph can be hit.
      return QColor(image.pixel(cell.right() - 2, cell.bottom() - 3));
    };
    QCOMPARE(colourIn(1, 1), grid->palette().color(QPalette::Base));
    QCOMPARE(colourIn(2, 1), grid->palette().color(QPalette::Base));
    QCOMPARE(colourIn(2, 2), grid->palette().color(QPalette::Highlight));
  }

  // Cells of a hook that draws cell lines are not clipped by the painter; they show
  // what the same hook shows clipped to its cells, and the grid's own drawing what a
  // clipped hook drawing it shows: over overhanging and overlong texts, narrow and low
  // cells, left- and right-aligned columns, a selected range, the current cell with
  // focus and a scrolled view.
  void CellLineHookPaintsAsAClippedOne() {
    auto grid = MakeGrid(7, 30);
    grid->setFont(ProgramFont());
    grid->resize(420, 300);
    grid->SetRangeSelect(true);
    const QStringList texts{QStringLiteral("jjj fff"), QString::fromUtf8("ЁЙу Ддщ Пётр"),
                            QStringLiteral("1234567,50"), QString(40, QChar('W')),
                            QStringLiteral("ygpq_ f"), QString(), QStringLiteral("a\tb")};
    // The step of 3 for each row shifts the seven texts, so a column shows different ones below
    // each other, and the six cells of a row all differ. Row 1, column 1 gets entry 4, "ygpq_ f".
    for (int row = 1; row < 30; ++row)
      for (int col = 1; col < 7; ++col) grid->SetCell(col, row, texts[(row * 3 + col) % texts.size()]);
    for (int col = 1; col < 7; ++col) grid->SetColWidth(col, 8 + 13 * col);
    for (int row = 1; row < 30; row += 4) grid->SetRowHeight(row, 9 + row % 17);
    const auto hook = [&grid](QPainter& painter, const QRect& rect, int col, int, const QString& text,
                              bool) {
      const bool right = col % 2 == 0;
      // Margins vary with the column: column 3 has none at all, column 1 has 1 at the left and 2
      // at the top, column 2 is right-aligned with 4 at the top. Text against the edge is where
      // missing clipping would show.
      grid->DrawCellLine(painter, rect.adjusted(right ? 0 : col % 3, col % 3 * 2, 0, 0),
                         right ? Qt::AlignRight : Qt::AlignLeft, text);
    };
    // Repeats what the grid draws without a hook: left-aligned text 5 pixels from the left and top
    // edges.
    const auto plain = [&grid](QPainter& painter, const QRect& rect, int, int, const QString& text,
                               bool) { grid->DrawCellLine(painter, rect.adjusted(5, 5, 0, 0), Qt::AlignLeft, text); };
    grid->show();
    grid->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // Without focus the current cell would lack its focus look in both images, and the comparison
    // would pass without covering it.
    QVERIFY(grid->hasFocus());
    const auto image = [&grid](const TStringGrid::TDrawCell& draw, TStringGrid::TCellClip clip) {
      if (draw)
        grid->SetDrawCell(draw, clip);
      else
        grid->SetDrawCell({});
      return grid->viewport()->grab().toImage();
    };
    using Clip = TStringGrid::TCellClip;
    for (const auto& [right, down] : {std::pair(0, 0), std::pair(2, 7), std::pair(4, 18)}) {
      // The range moves with the scroll position, rows 9 to 12 for a value of 7. It is set before
      // the scroll bars, because a new current cell can scroll itself into view.
      grid->SetSelection({2, down + 2, 4, down + 5});
      grid->horizontalScrollBar()->setValue(right);
      grid->verticalScrollBar()->setValue(down);
      QCOMPARE(image(hook, Clip::CellLines), image(hook, Clip::Painter));
      QCOMPARE(image({}, Clip::Painter), image(plain, Clip::Painter));
    }
  }

  // The grid paints its cells itself in the style whose per-cell panel it knows; it
  // shows what the view's own painting shows in that style (through a proxy of it,
  // which the grid leaves to the view): over hidden columns, a moved row, rows of
  // their own heights, a selected range, the current cell with focus, scroll positions
  // and a region that cuts through cells.
  void OwnCellPaintingShowsWhatTheViewPaints() {
    auto grid = MakeGrid(8, 40);
    grid->setFont(ProgramFont());
    grid->resize(460, 330);
    grid->SetRangeSelect(true);
    grid->SetRowsMovable(true);
    for (int row = 1; row < 40; ++row)
      for (int col = 1; col < 8; ++col)
        grid->SetCell(col, row, (col % 3 == 0 ? QString::fromUtf8("Яч %1 уду %2") : QStringLiteral("Wy %1 gj %2"))
                                    .arg(row)
                                    .arg(QString(col, QChar(col % 3 == 0 ? u'Щ' : u'W'))));
    for (int col = 1; col < 8; ++col) grid->SetColWidth(col, 20 + 15 * col);
    for (int row = 1; row < 40; row += 3) grid->SetRowHeight(row, 11 + row % 19);
    // Section 2 is grid column 3, the left column of the ranges selected below, so the selection
    // begins in a column that is not shown.
    grid->setColumnHidden(2, true);
    grid->verticalHeader()->moveSection(4, 1);
    grid->SetDrawCell(
        [&grid](QPainter& painter, const QRect& rect, int col, int, const QString& text, bool) {
          grid->DrawCellLine(painter, rect.adjusted(col % 2 == 0 ? 0 : 5, 5, 0, 0),
                             col % 2 == 0 ? Qt::AlignRight : Qt::AlignLeft, text);
        },
        TStringGrid::TCellClip::CellLines);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(fusion);
    // The proxy wraps and owns a Fusion style of its own. It draws the same but is another class,
    // which is how the grid is made to leave the painting to the view.
    const std::unique_ptr<QStyle> proxy(new QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    grid->show();
    grid->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QVERIFY(grid->hasFocus());
    const auto image = [&grid](QStyle* style, const QRegion& region) {
      grid->setStyle(style);
      QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
      // Pixels that painting leaves alone stay magenta, so a gap or a cell painted on one side
      // only shows up as a difference.
      image.fill(Qt::magenta);
      grid->viewport()->render(&image, QPoint(), region);
      return image;
    };
    const QRegion whole(grid->viewport()->rect());
    // Three rectangles, the first two overlapping and the last only 7 pixels high, so their edges
    // run through cells instead of along them.
    const QRegion cut = QRegion(10, 10, 200, 45) + QRegion(150, 30, 170, 100) + QRegion(0, 200, 90, 7);
    // Left to right, then right to left, where the columns run from the right edge.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      grid->setLayoutDirection(direction);
      for (const auto& [right, down] : {std::pair(0, 0), std::pair(3, 9), std::pair(5, 25)}) {
        grid->SetSelection({3, down + 2, 5, down + 4});
        grid->horizontalScrollBar()->setValue(right);
        grid->verticalScrollBar()->setValue(down);
        for (const QRegion& region : {whole, cut})
          QCOMPARE(image(fusion.get(), region), image(proxy.get(), region));
      }
    }
    // setStyle does not take ownership, and both styles are declared after the grid and so
    // destroyed before it. Without this the grid would be left pointing at a destroyed style.
    grid->setStyle(nullptr);
  }

  // A hook that draws as it likes is clipped to its cell.
  void PainterHookIsClippedToItsCell() {
    auto grid = MakeGrid(3, 3);
    grid->SetDrawCell([](QPainter& painter, const QRect& rect, int col, int row, const QString&, bool) {
      // Only the first cell paints, and 20 pixels too far on each side, so red found in a
      // neighbour can only have come from here.
      if (col == 1 && row == 1) painter.fillRect(rect.adjusted(-20, -20, 20, 20), Qt::red);
    });
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QCOMPARE(QColor(image.pixel(cell.center())), QColor(Qt::red));
    // Three pixels past the edge lies beyond the grid line and inside the next cell, which must
    // still show the base colour.
    QCOMPARE(QColor(image.pixel(cell.right() + 3, cell.center().y())), grid->palette().color(QPalette::Base));
    QCOMPARE(QColor(image.pixel(cell.center().x(), cell.bottom() + 3)), grid->palette().color(QPalette::Base));
  }

  // Rows of a row source: their texts come from it, cells written later show instead,
  // rows behind it are stored, and a new fill drops it.
  void RowSourceGivesItsRowsUntilTheNextFill() {
    class TNumbers : public TGridRowSource {
    public:
      int Rows() const override { return 3; }
      // The returned view points into scratch, which belongs to the caller, so it holds only until
      // scratch is changed or destroyed. Column and row arrive in grid coordinates: cell (2, 3)
      // gives "2:3".
      std::string_view CellText(int col, int row, std::string& scratch) const override {
        return scratch = std::to_string(col) + ":" + std::to_string(row);
      }
    };
    auto grid = MakeGrid(3, 1);
    grid->BeginFill(3, 6);
    grid->SetCellBytes(2, 0, "NAME");
    // Set between BeginFill and EndFill, since BeginFill drops an earlier source. It supplies rows
    // 1 to 3; the header row and rows 4 and 5 remain the grid's own.
    grid->SetRowSource(std::make_shared<TNumbers>());
    grid->SetCellBytes(0, 5, "five");
    grid->EndFill();
    QCOMPARE(grid->Cell(2, 0), QStringLiteral("NAME"));
    QCOMPARE(grid->Cell(0, 1), QStringLiteral("0:1"));
    QCOMPARE(grid->Cell(2, 3), QStringLiteral("2:3"));
    QCOMPARE(grid->model()->index(2, 1).data().toString(), QStringLiteral("2:3"));
    // Row 4 is behind the source and was never written, so it is empty although row 5 after it has
    // a text.
    QCOMPARE(grid->Cell(0, 4), QString());
    QCOMPARE(grid->Cell(0, 5), QStringLiteral("five"));
    // Writing over one cell of a source row covers that cell alone; its neighbour in row 1 goes on
    // coming from the source.
    grid->SetCell(1, 2, QStringLiteral("*"));
    QCOMPARE(grid->Cell(1, 2), QStringLiteral("*"));
    QCOMPARE(grid->Cell(1, 1), QStringLiteral("1:1"));

    grid->BeginFill(3, 3);
    grid->EndFill();
    QCOMPARE(grid->Cell(2, 0), QStringLiteral("NAME"));
    // Both the text written over the source and the source itself are gone after the new fill,
    // while the header survives as in any fill.
    QCOMPARE(grid->Cell(1, 2), QString());
    QCOMPARE(grid->Cell(2, 1), QString());
  }
};

QTEST_MAIN(TGridTest)
#include "tst_grid.moc"
