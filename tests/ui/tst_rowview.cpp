// The row view: its field lines, the record it shows, moving through the records,
// following the table window last pointed at it, and a table window that goes away.
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/MainWindow.h"
#include "ui/RowView.h"

namespace {

const std::vector<TFieldSpec> PeopleFields = {{"SHORT", 'C', 30, 0},
                                              {"LONG", 'C', 31, 0},
                                              {"NOTES", 'M', 10, 0},
                                              {"AMOUNT", 'N', 8, 2},
                                              {"FLAG", 'L', 1, 0}};
// Two fields and two records against the five and three of people, so lines or a scroll range left
// over from the other table show up when the view is pointed here.
const std::vector<TFieldSpec> CityFields = {{"CITY", 'C', 8, 0}, {"SIZE", 'N', 4, 0}};

// Four text lines are fewer than the least six of a memo line, so the height test sees the minimum
// at work, yet enough to reach below a third line in the wrapping test.
const char* const MemoText = "one\r\ntwo\r\nthree\r\nfour";

// Three records, the second marked deleted; record 1 has a memo in block 1.
void WritePeople(const std::string& base, int records = 3) {
  std::vector<std::string> rows;
  // Amounts are 11 times the record number, so each record differs from its neighbours and a view
  // left on the wrong one fails the comparison. The memo pointer is the block number set right in
  // the ten characters of NOTES; the other records leave it blank.
  for (int i = 1; i <= records; ++i)
    rows.push_back(RecordImage(PeopleFields, i == 2,
                               {QString("name %1").arg(i), "a long text of words", i == 1 ? "         1" : "",
                                QString::number(i * 11), "T"}));
  WriteFileBytes(base + ".dbf", TableImage(0x83, PeopleFields, rows));
  // Block 0 takes 512 bytes, so the text appended after it starts at offset 512, which is block 1,
  // the number record 1 points at.
  std::string memo(512, '\0');
  memo[0] = 1;
  // Two 0x1A bytes mark the end of the memo text.
  memo += std::string(MemoText) + "\x1A\x1A";
  WriteFileBytes(base + ".dbt", memo);
}

void WriteCities(const std::string& base) {
  WriteFileBytes(base + ".dbf",
                 TableImage(0x03, CityFields,
                            {RecordImage(CityFields, false, {"Азов", "80"}),
                             RecordImage(CityFields, false, {"Тверь", "400"})}));
}

// Row 0 holds the column titles, so the fields start at row 1. Cell takes the column first, then
// the row.
QStringList Names(const TStringGrid* sg) {
  QStringList names;
  for (int r = 1; r < sg->RowCount(); ++r) names << sg->Cell(0, r);
  return names;
}

QStringList Values(const TStringGrid* sg) {
  QStringList values;
  for (int r = 1; r < sg->RowCount(); ++r) values << sg->Cell(1, r);
  return values;
}

// The row's cells of the table window from column 2 on: what the view must show.
QStringList RecordValues(const TTableWindow* w, int row) {
  QStringList values;
  for (int c = 2; c < w->DataGrid()->ColCount(); ++c) values << w->DataGrid()->Cell(c, row);
  return values;
}

// Builds one wheel turn over the middle of the target and delivers it synchronously, so the caller
// can check the result on the next line. QApplication offers an event the target ignores to its
// parent widgets, which is how a turn over a child can reach the view.
void Wheel(QWidget* target, int delta) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

}  // namespace

// Each test writes table files, opens them in a table window inside the main window and calls
// ShowRowView, then compares the view with the table window's grid. The view belongs to the main
// window and is shared by its table windows: the current row of the grid, the scroll bar's value
// and the lines shown must agree after every step, whichever side moved. The fixture is set up
// anew before each test and data row.
class TRowViewTest : public QObject {
  Q_OBJECT

private:
  TTableWindow* Open(const std::string& base) { return f_.OpenInMain(base); }
  TTableWindow* OpenPeople() {
    const std::string base = f_.Path("people");
    // The files must be on disk before the window opens, since opening loads them.
    WritePeople(base);
    return Open(base);
  }
  TTableWindow* OpenCities() {
    const std::string base = f_.Path("cities");
    WriteCities(base);
    return Open(base);
  }
  TRowView* View() const { return f_.Main->RowView(); }
  // The controls are found by object name. A renamed control gives a null pointer here, so the
  // names in the view and in these helpers have to change together.
  TStringGrid* Lines() const { return View()->findChild<TStringGrid*>("SG"); }
  QPushButton* Button(const char* name) const { return View()->findChild<QPushButton*>(name); }
  QScrollBar* Bar() const { return View()->findChild<QScrollBar*>("SB"); }
  static void CloseWindow(TTableWindow* w) {
    // The guard turns null when the window is destroyed. Destruction may come later than close(),
    // so the wait runs the event loop until it has happened; the caller's own pointer dangles
    // afterwards.
    QPointer<TTableWindow> guard(w);
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    QTRY_VERIFY(!guard);
  }

  TTableWindowFixture f_;

private slots:
  void init() { f_.Init(); }
  // Runs after each test and each data row. Any complaint the fixture has collected, such as a
  // message box nobody expected, fails the test here.
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void BuildsToolWindowCentredOverMainWindow() {
    TTableWindow* w = OpenPeople();
    QCOMPARE(View()->windowType(), Qt::Tool);
    QCOMPARE(View()->size(), QSize(510, 554));
    QCOMPARE(Lines()->Cell(0, 0), QString("Имя поля"));
    QCOMPARE(Lines()->Cell(1, 0), QString("Значение"));
    QCOMPARE(Lines()->ColWidth(0), 104);
    QCOMPARE(Lines()->ColWidth(1), 362);
    // The blank at the end belongs to the expected text, as the comparison is exact.
    QCOMPARE(Button("Button1")->text(), QString("Предыдущая "));
    QCOMPARE(Button("Button2")->text(), QString("Следующая"));
    QCOMPARE(Bar()->orientation(), Qt::Horizontal);
    // Starting at 1 makes the scroll bar's value the record number and the grid row at once, with
    // no offset to convert.
    QCOMPARE(Bar()->minimum(), 1);
    w->ShowRowView();
    // The frame's place and size can be relied on once the window system has shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(View()));
    const QPoint offset = View()->frameGeometry().center() - f_.Main->frameGeometry().center();
    // The distance is the sum of both offsets: 15 across and 20 up give 35 and pass, 25 and 20
    // give 45 and fail.
    QVERIFY2(offset.manhattanLength() <= 40, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
    View()->hide();
  }

  void ButtonsAndScrollBarFollowTheRecord() {
    TTableWindow* w = OpenPeople();
    // Column first, then row: the first field of record 1.
    w->DataGrid()->SetCurrentCell(2, 1);
    w->ShowRowView();
    QCOMPARE(Names(Lines()), (QStringList{"SHORT", "LONG", "NOTES", "AMOUNT", "FLAG"}));
    QCOMPARE(Values(Lines()), RecordValues(w, 1));
    QVERIFY(!Button("Button1")->isEnabled());
    QVERIFY(Button("Button2")->isEnabled());
    // The range ends at the number of records, so with a value of 1 to 3 the bar's ends are the
    // first and the last record.
    QCOMPARE(Bar()->maximum(), 3);
    QCOMPARE(Bar()->value(), 1);

    // click() runs the handler before it returns, so the grid, the lines and the scroll bar must
    // all have moved by the next statement.
    Button("Button2")->click();
    QCOMPARE(w->DataGrid()->Row(), 2);
    QCOMPARE(Values(Lines()), RecordValues(w, 2));
    QVERIFY(Button("Button1")->isEnabled() && Button("Button2")->isEnabled());
    QCOMPARE(Bar()->value(), 2);

    // Setting the value in code emits valueChanged just as dragging does, so this takes the path
    // of a user moving the bar. Here it goes from 2 to 3, the last record, where the button for
    // the next one has to be disabled.
    Bar()->setValue(3);
    QCOMPARE(w->DataGrid()->Row(), 3);
    QCOMPARE(Values(Lines()), RecordValues(w, 3));
    QVERIFY(Button("Button1")->isEnabled());
    QVERIFY(!Button("Button2")->isEnabled());

    Button("Button1")->click();
    QCOMPARE(w->DataGrid()->Row(), 2);
    QCOMPARE(Bar()->value(), 2);
    View()->hide();
  }

  // The title names the record shown and how many there are, and a deleted one.
  void CaptionNamesTheRecordAndItsMark() {
    TTableWindow* w = OpenPeople();
    w->ShowRowView();
    // No cell is set beforehand, so this also relies on a freshly opened table standing on record
    // 1.
    QCOMPARE(View()->windowTitle(), QString("Построчный просмотр — Запись 1 из 3"));
    Button("Button2")->click();
    // WritePeople marks record 2 as deleted; moving on to record 3 must take the mark off the
    // title again.
    QCOMPARE(View()->windowTitle(), QString("Построчный просмотр — Запись 2 из 3 (удалена)"));
    Button("Button2")->click();
    QCOMPARE(View()->windowTitle(), QString("Построчный просмотр — Запись 3 из 3"));
    View()->hide();
  }

  void TableWithoutRecordsNamesNoRecord() {
    const std::string base = f_.Path("empty");
    WriteFileBytes(base + ".dbf", TableImage(0x03, CityFields, {}));
    TTableWindow* w = Open(base);
    w->ShowRowView();
    // With no records there is no number to show, so the title stops before the dash.
    QCOMPARE(View()->windowTitle(), QString("Построчный просмотр"));
    View()->hide();
  }

  // A line holds its least number of text lines (long character fields three, memo
  // fields six), or its whole value when that wraps to more, with the header's label
  // margin above and below.
  void LineHeightsFollowFieldTypesAndValues() {
    TTableWindow* w = OpenPeople();
    w->ShowRowView();
    const int h = QFontMetrics(Lines()->font()).height();
    // Font height and margin are asked from the grid itself, so the expected heights hold for
    // whatever font and style the test runs with. With a font height of 16 and a margin of 4, one
    // text line gives 24 pixels, three give 56 and six give 104.
    const int m = Lines()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Lines()->verticalHeader());
    QCOMPARE(Lines()->RowHeight(0), 24);
    QCOMPARE(Lines()->RowHeight(1), h + 2 * m);      // C30
    // The value has twenty characters and needs fewer than three lines, so this height comes from
    // the field's width of 31.
    QCOMPARE(Lines()->RowHeight(2), 3 * h + 2 * m);  // C31
    QCOMPARE(Lines()->RowHeight(3), 6 * h + 2 * m);  // memo of four lines
    QCOMPARE(Lines()->RowHeight(4), h + 2 * m);      // N
    QCOMPARE(Lines()->RowHeight(5), h + 2 * m);      // L
    QCOMPARE(Lines()->verticalHeader()->sectionSize(2), 6 * h + 2 * m);
    View()->hide();
  }

  // A memo longer than the view is shown whole: its line grows to the text and the
  // lines scroll, pixel by pixel, to its end; a narrower value column wraps it anew.
  void LongMemoScrollsToItsEnd() {
    const std::string base = f_.Path("long");
    WritePeople(base, 1);
    std::string memo(512, '\0');
    memo[0] = 2;
    for (int i = 1; i <= 80; ++i) memo += "line " + std::to_string(i) + "\r\n";
    memo += "the end\x1A\x1A";
    // Replaces the short memo file that WritePeople has just written, so it must come after that
    // call. Record 1 still points at block 1. The 80 lines and the closing one take 718 bytes, so
    // the text runs over into block 2 and has to be read on up to the 0x1A bytes.
    WriteFileBytes(base + ".dbt", memo);
    TTableWindow* w = Open(base);
    w->ShowRowView();
    QVERIFY(QTest::qWaitForWindowExposed(View()));
    const int h = QFontMetrics(Lines()->font()).height();
    // Eighty numbered lines and "the end" make 81, each needing one font height.
    QVERIFY2(Lines()->RowHeight(3) >= 81 * h, qPrintable(QString::number(Lines()->RowHeight(3))));
    // Scrolling by whole rows would jump over a line taller than the viewport, and its lower part
    // could not be brought into sight.
    QCOMPARE(Lines()->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QScrollBar* scroll = Lines()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());
    const QRect memoCell = Lines()->visualRect(Lines()->model()->index(2, 0));
    QVERIFY2(memoCell.bottom() <= Lines()->viewport()->height() + 1 && memoCell.bottom() > 0,
             qPrintable(QString::number(memoCell.bottom())));
    // The height at the full column width is the least three text lines, so five wrapped lines
    // must exceed it.
    const int wide = Lines()->RowHeight(2);
    Lines()->SetColWidth(1, 30);  // "a long text of words" now wraps to five lines
    QVERIFY2(Lines()->RowHeight(2) > wide, qPrintable(QString::number(Lines()->RowHeight(2))));
    View()->hide();
  }

  // A field's name and its value, of the same text, are drawn on the same pixel rows:
  // one baseline, and the name not clipped at the bottom ("QTY" read "OTY").
  void NamesAndValuesStandOnOneBaseline() {
    // A width of 5 gives a line of one text height and 40 gives one of three, so the baseline is
    // checked in both kinds. Each value repeats its field's name, which lets their pixels be
    // compared directly.
    const std::vector<TFieldSpec> fields = {{"QTY", 'C', 5, 0}, {"GQ", 'C', 40, 0}};
    const std::string base = f_.Path("qty");
    WriteFileBytes(base + ".dbf", TableImage(0x03, fields, {RecordImage(fields, false, {"QTY", "GQ"})}));
    TTableWindow* w = Open(base);
    w->ShowRowView();
    QVERIFY(QTest::qWaitForWindowExposed(View()));
    View()->SetCurrentLine(2);
    View()->SetCurrentLine(1);
    // A highlighted background could be dark enough to be counted as ink.
    Lines()->clearSelection();
    // The picture takes in the headers and the frame, so the areas below add the frame width and
    // the height of the title row to positions within the header.
    const QImage image = Lines()->grab().toImage();
    const QHeaderView* names = Lines()->verticalHeader();
    for (int line = 1; line <= 2; ++line) {
      const int top = names->sectionViewportPosition(line - 1) + Lines()->horizontalHeader()->height();
      // One pixel less in height keeps the grid line at the bottom out of the area.
      const QRect nameArea(Lines()->frameWidth(), top + Lines()->frameWidth(), names->width(),
                           names->sectionSize(line - 1) - 1);
      // It has the same top and height as the name's area, so equal ink bounds mean equal pixel
      // rows.
      const QRect valueArea(nameArea.right() + 1, nameArea.top(), Lines()->ColWidth(1) - 1, nameArea.height());
      const auto ink = [&image](const QRect& area) {
        QRect bounds;
        for (int x = area.left(); x <= area.right(); ++x)
          for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 100) bounds |= QRect(x, y, 1, 1);
        return bounds;
      };
      const QRect name = ink(nameArea), value = ink(valueArea);
      // Without this check two areas with no text at all would compare as equal.
      QVERIFY(!name.isEmpty() && !value.isEmpty());
      QCOMPARE(name.top(), value.top());
      // With equal tops, a smaller height on one side means that the tail of the Q or the Y was
      // cut off.
      QCOMPARE(name.height(), value.height());
    }
    View()->hide();
  }

  void NumbersAreRightAlignedAndMemoTextWraps() {
    TTableWindow* w = OpenPeople();
    w->ShowRowView();
    QVERIFY(QTest::qWaitForWindowExposed(View()));
    QCOMPARE(Lines()->Cell(1, 3), QString(MemoText));
    View()->SetCurrentLine(5);  // keep the selection away from the cells looked at
    // Only the viewport is grabbed here, so the rectangles from visualRect index the picture
    // without any offset.
    const QImage image = Lines()->viewport()->grab().toImage();
    // The bounds of the pixels that hold text (darker than the cell's background).
    const auto ink = [this, &image](int line) {
      const QRect cell = Lines()->visualRect(Lines()->model()->index(line - 1, 0));
      QRect bounds;
      for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y)
          if (qGray(image.pixel(x, y)) < 128) bounds |= QRect(x, y, 1, 1);
      return std::pair<QRect, QRect>(bounds, cell);
    };
    const int h = QFontMetrics(Lines()->font()).height();
    const auto [amount, amountCell] = ink(4);
    QVERIFY2(amountCell.right() - amount.right() >= 5 && amountCell.right() - amount.right() <= 8,
             qPrintable(QString::number(amountCell.right() - amount.right())));
    const auto [text, textCell] = ink(1);
    QVERIFY2(text.left() - textCell.left() >= 5 && text.left() - textCell.left() <= 8,
             qPrintable(QString::number(text.left() - textCell.left())));
    // Four lines of memo text reach below the third text line.
    const auto [memo, memoCell] = ink(3);
    // With a font height of 16 the lowest ink must lie more than 48 pixels below the cell's top,
    // which takes a fourth line.
    QVERIFY2(memo.bottom() - memoCell.top() > 3 * h, qPrintable(QString::number(memo.bottom() - memoCell.top())));
    View()->hide();
  }

  void ClickingLineMakesItsFieldTheCurrentColumn_data() {
    QTest::addColumn<bool>("onName");
    QTest::newRow("value cell") << false;
    QTest::newRow("field name") << true;
  }

  void ClickingLineMakesItsFieldTheCurrentColumn() {
    QFETCH(bool, onName);
    TTableWindow* w = OpenPeople();
    w->DataGrid()->SetCurrentCell(2, 2);
    w->ShowRowView();
    QVERIFY(QTest::qWaitForWindowExposed(View()));
    QHeaderView* names = Lines()->verticalHeader();
    if (onName)
      QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                        QPoint(10, names->sectionViewportPosition(2) + 5));
    else
      QTest::mouseClick(Lines()->viewport(), Qt::LeftButton, {},
                        Lines()->visualRect(Lines()->model()->index(2, 0)).topLeft() + QPoint(10, 5));
    QCOMPARE(w->DataGrid()->Col(), 4);
    QCOMPARE(w->DataGrid()->Row(), 2);
    View()->hide();
  }

  void WheelStepsOneRecordWithinTheTable_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("row");
    // A turn of one notch is 120; the sign picks the direction, and at either end of the table the
    // row stays where it is.
    QTest::newRow("towards the user: previous") << 2 << -120 << 1;
    QTest::newRow("away from the user: next") << 2 << 120 << 3;
    QTest::newRow("no previous before the first") << 1 << -120 << 1;
    QTest::newRow("no next behind the last") << 3 << 120 << 3;
    QTest::newRow("zero delta") << 2 << 0 << 2;
  }

  void WheelStepsOneRecordWithinTheTable() {
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, row);
    TTableWindow* w = OpenPeople();
    w->DataGrid()->SetCurrentCell(2, start);
    w->ShowRowView();
    // Over the values, over the scroll bar, and what the buttons pass on to the view.
    for (QWidget* target : {Lines()->viewport(), static_cast<QWidget*>(Bar()),
                            static_cast<QWidget*>(View())}) {
      // Each target starts from the same record again. Without this, a turn from 2 to 1 would
      // leave the next target at 1, where it would pass even if it did nothing. FormActivate then
      // makes the view take over the row set behind its back.
      w->DataGrid()->SetRow(start);
      View()->FormActivate();
      Wheel(target, delta);
      QVERIFY2(w->DataGrid()->Row() == row, target->metaObject()->className());
      // Over the scroll bar, too, a turn must move exactly one record, the same as over the
      // values.
      QCOMPARE(Bar()->value(), row);
      QCOMPARE(Values(Lines()), RecordValues(w, row));
    }
    View()->hide();
  }

  void MouseEnteringGridOrScrollBarTakesFocus() {
    TTableWindow* w = OpenPeople();
    w->ShowRowView();
    for (QWidget* target : {static_cast<QWidget*>(Bar()), static_cast<QWidget*>(Lines())}) {
      QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), target->mapToGlobal(QPointF(1, 1)));
      QApplication::sendEvent(target, &enter);
      // focusWidget gives the child that last took the focus within the window, so the check does
      // not depend on the view being the active window.
      QCOMPARE(View()->focusWidget(), target);
    }
    View()->hide();
  }

  void GridClickPointsVisibleViewAtClickedField() {
    TTableWindow* people = OpenPeople();
    people->ShowRowView();
    TTableWindow* cities = OpenCities();
    QVERIFY(QTest::qWaitForWindowExposed(cities));
    // Model indexes leave out the title row and column: row 1, column 2 is grid row 2, column 3,
    // the SIZE of the second city.
    const QRect cell = cities->DataGrid()->visualRect(cities->DataGrid()->model()->index(1, 2));
    QTest::mouseClick(cities->DataGrid()->viewport(), Qt::LeftButton, {}, cell.center());

    QCOMPARE(View()->TableWindow.data(), cities);
    QCOMPARE(Names(Lines()), (QStringList{"CITY", "SIZE"}));
    QCOMPARE(Values(Lines()), RecordValues(cities, 2));
    QCOMPARE(Lines()->Row(), 2);
    QCOMPARE(Bar()->maximum(), 2);
    View()->hide();
  }

  void SecondWindowRebuildsLines_data() {
    QTest::addColumn<bool>("hiddenBetween");
    QTest::newRow("view hidden between") << true;
    QTest::newRow("view still shown") << false;
  }

  void SecondWindowRebuildsLines() {
    QFETCH(bool, hiddenBetween);
    TTableWindow* people = OpenPeople();
    people->ShowRowView();
    QVERIFY(QTest::qWaitForWindowActive(View()));
    if (hiddenBetween) View()->hide();
    TTableWindow* cities = OpenCities();
    f_.Main->activateWindow();
    // The main window has to be active first, so that showing the view again is a real change of
    // activation in both data rows.
    QTRY_VERIFY(f_.Main->isActiveWindow());
    cities->ShowRowView();
    // For a view still on screen the new lines may arrive with its activation, which takes a turn
    // of the event loop.
    QTRY_COMPARE(Names(Lines()), (QStringList{"CITY", "SIZE"}));
    QCOMPARE(Values(Lines()), RecordValues(cities, 1));
    // One text line and the margins: the city's line, not the three of people's LONG.
    QCOMPARE(Lines()->RowHeight(1),
             QFontMetrics(Lines()->font()).height() +
                 2 * Lines()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Lines()->verticalHeader()));
    View()->hide();
  }

  void ClosedTableWindowHidesView() {
    TTableWindow* people = OpenPeople();
    TTableWindow* cities = OpenCities();
    people->ShowRowView();
    // The view points at people, so closing the other window must leave it alone; the short wait
    // gives a late event the chance to hide it wrongly.
    CloseWindow(cities);
    QTest::qWait(20);
    QVERIFY(View()->isVisible());
    CloseWindow(people);
    QTRY_VERIFY(View()->isHidden());
    // The pointer clears itself when the window is destroyed, so the calls below run with no table
    // window.
    QVERIFY(!View()->TableWindow);
    // Activation or a refresh without a window touches nothing.
    View()->FormActivate();
    View()->SetCurrentLine(3);
  }

  void ReloadWithMoreRecordsKeepsTheCurrentRow() {
    TTableWindow* w = OpenPeople();
    w->ShowRowView();
    WritePeople(w->BasePath().toStdString(), 5);
    w->LoadTable(1);
    // Row 5 lies past the scroll bar's old maximum of 3. If the bar were given its value before
    // its new maximum, it would stop at 3 and could pull the table back to that record.
    w->DataGrid()->SetRow(5);
    View()->FormActivate();
    QCOMPARE(w->DataGrid()->Row(), 5);
    QCOMPARE(Bar()->maximum(), 5);
    QCOMPARE(Bar()->value(), 5);
    QCOMPARE(Values(Lines()), RecordValues(w, 5));
    QVERIFY(!Button("Button2")->isEnabled());
    View()->hide();
  }
};

QTEST_MAIN(TRowViewTest)
#include "tst_rowview.moc"
