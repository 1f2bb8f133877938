// TStringGrid's frozen columns: they stay at the left edge while the grid scrolls
// sideways, with their cells and their headers, and clicks and keys on them act on
// the grid's own cells.
#include "ui/StringGrid.h"

#include "tests/ui/WindowLeakCheck.h"

#include <QHeaderView>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int ColWidth = 80;
constexpr int Scroll = 3;  // columns scrolled off at the left (the grid scrolls by column)

// The colour each column's cells are filled with, and the one at a point of an image.
QString ColourOf(int col) { return QColor::fromHsv(col * 40 % 360, 200, 200).name(); }
QString ColourAt(const QImage& image, const QPoint& at) { return QColor(image.pixel(at)).name(); }

}  // namespace

class TFrozenColumnsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TWindowLeakCheck> leaks_;

  // Nine columns of 80 px and five rows, cells filled with their column's colour,
  // scrolled sideways by Scroll columns with frozen ones frozen.
  static std::unique_ptr<TStringGrid> ScrolledGrid(int frozen) {
    auto grid = std::make_unique<TStringGrid>();
    grid->SetColCount(10);
    grid->SetRowCount(6);
    for (int c = 1; c < 10; ++c) {
      grid->SetColWidth(c, ColWidth);
      grid->SetCell(c, 0, QStringLiteral("C%1").arg(c));
    }
    grid->SetRangeSelect(true);
    grid->SetDrawCell([](QPainter& painter, const QRect& rect, int col, int, const QString&, bool) {
      painter.fillRect(rect, ColourOf(col));
    });
    grid->resize(420, 220);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid.get())) return nullptr;
    grid->SetFrozenCols(frozen);
    grid->horizontalScrollBar()->setValue(Scroll);
    return grid;
  }

  // A point of the grid at x in the viewport, in the header or in data row row.
  static QPoint GridPoint(const TStringGrid& grid, int x, int row) {
    const int y = row == 0 ? -grid.horizontalHeader()->height() / 2
                           : grid.verticalHeader()->sectionViewportPosition(row - 1) + 5;
    return grid.viewport()->mapTo(&grid, QPoint(x, y));
  }

private slots:
  void init() { leaks_ = std::make_unique<TWindowLeakCheck>(); }
  void cleanup() { DBF_CHECK_NO_LEAKED_WINDOWS(*leaks_); }

  // Column by column from the left edge: the frozen ones, then those the scroll shows.
  void FrozenColumnsStayAtTheLeftEdge_data() {
    QTest::addColumn<int>("frozen");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
  }

  void FrozenColumnsStayAtTheLeftEdge() {
    QFETCH(int, frozen);
    auto grid = ScrolledGrid(frozen);
    QVERIFY(grid);
    QCOMPARE(grid->FrozenCols(), frozen);
    const QImage image = grid->grab().toImage();
    for (int shown = 0; shown < 4; ++shown) {
      const int x = shown * ColWidth + 10;
      const int col = shown < frozen ? shown + 1 : shown + 1 + Scroll;
      QCOMPARE(ColourAt(image, GridPoint(*grid, x, 2)), ColourOf(col));
      // The header over it names the same column.
      const QPoint at = GridPoint(*grid, x, 0);
      auto* header = qobject_cast<QHeaderView*>(grid->childAt(at)->parentWidget());
      QVERIFY(header);
      QCOMPARE(header->logicalIndexAt(header->viewport()->mapFrom(grid.get(), at)) + 1, col);
    }
  }

  // A click on a frozen cell makes it the grid's current cell, without scrolling back;
  // a double click is the grid's.
  void ClicksOnFrozenColumnsActOnTheGridsCells() {
    auto grid = ScrolledGrid(1);
    QVERIFY(grid);
    QSignalSpy clicks(grid.get(), &TStringGrid::CellClicked);
    QSignalSpy doubles(grid.get(), &TStringGrid::CellDoubleClicked);
    const QPoint at = GridPoint(*grid, 10, 3);
    QWidget* target = grid->childAt(at);
    QVERIFY(target != grid->viewport());
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid.get(), at));
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(grid->Row(), 3);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 1);
    QCOMPARE(clicks.at(0).at(1).toInt(), 3);
    QCOMPARE(grid->horizontalScrollBar()->value(), Scroll);
    QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(grid.get(), at));
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(doubles.at(0).at(1).toInt(), 3);
    QCOMPARE(grid->horizontalScrollBar()->value(), Scroll);
  }

  // A current cell in a column the frozen ones cover is scrolled out from under them,
  // also when the keys move it there; one in a frozen column scrolls nothing.
  void CoveredCellsComeOutFromUnderFrozenColumns() {
    auto grid = ScrolledGrid(2);
    QVERIFY(grid);
    const QHeaderView* header = grid->horizontalHeader();
    QCOMPARE(header->sectionViewportPosition(4), ColWidth);  // column 5, under column 2
    grid->setFocus();
    grid->SetCurrentCell(5, 2);
    QCOMPARE(header->sectionViewportPosition(4), 2 * ColWidth);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    QCOMPARE(grid->Col(), 4);
    QCOMPARE(header->sectionViewportPosition(3), 2 * ColWidth);
    grid->SetCurrentCell(2, 2);
    QCOMPARE(header->sectionViewportPosition(3), 2 * ColWidth);
    QCOMPARE(grid->Col(), 2);
  }

  // A range reaches across the frozen and the scrolled columns as in one grid: a
  // Shift+click either way, Shift+arrows from a frozen cell, and a drag.
  void RangesReachAcrossTheFrozenColumns() {
    auto grid = ScrolledGrid(2);
    QVERIFY(grid);
    grid->setFocus();
    const auto click = [&](int x, int row, Qt::KeyboardModifiers modifiers) {
      const QPoint at = GridPoint(*grid, x, row);
      QWidget* target = grid->childAt(at);
      QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(grid.get(), at));
    };
    const auto selection = [&] {
      const TGridRect r = grid->Selection();
      return QList<int>{r.Left, r.Top, r.Right, r.Bottom};
    };
    const int frozenCell = 10, secondFrozen = ColWidth + 10, scrolledCell = 3 * ColWidth + 10;  // columns 1, 2, 7
    click(frozenCell, 2, {});
    click(scrolledCell, 4, Qt::ShiftModifier);
    QCOMPARE(selection(), (QList<int>{1, 2, 7, 4}));
    QCOMPARE(grid->SelectedCols(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(grid->Col(), 7);
    QCOMPARE(grid->horizontalScrollBar()->value(), Scroll);
    click(scrolledCell - ColWidth, 1, {});  // column 6
    click(secondFrozen, 3, Qt::ShiftModifier);
    QCOMPARE(selection(), (QList<int>{2, 1, 6, 3}));
    // Shift+arrows from a frozen cell into the columns under it, then down.
    click(secondFrozen, 2, {});
    for (int i = 0; i < 3; ++i) QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(selection(), (QList<int>{2, 2, 5, 2}));
    QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selection(), (QList<int>{2, 2, 5, 3}));
    QTest::keyClick(grid.get(), Qt::Key_Left);
    QCOMPARE(selection(), (QList<int>{4, 3, 4, 3}));
    QTest::keyClick(grid.get(), Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(selection(), (QList<int>{4, 2, 4, 3}));
    // A drag from a frozen cell over the scrolled ones, and back from a scrolled cell
    // over the frozen ones, which cover columns 4 and 5. The pressed widget gets the
    // moves (it holds the mouse), wherever they go.
    const auto drag = [&](const QPoint& from, const QPoint& to) {
      QWidget* pressed = grid->childAt(from);
      QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFrom(grid.get(), from));
      QMouseEvent move(QEvent::MouseMove, QPointF(pressed->mapFrom(grid.get(), to)), QPointF(grid->mapToGlobal(to)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(pressed, &move);
      QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFrom(grid.get(), to));
    };
    grid->horizontalScrollBar()->setValue(Scroll);
    drag(GridPoint(*grid, frozenCell, 1), GridPoint(*grid, scrolledCell, 2));
    QCOMPARE(selection(), (QList<int>{1, 1, 7, 2}));
    drag(GridPoint(*grid, scrolledCell - ColWidth, 3), GridPoint(*grid, secondFrozen, 1));
    QCOMPARE(selection(), (QList<int>{2, 1, 6, 3}));
    QCOMPARE(grid->horizontalScrollBar()->value(), Scroll);
  }

  // A Shift+click range takes the columns between by their shown positions: a moved
  // column where it shows, a hidden one not at all.
  void RangesTakeTheColumnsAsShown() {
    auto grid = ScrolledGrid(1);
    QVERIFY(grid);
    QHeaderView* header = grid->horizontalHeader();
    header->moveSection(header->visualIndex(8), 1);  // column 9 right of the frozen column 1
    header->setSectionHidden(1, true);               // column 2
    grid->horizontalScrollBar()->setValue(0);
    const auto clickCol = [&](int col, Qt::KeyboardModifiers modifiers) {
      const QPoint at = GridPoint(*grid, header->sectionViewportPosition(col - 1) + 5, 2);
      QWidget* target = grid->childAt(at);
      QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(grid.get(), at));
    };
    clickCol(1, {});
    clickCol(4, Qt::ShiftModifier);
    QCOMPARE(grid->SelectedCols(), (std::vector<int>{1, 9, 3, 4}));
    QVERIFY(!grid->selectionModel()->columnIntersectsSelection(1, QModelIndex()));
    QVERIFY(!grid->selectionModel()->columnIntersectsSelection(4, QModelIndex()));
  }

  // The frozen columns follow the grid's order, widths and hidden columns; a count
  // beyond the columns is cut to them.
  void FrozenColumnsFollowTheGridsColumns() {
    auto grid = ScrolledGrid(2);
    QVERIFY(grid);
    QHeaderView* header = grid->horizontalHeader();
    header->moveSection(header->visualIndex(5), 0);  // column 6 first
    grid->SetColWidth(6, 120);
    const QImage image = grid->grab().toImage();
    QCOMPARE(ColourAt(image, GridPoint(*grid, 110, 1)), ColourOf(6));
    QCOMPARE(ColourAt(image, GridPoint(*grid, 130, 1)), ColourOf(1));
    header->setSectionHidden(5, true);
    const QImage hidden = grid->grab().toImage();
    QCOMPARE(ColourAt(hidden, GridPoint(*grid, 10, 1)), ColourOf(1));
    grid->SetFrozenCols(50);
    QCOMPARE(grid->FrozenCols(), 9);
    grid->SetFrozenCols(0);
    QCOMPARE(grid->childAt(GridPoint(*grid, 10, 1)), grid->viewport());
  }
};

QTEST_MAIN(TFrozenColumnsTest)
#include "tst_frozencolumns.moc"
