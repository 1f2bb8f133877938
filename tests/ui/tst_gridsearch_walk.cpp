// The search walk that reads the grid a row at a time, cells as stored bytes with
// their code page table, against the plain walk over each cell's text: the same cell
// found for every mode and option, over tables of every field type and odd values,
// in several code pages, with and without RawText, with edited cells.
#include <QSet>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/MemoReadAhead.h"
#include "foundation/CodePage.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"
#include "ui/StringGrid.h"
#include "model/TableRows.h"
#include "ui/TextCodec.h"
#include "ui/TableWindow.h"
#include "operations/GridSearch.h"
#include "ui/dialogs/SearchDialog.h"

namespace {

const std::vector<TFieldDef> Fields = {{"NAME", 'C', 12, 0}, {"QTY", 'N', 6, 0},  {"SUM", 'N', 9, 2},
                                       {"DAY", 'D', 8, 0},   {"OK", 'L', 1, 0},   {"NOTE", 'M', 10, 0},
                                       {"RATE", 'F', 7, 2},  {"CITY", 'C', 20, 0}};

// Field bytes as stored (866 for the letters), each padded or cut to its field.
struct TRow {
  std::vector<std::string> Values;
  char Mark = ' ';
};

std::string Cp1251(const char* utf8) { return ToCp1251(QString::fromUtf8(utf8)); }
std::string Cp866(const char* utf8) { return MapBytes(Cp1251(utf8), Win1251ToDos866Table()); }
const std::string Box866 = "\xC4\xC5\xCD";  // ─┼═ in 866

std::vector<TRow> Rows() {
  const std::string upper = Cp866("МОСКВА"), lower = Cp866("москва"), box = Box866;
  return {
      {{"  Abc def", "   12", "  -12.50", "20240229", "T", "         1", "  1.50", upper + "  "}},
      {{"abc", "abc", "  1e5", "20241301", "f", "", "-0.25", lower + " x"}, '*'},
      {{std::string("x\x01y\tz"), "1e999", "", "        ", "?", "         2", "", " " + box + " "}},
      {{std::string("ab\0cd", 5), "-0", ",5", "00000000", " ", "", "abc", "abxab"}},
      {{"xabx", "-1e99", "0012.30", "2024 1 5", "Y", "junk", " 1e3", std::string(20, ' ')}},
      {{upper + lower, "1.5e-9", "123456.78", "19000101", "y", "", "", "aba"}},
      {{"a", "1e20", "-1e999", "20240101", "N", "", "9", upper}},
  };
}

void WriteTable(const std::string& base) {
  TTableImage image(TextFormatVersion | MemoFileBit);
  image.Fields(Fields);
  for (const TRow& row : Rows()) {
    std::string bytes;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
      std::string v = row.Values[i];
      const std::size_t width = Fields[i].Length;
      v.resize(std::min(v.size(), width));
      bytes += Fields[i].Type == 'N' ? std::string(width - v.size(), ' ') + v
                                     : v + std::string(width - v.size(), ' ');
    }
    image.Record(bytes, row.Mark);
  }
  std::string first = Cp866("Текст memo abc") + "\x1A\x1A";
  first.resize(512, '\0');
  image.MemoBlocks(first + Cp866("ВТОРОЙ") + "\x1A\x1A");
  image.WriteTo(base);
}

// A grid shown as a table window shows the table: its rows from the records, and
// when edited, stored rows behind them and edited cells.
std::unique_ptr<TStringGrid> LoadedGrid(const std::string& base, uint8_t codePage, bool rawText,
                                        bool edited) {
  std::unique_ptr<TDBF_Data> table = NewTableReadingMemosAhead();
  if (!table->Open(base, "r", 0, true, true)) return nullptr;
  table->CodePage = codePage;
  table->RawText = rawText;
  const int cols = static_cast<int>(Fields.size()) + 2;
  std::vector<int> decimals(static_cast<std::size_t>(cols), -1);
  for (std::size_t i = 0; i < Fields.size(); ++i)
    if (Fields[i].Type == 'N') decimals[i + 2] = Fields[i].Decimals;
  const int records = static_cast<int>(Rows().size());
  auto grid = std::make_unique<TStringGrid>();
  grid->BeginFill(cols, records + 3);
  for (int c = 2; c < cols; ++c) grid->SetCellBytes(c, 0, Fields[std::size_t(c) - 2].Name);
  grid->SetRowSource(std::make_shared<TTableRows>(std::move(table), decimals, records));
  if (!edited) {
    grid->EndFill();
    return grid;
  }
  grid->SetCellBytes(2, records + 2, "abc");
  grid->SetCellBytes(6, records + 1, "False xyz");  // behind the records, in the L column
  grid->SetCellBytes(9, records + 1, Cp1251("москва"));
  grid->EndFill();
  grid->SetCellBytes(3, 6, "xyz qq E");  // a number column
  grid->SetCellBytes(2, 2, "  QQ ABC  ");    // a text field edited
  grid->SetCellBytes(4, 5, "qq 12,30");      // a numeric one
  grid->SetCellBytes(9, 7, "");           // a text field emptied
  grid->SetCellBytes(1, 3, "abc");        // the mark column, never searched
  grid->SetCellBytes(0, 4, "abc");        // nor the record number
  grid->SetRowCount(grid->RowCount() + 1);  // a resize keeps them
  return grid;
}

// The walk as the dialog describes it, cell by cell over the texts.
std::optional<TGridCell> PlainWalk(const TGridSearch& search, int currentCol, int currentRow, int rowCount,
                                   const std::function<std::string(int col, int row)>& cellText) {
  for (int row = std::max(currentRow, 1); row < rowCount; ++row)
    for (std::size_t item = row == std::max(currentRow, 1) ? std::size_t(std::max(currentCol - 1, 0)) : 0;
         item < search.Ticked.size(); ++item) {
      if (!search.Ticked[item]) continue;
      const int col = static_cast<int>(item) + 2;
      if (CellMatches(search.Pattern, PrepareSearchText(cellText(col, row), search.Options),
                      search.Options.Mode))
        return TGridCell{col, row};
    }
  return std::nullopt;
}

QString Shown(const std::optional<TGridCell>& cell) {
  return cell ? QStringLiteral("(%1,%2)").arg(cell->Col).arg(cell->Row) : QStringLiteral("none");
}

// Cells given as bytes and a map: the text of each is its bytes through the map.
std::string MappedText(const TGridCellBytes& cell) {
  std::string text(cell.Bytes);
  if (cell.Map)
    for (char& c : text) c = static_cast<char>((*cell.Map)[static_cast<unsigned char>(c)]);
  return text;
}

}  // namespace

class TGridSearchWalkTest : public QObject {
  Q_OBJECT
private slots:
  // Every code page, RawText, option, mode, pattern and start, with and without edited
  // cells: the row walk over the stored bytes (passing over the columns whose bytes
  // cannot match), the walk by cell texts and the plain walk find the same cell.
  void RowWalkFindsWhatThePlainWalkFinds() {
    TTempDir dir("dbf-gridsearch");
    const std::string base = dir.Path("walk");
    WriteTable(base);
    // Each starts with a byte of some kind of cell: letters, digits, signs, blanks.
    const std::vector<std::string> patterns = {
        "abc", "qq", "a", "x", "12", "0", ",5", "true", "e", "memo", "y\tz", ".", "  abc", "2024", "False",
        "INF", "-", Cp1251("москва"), Cp1251("ква"), Cp1251("ВТОРОЙ"),
        MapBytes(Box866.substr(0, 2), Dos866ToWin1251Table())};
    const std::vector<TGridMatchMode> modes = {TGridMatchMode::Context, TGridMatchMode::Equal,
                                               TGridMatchMode::Left,    TGridMatchMode::Right,
                                               TGridMatchMode::Middle,  TGridMatchMode::LeftAndRight};
    // Where the walk starts and the fields it reads: from the first cell a few fields,
    // and from inside a row or its last column every item and one past the grid's.
    const std::vector<bool> some = {true, false, true, false, true, false, false, true};
    const std::vector<bool> all(Fields.size() + 1, true);
    const std::vector<std::pair<TGridCell, const std::vector<bool>*>> starts = {
        {{1, 1}, &some}, {{4, 2}, &all}, {{9, 1}, &all}};
    int found = 0, walks = 0;
    QStringList differences;
    for (uint8_t codePage : {uint8_t(0), uint8_t(1), uint8_t(2)})
      for (int variant = 0; variant < 4; ++variant) {
        const bool rawText = (variant & 1) != 0, edited = (variant & 2) != 0;
        const auto grid = LoadedGrid(base, codePage, rawText, edited);
        QVERIFY(grid);
        const TGridCellText cellText = [&](int col, int row) { return grid->CellView(col, row); };
        // Trim, IgnoreCase, and with both the 866 letter case.
        for (int options : {0, 1, 2, 3, 7})
          for (TGridMatchMode mode : modes)
            for (const std::string& text : patterns)
              for (const auto& [start, ticked] : starts) {
                TGridSearch search;
                search.Options = {(options & 1) != 0, (options & 2) != 0, mode,
                                  (options & 4) != 0 ? TableCodePage866 : TableCodePage1251};
                search.Pattern = PrepareSearchText(text, search.Options);
                search.Ticked = *ticked;
                const auto plain =
                    PlainWalk(search, start.Col, start.Row, grid->RowCount(),
                              [&](int col, int row) { return std::string(grid->CellView(col, row)); });
                const auto byRows = FindNextGridCell(search, *grid, start.Col, start.Row);
                const auto byCells = FindNextCell(search, start.Col, start.Row, grid->RowCount(), cellText);
                ++walks;
                found += plain.has_value();
                if (Shown(plain) != Shown(byRows) || Shown(plain) != Shown(byCells))
                  differences << QStringLiteral("cp %1 variant %2 options %3 mode %4 \"%5\" from (%6,%7): "
                                                "%8, rows %9, cells %10")
                                     .arg(codePage).arg(variant).arg(options).arg(int(mode))
                                     .arg(QString::fromLatin1(text.c_str())).arg(start.Col).arg(start.Row)
                                     .arg(Shown(plain), Shown(byRows), Shown(byCells));
              }
      }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join(QLatin1Char('\n'))));
    // The cases find something about as often as not.
    QVERIFY2(found > walks / 5 && found < walks - walks / 5,
             qPrintable(QStringLiteral("%1 of %2").arg(found).arg(walks)));
  }

  // A column's bound holds every byte of its cells' texts: unreadable numbers, those
  // of exponents and out of range, logical values; none where cells are edited.
  void ColumnBytesHoldEveryByteOfTheColumn() {
    TTempDir dir("dbf-gridsearch");
    const std::string base = dir.Path("bytes");
    WriteTable(base);
    int bounded = 0;
    QSet<QString> numbers;
    for (uint8_t codePage : {uint8_t(0), uint8_t(1), uint8_t(2)})
      for (int variant = 0; variant < 4; ++variant) {
        const bool rawText = (variant & 1) != 0, edited = (variant & 2) != 0;
        const auto grid = LoadedGrid(base, codePage, rawText, edited);
        QVERIFY(grid);
        for (int col = 2; col < grid->ColCount(); ++col) {
          const TGridByteSet* bytes = grid->ColumnBytes(col);
          const char type = Fields[std::size_t(col) - 2].Type;
          // Bounded exactly where the texts are made by the number and logical rules.
          const bool numberOrLogical = !rawText && (type == 'N' || type == 'L');
          const bool editedColumn = edited && (col == 3 || col == 4 || col == 6 || col == 9 || col == 2);
          QCOMPARE(bytes != nullptr, numberOrLogical && !editedColumn);
          if (!bytes) continue;
          ++bounded;
          for (int row = 1; row < grid->RowCount(); ++row) {
            const std::string_view text = grid->CellView(col, row);
            if (type == 'N') numbers << QString::fromLatin1(text.data(), qsizetype(text.size()));
            for (char c : text)
              QVERIFY2((*bytes)[static_cast<unsigned char>(c)],
                       qPrintable(QStringLiteral("column %1 row %2: %3").arg(col).arg(row)
                                      .arg(QString::fromLatin1(text.data(), qsizetype(text.size())))));
          }
        }
      }
    QVERIFY(bounded > 0);
    // The number texts of other forms than the plain decimal are among them.
    for (const char* text : {"1E20", "INF", "-INF,00", "1,5E-9", "-1E99"})
      QVERIFY2(numbers.contains(QLatin1String(text)), text);
  }

  // Cells whose text is their bytes through a map (many bytes to one, bytes to blanks
  // and controls) match as their mapped texts do in the plain walk, long cells and
  // every mode, patterns with blanks at their ends included.
  void MappedCellsMatchAsTheirTexts() {
    TByteTable toA = IdentityByteTable(), toBlank = IdentityByteTable();
    for (int b = 'a'; b <= 'z'; ++b) toA[std::size_t(b)] = 'a';  // 26 bytes read as a
    toBlank['_'] = ' ';
    toBlank['~'] = '\x01';
    toBlank[0xFF] = ' ';
    const std::vector<const TByteTable*> maps = {nullptr, &toA, &toBlank, &Dos866ToWin1251Table()};
    const std::vector<std::string> bytes = {
        "hello world", "__ab__", "~ab~", "\xFF" "ab" "\xFF", "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqab",
        "abababababababababababababababababab", std::string("xx\x80\xFF\x00" "abc", 8) + std::string(30, '_'),
        "_a_", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "ab", "b", ""};
    const std::vector<std::string> patterns = {"ab",       "a", "aaab",     " ab", "ab ", "b", "hello",
                                               "\x80\xFF", "\x01", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"};
    int found = 0, walks = 0;
    QStringList differences;
    for (const TByteTable* map : maps)
      for (int options = 0; options < 4; ++options)
        for (TGridMatchMode mode :
             {TGridMatchMode::Context, TGridMatchMode::Equal, TGridMatchMode::Left, TGridMatchMode::Right,
              TGridMatchMode::Middle, TGridMatchMode::LeftAndRight})
          for (const std::string& pattern : patterns) {
            TGridSearch search;
            search.Options = {(options & 1) != 0, (options & 2) != 0, mode, TableCodePage1251};
            search.Pattern = pattern;
            search.Ticked.assign(bytes.size(), true);
            const TGridRowCells mapped = [&](int, std::span<const int> columns,
                                             std::span<TGridCellBytes> cells) {
              for (std::size_t i = 0; i < columns.size(); ++i)
                cells[i] = {bytes[std::size_t(columns[i]) - 2], map};
            };
            const auto text = [&](int col, int) { return MappedText({bytes[std::size_t(col) - 2], map}); };
            for (int startCol : {1, 3, 8}) {
              const auto byBytes = FindNextCell(search, startCol, 1, 3, mapped);
              const auto byTexts = PlainWalk(search, startCol, 1, 3, text);
              ++walks;
              found += byTexts.has_value();
              if (Shown(byBytes) != Shown(byTexts))
                differences << QStringLiteral("map %1 options %2 mode %3 \"%4\" from %5: bytes %6, texts %7")
                                   .arg(std::find(maps.begin(), maps.end(), map) - maps.begin())
                                   .arg(options).arg(int(mode)).arg(QString::fromLatin1(pattern.c_str()))
                                   .arg(startCol).arg(Shown(byBytes), Shown(byTexts));
            }
          }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join(QLatin1Char('\n'))));
    QVERIFY2(found > walks / 5 && found < walks - walks / 5,
             qPrintable(QStringLiteral("%1 of %2").arg(found).arg(walks)));
  }

  // The context and middle tests on long cells find the first occurrence wherever it
  // lies among bytes that start the pattern too.
  void ContextFindsTheFirstOccurrenceInLongCells() {
    const std::vector<std::string> patterns = {"ab", "aab", "b", "\x80\x81", "\xFF", "a\xFF"};
    const std::string filler = "a\x80\xFF" "bxa\x01" "a";
    int matched = 0;
    for (const std::string& pattern : patterns)
      for (std::size_t size = 0; size <= 40; ++size)
        for (std::size_t shift = 0; shift < filler.size(); ++shift) {
          std::string cell;
          while (cell.size() < size) cell += filler[(cell.size() + shift) % filler.size()];
          for (std::size_t at = 0; at <= cell.size(); at += 7) {
            std::string withPattern = cell;
            withPattern.insert(at, pattern);
            for (const std::string& c : {cell, withPattern}) {
              const std::size_t first = c.find(pattern);
              matched += first != std::string::npos;
              QCOMPARE(CellMatches(pattern, c, TGridMatchMode::Context), first != std::string::npos);
              QCOMPARE(CellMatches(pattern, c, TGridMatchMode::Middle),
                       first != std::string::npos && first >= 1 && first + pattern.size() < c.size());
            }
          }
        }
    QVERIFY(matched > 0);
  }
};

QTEST_MAIN(TGridSearchWalkTest)
#include "tst_gridsearch_walk.moc"
