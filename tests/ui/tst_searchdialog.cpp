// The search dialog: the match modes and the prepared texts, the walk over the grid,
// what each showing fills in, and the search through the dialog's controls.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <memory>
#include <utility>

#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/dialogs/DialogPlacement.h"
#include "operations/GridSearch.h"
#include "ui/dialogs/SearchDialog.h"

// Lets the match mode travel as a column of test data, through addColumn and QFETCH. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(TGridMatchMode)

namespace {

// Item i of the dialog's field list, counted from 0, is column i + 2 of the grid: NAME is column
// 2, CITY column 3 and NOTE column 4. The tests below name cells by these columns.
const std::vector<TFieldSpec> Fields = {{"NAME", 'C', 8, 0}, {"CITY", 'C', 8, 0}, {"NOTE", 'C', 8, 0}};

std::string Table(const std::vector<std::vector<QString>>& rows) {
  std::vector<std::string> records;
  for (const auto& values : rows) records.push_back(RecordImage(Fields, false, values));
  return TableImage(0x03, Fields, records);
}

// Column first, then row, as in SetCurrentCell, so the pair (3, 2) is the CITY of record 2.
std::pair<int, int> CurrentCell(const TTableWindow* w) {
  return {w->DataGrid()->Col(), w->DataGrid()->Row()};
}

}  // namespace

// The tests go from the inside out: first the functions that compare, prepare and walk, with no
// window, then the dialog driven through its controls on a real table window. Showing the dialog
// for a window fills its field list and text from the current cell; Button1 then searches from the
// start of the grid and Button2 onwards from the current cell, and the outcome is read from the
// grid's current cell and the messages collected by the fixture.
class TSearchDialogTest : public QObject {
  Q_OBJECT

private:
  TTableWindow* Open(const std::vector<std::vector<QString>>& rows) {
    const std::string base = f_.Path("towns");
    // The file name is the same on every call, so a second call in one test would overwrite the
    // table of the first.
    WriteFileBytes(base + ".dbf", Table(rows));
    return f_.Open(base);
  }
  void ShowFor(TTableWindow* w) { ShowDialogFor(*dialog_, w); }
  template <class T>
  T* Control(const char* name) const {
    return ControlOf<T>(dialog_.get(), name);
  }
  QListWidget* CLB() const { return Control<QListWidget>("CLB"); }
  QLineEdit* E() const { return Control<QLineEdit>("E"); }
  // Gives the names in the order of the list, so expected lists must follow the order of the
  // fields.
  QStringList Ticked() const {
    QStringList ticked;
    for (int i = 0; i < CLB()->count(); ++i)
      if (CLB()->item(i)->checkState() == Qt::Checked) ticked << CLB()->item(i)->text();
    return ticked;
  }
  void TickAll() {
    for (int i = 0; i < CLB()->count(); ++i) CLB()->item(i)->setCheckState(Qt::Checked);
  }
  // Expects one information box and answers it with OK.
  void ExpectMessage() { f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok)); }

  TTableWindowFixture f_;
  std::unique_ptr<TSearchDialog> dialog_;

private slots:
  void init() {
    f_.Init();
    // A new dialog for each test and data row keeps ticks, text and mode from carrying over.
    dialog_ = std::make_unique<TSearchDialog>();
  }
  void cleanup() {
    // The dialog goes before the fixture clears up, so it does not outlive the table window it
    // points at through this path.
    dialog_.reset();
    QCOMPARE(f_.Cleanup(), QStringList());
  }

  void CellMatchesByMode_data() {
    QTest::addColumn<TGridMatchMode>("mode");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("matches");
    using M = TGridMatchMode;
    QTest::newRow("context inside") << M::Context << "ab" << "xaby" << true;
    QTest::newRow("context cell shorter") << M::Context << "ab" << "a" << false;
    QTest::newRow("equal same") << M::Equal << "ab" << "ab" << true;
    QTest::newRow("equal longer cell") << M::Equal << "ab" << "abc" << false;
    QTest::newRow("left begins") << M::Left << "ab" << "abc" << true;
    QTest::newRow("left elsewhere") << M::Left << "ab" << "cab" << false;
    // A cell shorter than the pattern must simply not match; the comparison may not read past its
    // end.
    QTest::newRow("left cell shorter") << M::Left << "ab" << "a" << false;
    QTest::newRow("right ends") << M::Right << "ab" << "cab" << true;
    QTest::newRow("right begins only") << M::Right << "ab" << "abc" << false;
    QTest::newRow("right cell shorter") << M::Right << "abc" << "bc" << false;
    // The first occurrence decides in this mode. Here it is at position 0, so the cell fails.
    QTest::newRow("middle first occurrence at start") << M::Middle << "ab" << "abxab" << false;
    QTest::newRow("middle inside") << M::Middle << "ab" << "xabx" << true;
    // The occurrence starts at 1 and ends at 3, the length of the cell, so nothing follows it and
    // it is not in the middle.
    QTest::newRow("middle ends at last") << M::Middle << "ab" << "xab" << false;
    QTest::newRow("middle equal") << M::Middle << "ab" << "ab" << false;
    QTest::newRow("middle absent") << M::Middle << "ab" << "xyz" << false;
    // The first occurrence covers positions 1 and 2 of five, with text on both sides; the second
    // one at the end does not spoil the match.
    QTest::newRow("middle first inside later at end") << M::Middle << "ab" << "xabab" << true;
    // One and the same character may serve as the beginning and the end.
    QTest::newRow("left and right equal") << M::LeftAndRight << "a" << "a" << true;
    QTest::newRow("left and right both ends") << M::LeftAndRight << "a" << "aba" << true;
    QTest::newRow("left and right start only") << M::LeftAndRight << "a" << "ab" << false;
    // The cell begins with "ab" but ends with "ba", so only half of the condition holds.
    QTest::newRow("left and right overlapping halves") << M::LeftAndRight << "ab" << "aba" << false;
    // The comparison itself does not fold case. Ignoring case is done beforehand, by lowering both
    // texts.
    QTest::newRow("cyrillic bytes compared exactly") << M::Equal << "ёж" << "Ёж" << false;
  }

  void CellMatchesByMode() {
    QFETCH(TGridMatchMode, mode);
    QFETCH(QString, pattern);
    QFETCH(QString, cell);
    QFETCH(bool, matches);
    // The functions work on Windows-1251 bytes, one for each character, so the test texts are
    // converted first.
    QCOMPARE(CellMatches(ToCp1251(pattern), ToCp1251(cell), mode), matches);
  }

  void PrepareSearchTextTrimsAndLowers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("prepared");
    QTest::newRow("both") << "  ПРИВЕТ Мир\t" << true << true << "привет мир";
    QTest::newRow("no trim") << "  ПРИВЕТ Мир\t" << false << true << "  привет мир\t";
    QTest::newRow("case kept") << "  ПРИВЕТ Мир\t" << true << false << "ПРИВЕТ Мир";
    // In Windows-1251 the letter Ё stands apart from the run А to Я, so lowering by a fixed step
    // over that run would miss it.
    QTest::newRow("yo and latin") << "ЁЛКА Tree" << true << true << "ёлка tree";
    // The literal is split because a hex escape takes in every hex digit that follows, and a, b
    // and c are such digits.
    QTest::newRow("control codes trimmed") << "\x01" "abc\x1f" << true << false << "abc";
    // The no-break space is code 160 in Windows-1251, above the trimmed range of 0 to 32, so it
    // stays while the blanks around it go.
    QTest::newRow("no-break space kept") << QString::fromUtf8(" \u00A0x ") << true << false
                                         << QString::fromUtf8("\u00A0x");
  }

  void PrepareSearchTextTrimsAndLowers() {
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(bool, ignoreCase);
    QFETCH(QString, prepared);
    TGridSearchOptions options;
    options.Trim = trim;
    options.IgnoreCase = ignoreCase;
    QCOMPARE(FromCp1251(PrepareSearchText(ToCp1251(text), options)), prepared);
  }

  void WalkGoesRowByRowFromTheColumnRightOfTheCurrentCell() {
    // Every cell matches; item 1 (column 3) is not ticked; rows 1 to 3.
    TGridSearch search;
    search.Pattern = "x";
    search.Ticked = {true, false, true};
    // Every cell matches whatever its place, so the order of visits shows the walk alone.
    const auto cell = [](int, int) { return std::string_view("x"); };
    std::vector<std::pair<int, int>> visited;
    // Column 1 lies left of the first field, so a walk from here begins with the cell (2, 1)
    // itself.
    int col = 1, row = 1;
    // Bounded, so that a walk that finds the current cell again fails instead of hanging.
    while (visited.size() < 10) {
      // The 4 counts the title row, so the records are rows 1 to 3. Each found cell becomes the
      // start of the next call, which must look strictly after it.
      const auto found = FindNextCell(search, col, row, 4, cell);
      if (!found) break;
      col = found->Col;
      row = found->Row;
      visited.emplace_back(col, row);
    }
    const std::vector<std::pair<int, int>> expected = {{2, 1}, {4, 1}, {2, 2}, {4, 2}, {2, 3}, {4, 3}};
    QCOMPARE(visited, expected);
  }

  // Trimming a cell passes over its padding of blanks and control characters in any
  // mix and length, and over nothing else.
  void WalkTrimsPaddedCells() {
    TGridSearch search;
    search.Pattern = "abc";
    // The trim option is left as it is, so the test also relies on trimming being on by default.
    // Comparing for equality makes any blank left over show up as a missed row.
    search.Options.Mode = TGridMatchMode::Equal;
    search.Ticked = {true};
    // Row 1 has a further letter after an inner blank and row 2 another text, so neither equals
    // "abc"; rows 3 to 5 differ from it in their padding alone.
    const std::vector<std::string> cells = {"abc d" + std::string(16, ' '), "x" + std::string(40, ' '),
                                            "abc" + std::string(17, ' '),
                                            "\tabc\x01" + std::string(8, ' '),
                                            " abc  \t  " + std::string(16, ' ')};
    // Rows count from 1 and the vector from 0. The returned view points into the vector, which
    // outlives the walk.
    const auto cell = [&cells](int, int row) { return std::string_view(cells[std::size_t(row - 1)]); };
    std::vector<int> rows;
    // With one ticked column, each step continues in the next row; the 6 stands for five records
    // and the title row.
    for (auto found = FindNextCell(search, 1, 1, 6, cell); found;
         found = FindNextCell(search, found->Col, found->Row, 6, cell))
      rows.push_back(found->Row);
    QCOMPARE(rows, (std::vector<int>{3, 4, 5}));
  }

  // The trim of cells and search texts, whatever the length of the padding and the
  // text, equals removing codes 0..32 one byte at a time from both ends.
  void TrimEqualsTheByteLoopForEveryPadding() {
    // The plain loop serves as the measure for the tested function. The cast matters where char is
    // signed: codes from 128 up would be negative there and be taken for blanks.
    const auto byteLoop = [](std::string text) {
      while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
      while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.erase(0, 1);
      return text;
    };
    TGridSearchOptions options;
    // Lowering is switched off because the loop only trims.
    options.IgnoreCase = false;
    // The texts include an empty one, inner blanks that must stay, bytes above 127 and one of
    // exactly eight characters; the runs of 0 to 25 blanks pass over the lengths 8, 16 and 24.
    for (const std::string core : {"", "a", "ab c", "\xE0\xFF", "12345678", "x  y\tz", "!"})
      for (const std::string tail : {"", "\t", "\x01 ", " \n", "\x00"})
        for (std::size_t blanks = 0; blanks <= 25; ++blanks)
          for (std::size_t lead = 0; lead <= 2; ++lead) {
            const std::string text = std::string(lead, ' ') + core + tail + std::string(blanks, ' ');
            QCOMPARE(PrepareSearchText(text, options), byteLoop(text));
            // Here the control characters come after the blanks instead of before them, so a trim
            // that stops where one kind of padding gives way to the other fails in one of the two
            // checks.
            QCOMPARE(PrepareSearchText(core + std::string(blanks, ' ') + tail, options),
                     byteLoop(core + std::string(blanks, ' ') + tail));
          }
  }

  void WalkReadsOnlyTickedColumns() {
    TGridSearch search;
    search.Pattern = "x";
    search.Ticked = {false, true};
    std::map<std::pair<int, int>, int> reads;
    // Counts each read and returns an empty text, which never matches "x", so the walk goes on to
    // the end of the grid.
    const auto cell = [&reads](int col, int row) {
      ++reads[{col, row}];
      return std::string_view();
    };
    QVERIFY(!FindNextCell(search, 1, 1, 3, cell));
    // Item 1 is column 3, read once in each of the rows 1 and 2. An entry for column 2, for row 3
    // or a count of 2 would show a needless read or a second round.
    const std::map<std::pair<int, int>, int> expected = {{{3, 1}, 1}, {{3, 2}, 1}};
    QCOMPARE(reads, expected);
  }

  void FormShowTicksTheCurrentFieldAndTakesItsText() {
    TTableWindow* w = Open({{"Anna", "Tver", "a"}, {"Boris", "Moscow", "b"}});
    // The current column chooses the ticked field: column 3 is item 1, CITY.
    w->DataGrid()->SetCurrentCell(3, 2);
    ShowFor(w);
    QCOMPARE(CLB()->count(), 3);
    QCOMPARE(CLB()->item(0)->text(), QString("NAME"));
    QCOMPARE(CLB()->item(2)->text(), QString("NOTE"));
    QCOMPARE(Ticked(), QStringList{"CITY"});
    // The text is taken just as the cell shows it, including any padding; trimming is left to the
    // search.
    QCOMPARE(E()->text(), w->DataGrid()->Cell(3, 2));
    QVERIFY(E()->text().startsWith("Moscow"));
    QCOMPARE(dialog_->focusWidget(), E());
    // With the whole text selected, typing replaces it at once.
    QCOMPARE(E()->selectedText(), E()->text());
    QCOMPARE(dialog_->windowTitle(), QString("Поиск"));
  }

  void FormShowInTheDeletionMarkColumnTicksNothingAndEmptiesTheText() {
    TTableWindow* w = Open({{"Anna", "Tver", "a"}});
    w->DataGrid()->SetCurrentCell(2, 1);
    ShowFor(w);
    // All fields are ticked first, so the second showing has something to clear; otherwise an
    // empty list of ticks would prove nothing.
    TickAll();
    // Hiding is needed for the next ShowFor to count as a new showing, which fills in the dialog
    // again.
    dialog_->hide();
    // Column 1 is the deletion mark and has no item in the field list, so there is neither a field
    // to tick nor a text to take.
    w->DataGrid()->SetCurrentCell(1, 1);
    ShowFor(w);
    QCOMPARE(Ticked(), QStringList());
    QCOMPARE(E()->text(), QString());
  }

  void SearchFurtherFromTheLastFieldColumnGoesOnInTheNextRow() {
    TTableWindow* w = Open({{"ab", "ab", "x"}, {"ab", "x", "x"}});
    // Column 4 is the last one. The matches in columns 2 and 3 of the same row lie before the
    // start, so the next match is (2, 2).
    w->DataGrid()->SetCurrentCell(4, 1);
    ShowFor(w);
    // A showing ticks the current field alone, so the others have to be ticked by hand.
    TickAll();
    E()->setText("ab");
    Control<QPushButton>("Button2")->click();
    QCOMPARE(CurrentCell(w), std::make_pair(2, 2));
  }

  // A hidden column is not searched, though its field is ticked.
  void HiddenColumnsAreNotSearched() {
    TTableWindow* w = Open({{"x", "ab", "x"}, {"ab", "x", "x"}});
    // The one match in row 1 is in the hidden column, so a search from the start has to pass on to
    // (2, 2).
    w->ShowColumn(3, false);  // CITY
    ShowFor(w);
    TickAll();
    E()->setText("ab");
    Control<QPushButton>("Button1")->click();
    QCOMPARE(CurrentCell(w), std::make_pair(2, 2));
  }

  void AMatchInTheCurrentCellIsNotFoundAgainBySearchFurther() {
    TTableWindow* w = Open({{"ab", "x", "x"}, {"x", "x", "x"}, {"ab", "x", "x"}});
    w->DataGrid()->SetCurrentCell(2, 1);
    ShowFor(w);
    E()->setText("ab");
    Control<QPushButton>("Button2")->click();
    QCOMPARE(CurrentCell(w), std::make_pair(2, 3));
    // The answer must be set up before the click, because the click does not return until the box
    // has been closed.
    ExpectMessage();
    Control<QPushButton>("Button2")->click();
    // Past the last match: no more of them, not "nothing found".
    QCOMPARE(f_.Modal->Messages, QStringList{"Больше совпадений нет"});
    QCOMPARE(CurrentCell(w), std::make_pair(2, 3));  // no wrap, the cell stays
    // Searching from the start does take in the first field cell, so the match at (2, 1) is found
    // again.
    Control<QPushButton>("Button1")->click();
    QCOMPARE(CurrentCell(w), std::make_pair(2, 1));
  }

  // "Больше совпадений нет" when a cell up to the start of the search matches (the
  // last match passed, or the user moved past every match), else "Поиск не дал
  // результатов", also for a search from the start of a grid without a match.
  void NoMatchAfterTheCellSaysWhetherThereWasOneBefore_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("match rows above") << 2 << 3 << "ab" << "Больше совпадений нет";
    // The match "zz" is at (3, 3), in the same row but left of the start, so the look back has to
    // cover part of a row.
    QTest::newRow("match earlier in the row") << 4 << 3 << "zz" << "Больше совпадений нет";
    // The start cell itself counts as before: the search looks past it, but its match still means
    // that there was one.
    QTest::newRow("the current cell the only match") << 3 << 3 << "zz" << "Больше совпадений нет";
    QTest::newRow("no match anywhere") << 2 << 2 << "qq" << "Поиск не дал результатов";
    QTest::newRow("from the start, no match") << 1 << 1 << "qq" << "Поиск не дал результатов";
  }

  void NoMatchAfterTheCellSaysWhetherThereWasOneBefore() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TTableWindow* w = Open({{"ab", "x", "x"}, {"x", "x", "x"}, {"x", "zz", "x"}});
    w->DataGrid()->SetCurrentCell(col, row);
    ShowFor(w);
    TickAll();
    E()->setText(text);
    ExpectMessage();
    Control<QPushButton>("Button2")->click();
    QCOMPARE(f_.Modal->Messages, QStringList{message});
    // A failed search onwards leaves the current cell where it was, unlike one from the start.
    QCOMPARE(CurrentCell(w), std::make_pair(col, row));
  }

  // The search looks at the cells as the window shows them: a blank number or logical
  // is empty, not 0 or Нет, and logicals read Да and Нет.
  void BlankValuesAreEmptyAndLogicalsAreWordsToTheSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    // Record 2 holds 1.25, without a zero, and record 1 is blank. Were the blank shown as 0, row 1
    // would be found first.
    QTest::newRow("zero is not blank") << "0" << 3;
    // The cell reads Да and the text is in lower case, so this relies on case being ignored by
    // default.
    QTest::newRow("yes") << "да" << 2;
    QTest::newRow("no is not blank") << "нет" << 3;
  }

  void BlankValuesAreEmptyAndLogicalsAreWordsToTheSearch() {
    QFETCH(QString, text);
    QFETCH(int, row);
    const std::vector<TFieldSpec> fields = {{"AMOUNT", 'N', 8, 2}, {"FLAG", 'L', 1, 0}};
    const std::string base = f_.Path("blanks");
    WriteFileBytes(base + ".dbf", TableImage(0x03, fields,
                                             {RecordImage(fields, false, {"", " "}),
                                              RecordImage(fields, false, {"1.25", "T"}),
                                              RecordImage(fields, false, {"0.00", "F"})}));
    TTableWindow* w = f_.Open(base);
    w->DataGrid()->SetCurrentCell(2, 1);
    ShowFor(w);
    TickAll();
    E()->setText(text);
    Control<QPushButton>("Button1")->click();
    // Just the row is compared, since the matches lie in different columns: the zero in AMOUNT,
    // the words in FLAG.
    QCOMPARE(CurrentCell(w).second, row);
  }

  void EnterInTheSearchTextSearchesFromTheStart() {
    TTableWindow* w = Open({{"ab", "x", "x"}, {"ab", "x", "x"}});
    // Starting on the last record tells the two searches apart: one going onwards would find
    // nothing, while one from the start finds (2, 1).
    w->DataGrid()->SetCurrentCell(2, 2);
    ShowFor(w);
    E()->setText("ab");
    QTest::keyClick(E(), Qt::Key_Return);
    QCOMPARE(CurrentCell(w), std::make_pair(2, 1));
    // Return must not close the dialog as it would with a default button that accepts it.
    QVERIFY(dialog_->isVisible());
  }

  void LeadingBlanksMatchAnEqualValueOnlyWhenTrimmed_data() {
    QTest::addColumn<bool>("trim");
    QTest::newRow("trimmed") << true;
    QTest::newRow("as shown") << false;
  }

  void LeadingBlanksMatchAnEqualValueOnlyWhenTrimmed() {
    QFETCH(bool, trim);
    TTableWindow* w = Open({{"x", "x", "x"}, {"x", "  abc", "x"}});
    w->DataGrid()->SetCurrentCell(3, 1);
    ShowFor(w);
    // RB2 asks for equal values. Under the context mode "abc" would be found inside the padded
    // cell with or without trimming.
    Control<QRadioButton>("RB2")->click();
    Control<QCheckBox>("CB1")->setChecked(trim);
    E()->setText("abc");
    // Untrimmed, the cell keeps its two leading blanks and does not equal "abc", so the box about
    // no results is due.
    if (!trim) ExpectMessage();
    Control<QPushButton>("Button2")->click();
    if (trim) {
      QCOMPARE(CurrentCell(w), std::make_pair(3, 2));
    } else {
      QCOMPARE(f_.Modal->Messages, QStringList{"Поиск не дал результатов"});
      QCOMPARE(CurrentCell(w), std::make_pair(3, 1));
    }
  }

  void CyrillicCapitalsMatchLowerCaseOnlyWhenCaseIsIgnored_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("found");
    QTest::newRow("capitals, case ignored") << "МОСКВА" << "москва" << true << true;
    QTest::newRow("capitals, case kept") << "МОСКВА" << "москва" << false << false;
    QTest::newRow("yo, case ignored") << "ЁЛКА" << "Ёлка" << true << true;
    // The search text has to be lowered as well as the cell, or capitals typed here would find
    // nothing.
    QTest::newRow("lower case typed in capitals") << "тверь" << "ТВЕРЬ" << true << true;
  }

  void CyrillicCapitalsMatchLowerCaseOnlyWhenCaseIsIgnored() {
    QFETCH(QString, cell);
    QFETCH(QString, text);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, found);
    TTableWindow* w = Open({{"x", "x", "x"}, {"x", cell, "x"}});
    w->DataGrid()->SetCurrentCell(3, 1);
    ShowFor(w);
    Control<QCheckBox>("CB2")->setChecked(ignoreCase);
    E()->setText(text);
    if (!found) ExpectMessage();
    Control<QPushButton>("Button1")->click();
    // Button1 goes to (1, 1) before it searches, so that is where the current cell stays when
    // nothing matches.
    QCOMPARE(CurrentCell(w), found ? std::make_pair(3, 2) : std::make_pair(1, 1));
    QCOMPARE(f_.Modal->Messages, found ? QStringList() : QStringList{"Поиск не дал результатов"});
  }

  void EachModeOfTheDialogFindsItsRow_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("row");
    // Button1 finds the first matching row, so each expected row is the earliest that fits: "xabx"
    // holds "ab" inside, "abx" is the first to begin with it, "xab" the first to end with it, and
    // "ab" the first to equal it.
    QTest::newRow("context") << "RB1" << 0 << 1;
    QTest::newRow("equal") << "RB2" << 0 << 4;
    QTest::newRow("left") << "RB3" << 0 << 2;
    QTest::newRow("right") << "RB3" << 1 << 3;
    QTest::newRow("middle") << "RB3" << 2 << 1;
    QTest::newRow("left and right") << "RB3" << 3 << 4;
  }

  void EachModeOfTheDialogFindsItsRow() {
    QFETCH(QString, button);
    QFETCH(int, part);
    QFETCH(int, row);
    TTableWindow* w = Open({{"xabx"}, {"abx"}, {"xab"}, {"ab"}});
    w->DataGrid()->SetCurrentCell(2, 1);
    ShowFor(w);
    // A part choice chooses the part mode: the mode's button is clicked after it.
    Control<QGroupBox>("RG")->findChildren<QRadioButton*>().at(part)->click();
    // The byte array made by toLatin1 lives until the end of this statement, so the pointer into
    // it stays valid for the lookup.
    Control<QRadioButton>(button.toLatin1().constData())->click();
    E()->setText("ab");
    Control<QPushButton>("Button1")->click();
    QCOMPARE(CurrentCell(w), std::make_pair(2, row));
  }

  // The part choices are open from the start and named; a click on one of them also
  // chooses the part mode, and the other modes leave them open.
  void PartOfValueChoicesAreEnabledLabelledAndChooseTheirMode() {
    // The dialog is not shown in this test, so the first checks see the state it is built with.
    auto* rg = Control<QGroupBox>("RG");
    auto* rb3 = Control<QRadioButton>("RB3");
    QVERIFY(Control<QRadioButton>("RB1")->isChecked());
    QVERIFY(rg->isEnabled());
    QCOMPARE(rb3->text(), QString("Часть значения:"));
    const QList<QRadioButton*> items = rg->findChildren<QRadioButton*>();
    QVERIFY(items.at(0)->isChecked());
    for (QRadioButton* item : items) QVERIFY(item->isEnabled() && !item->text().isEmpty());
    // The first part choice is already checked, but it has no effect while RB1 is the chosen mode.
    QCOMPARE(dialog_->Options().Mode, TGridMatchMode::Context);
    // The choices stand in the order left, right, middle, left and right; this is the second one.
    items.at(1)->click();
    QVERIFY(rb3->isChecked());
    QCOMPARE(dialog_->Options().Mode, TGridMatchMode::Right);
    Control<QRadioButton>("RB2")->click();
    QVERIFY(rg->isEnabled());
    QCOMPARE(dialog_->Options().Mode, TGridMatchMode::Equal);
    // Coming back to the part mode brings back the choice made earlier, the right part, since RB2
    // left it untouched.
    rb3->click();
    QCOMPARE(dialog_->Options().Mode, TGridMatchMode::Right);
    items.at(3)->click();
    QCOMPARE(dialog_->Options().Mode, TGridMatchMode::LeftAndRight);
  }

  void NoTickedFieldSaysSo() {
    TTableWindow* w = Open({{"ab", "x", "x"}});
    // From the deletion mark's column the showing ticks no field, which is the state this message
    // is for.
    w->DataGrid()->SetCurrentCell(1, 1);
    ShowFor(w);
    E()->setText("ab");
    ExpectMessage();
    Control<QPushButton>("Button2")->click();
    QCOMPARE(f_.Modal->Messages, QStringList{"Не выбрано(ы) поле(я) для поиска"});
    QCOMPARE(CurrentCell(w), std::make_pair(1, 1));
  }

  void AnEmptySearchTextDoesNothingButSearchFromStartMovesToTheFirstCell() {
    TTableWindow* w = Open({{" ", "x", "x"}, {"x", "x", "x"}});
    w->DataGrid()->SetCurrentCell(3, 2);
    ShowFor(w);
    // After trimming nothing is left of this text. Button2 then leaves the cell alone, while
    // Button1 still goes to (1, 1) and stops there without taking the blank NAME for a match.
    E()->setText("  \t");
    Control<QPushButton>("Button2")->click();
    QCOMPARE(CurrentCell(w), std::make_pair(3, 2));
    Control<QPushButton>("Button1")->click();
    QCOMPARE(CurrentCell(w), std::make_pair(1, 1));
    // No box was shown: the fixture reports any box nobody expected.
  }

  void SearchNextBeforeAnyShowingDoesNothing() {
    TTableWindow* w = Open({{"ab", "x", "x"}});
    w->DataGrid()->SetCurrentCell(3, 1);
    // The window is set directly, without a showing, so the field list is still empty when
    // FindNext is called; it has to return without a message.
    dialog_->TableWindow = w;
    dialog_->FindNext();
    QCOMPARE(CurrentCell(w), std::make_pair(3, 1));
    QVERIFY(dialog_->isHidden());
  }

  void SearchNextWorksWhileTheDialogIsHidden() {
    TTableWindow* w = Open({{"ab", "x", "x"}, {"ab", "x", "x"}});
    w->DataGrid()->SetCurrentCell(2, 1);
    ShowFor(w);
    E()->setText("ab");
    // The ticks and the text stay in the hidden dialog, so FindNext goes on from (2, 1) to (2, 2)
    // and must not bring the dialog back.
    dialog_->hide();
    dialog_->FindNext();
    QCOMPARE(CurrentCell(w), std::make_pair(2, 2));
    QVERIFY(dialog_->isHidden());
  }

  void AClosedTableWindowHidesTheDialogAndIsNotSearched() {
    TTableWindow* w = Open({{"ab", "x", "x"}});
    w->DataGrid()->SetCurrentCell(2, 1);
    ShowFor(w);
    // Destroys the table window while the dialog is pointed at it. The dialog's pointer must be
    // null afterwards, and both ways of searching must then do nothing, without a message box.
    f_.Window.reset();
    QVERIFY(dialog_->isHidden());
    QVERIFY(!dialog_->TableWindow);
    dialog_->FindNext();
    Control<QPushButton>("Button1")->click();
    QVERIFY(dialog_->isHidden());
  }

  // On an 800 x 600 screen.
  void PlacementKeepsClearOfTheSpot_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("spot");
    QTest::addColumn<QPoint>("corner");
    // A frame that does not touch the spot keeps its place. The other rows show the order of the
    // attempts: below, above, right, left, each with a gap of 4 pixels.
    QTest::newRow("clear already") << QRect(500, 400, 100, 100) << QRect(10, 10, 50, 20) << QPoint(500, 400);
    // The spot ends at 50 + 20 = 70, and the gap of 4 gives 74; the horizontal place is kept.
    QTest::newRow("below") << QRect(0, 0, 200, 150) << QRect(50, 50, 60, 20) << QPoint(0, 74);
    // Below, the frame would reach 524 + 150 = 674, past 600. Above, it starts at 500 - 4 - 150 =
    // 346.
    QTest::newRow("above, no room below") << QRect(0, 450, 200, 150) << QRect(50, 500, 60, 20) << QPoint(0, 346);
    QTest::newRow("right, too tall for below and above")
        << QRect(0, 0, 200, 560) << QRect(50, 300, 60, 20) << QPoint(114, 0);
    // On the right the frame would reach 764 + 150 = 914, past 800, so it goes left, to 700 - 4 -
    // 150 = 546.
    QTest::newRow("left, only there") << QRect(600, 0, 150, 560) << QRect(700, 300, 60, 20) << QPoint(546, 0);
    // The frame would end at 900, so its left edge is first drawn back to 800 - 200 = 600; it
    // still covers the spot and moves below it, to 74.
    QTest::newRow("brought onto the screen") << QRect(700, 0, 200, 150) << QRect(720, 50, 30, 20) << QPoint(600, 74);
    // Where no side has room the frame may cover the spot, but it stays on the screen: below would
    // be 599, which is held to 600 - 590 = 10.
    QTest::newRow("no room anywhere") << QRect(0, 0, 790, 590) << QRect(5, 5, 790, 590) << QPoint(0, 10);
  }

  void PlacementKeepsClearOfTheSpot() {
    QFETCH(QRect, frame);
    QFETCH(QRect, spot);
    QFETCH(QPoint, corner);
    // The screen is passed in as a rectangle, so the result does not depend on the display the
    // test runs on.
    QCOMPARE(PlaceClearOf(frame, spot, QRect(0, 0, 800, 600)), corner);
  }

  void TheShownDialogMovesOffTheCellItFound() {
    TTableWindow* w = Open({{"x", "x", "x"}, {"x", "ab", "x"}});
    w->move(0, 0);
    w->DataGrid()->SetCurrentCell(3, 1);
    ShowFor(w);
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    const QRect local = w->DataGrid()->visualRect(w->DataGrid()->model()->index(1, 2));
    // The cell's rectangle is relative to the viewport, while the dialog's frame is in screen
    // coordinates, so the corner is converted and the size kept.
    const QRect cell(w->DataGrid()->viewport()->mapToGlobal(local.topLeft()), local.size());
    dialog_->move(cell.topLeft() - QPoint(10, 10));
    // Makes sure that the dialog really covers the cell before the search; otherwise the check
    // afterwards would pass without any move.
    QVERIFY(dialog_->frameGeometry().intersects(cell));
    E()->setText("ab");
    Control<QPushButton>("Button2")->click();
    QCOMPARE(CurrentCell(w), std::make_pair(3, 2));
    QVERIFY(!dialog_->frameGeometry().intersects(cell));
    QVERIFY(dialog_->screen()->availableGeometry().contains(dialog_->frameGeometry()));
    dialog_->hide();
  }

  // The menu command of another window re-points the shown dialog and activates it;
  // where the activation does not arrive, the search follows just the same.
  void PointedAtAnotherWindowItFollowsKeepsTheTextAndSearches_data() {
    QTest::addColumn<bool>("activate");
    QTest::newRow("activated") << true;
    QTest::newRow("pressed at once") << false;
  }

  void PointedAtAnotherWindowItFollowsKeepsTheTextAndSearches() {
    QFETCH(bool, activate);
    TTableWindow* first = Open({{"ab", "x", "x"}});
    first->DataGrid()->SetCurrentCell(2, 1);
    ShowFor(first);
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    E()->setText("cd");
    // NAME is the first field in the other table and the second one here, so a tick carried over
    // by position would land on CODE.
    const std::vector<TFieldSpec> other = {{"CODE", 'C', 4, 0}, {"NAME", 'C', 8, 0}};
    const std::string otherBase = f_.Path("codes");
    WriteFileBytes(otherBase + ".dbf", TableImage(0x03, other,
                                                  {RecordImage(other, false, {"cd", "ab"}),
                                                   RecordImage(other, false, {"ab", "cd"})}));
    // A window of its own on the stack, destroyed at the end of the test, before cleanup removes
    // the dialog that points at it.
    TTableWindow second(QString::fromStdString(otherBase), nullptr);
    second.LoadTable(0);
    if (activate) {
      second.show();
      second.activateWindow();
      // The second window has to be active first, so that activating the dialog afterwards is a
      // real change that it gets told of.
      QTRY_VERIFY(second.isActiveWindow());
    }
    ShowFor(&second);  // already shown: no new showing
    if (activate) {
      dialog_->activateWindow();
      QTRY_COMPARE(CLB()->count(), 2);
      QCOMPARE(CLB()->item(0)->text(), QString("CODE"));
      // The tick has followed the field's name from item 0 to item 1, and the typed text is kept
      // instead of being taken from the new window's cell.
      QCOMPARE(Ticked(), QStringList{"NAME"});
      QCOMPARE(E()->text(), QString("cd"));
    }
    Control<QPushButton>("Button1")->click();
    // With NAME ticked, "cd" is found at (3, 2). Ticked by position, CODE would have given (2, 1).
    // In the row without activation the click itself has to bring the field list up to date.
    QCOMPARE(CurrentCell(&second), std::make_pair(3, 2));
    // The window the dialog pointed at before must not be moved by the search.
    QCOMPARE(CurrentCell(first), std::make_pair(2, 1));
    dialog_->hide();
  }
};

QTEST_MAIN(TSearchDialogTest)
#include "tst_searchdialog.moc"
