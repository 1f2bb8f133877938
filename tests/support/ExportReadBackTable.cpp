// The read-back table of the export tests and the exports the script reads.
#include "tests/support/ExportReadBackTable.h"

#include "engine/TableLayout.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TableImage.h"

namespace {

struct TRow {
  std::string Name, Sum, Big, Rate, Day, Ok, Note;  // UTF-8; Note empty: no memo
  char Mark = ' ';
  bool Stored = false;  // Name and Note are the table's bytes already
};

// Fills with spaces up to width, in front when right is true: "12.50" at width 12 gets seven
// leading spaces. A longer value comes back uncut and would shift the fields after it.
std::string Padded(std::string bytes, size_t width, bool right = false) {
  if (bytes.size() < width) bytes.insert(right ? 0 : bytes.size(), width - bytes.size(), ' ');
  return bytes;
}

void WriteTable(const std::string& base, bool cp1251, const std::vector<TRow>& rows) {
  TTableImage image(TextFormatVersion | MemoFileBit);
  image.Field("NAME", 'C', 20).Field("SUM", 'N', 12, 2).Field("BIG", 'N', 19).Field("RATE", 'F', 10, 4);
  image.Field("DAY", 'D', 8).Field("OK", 'L', 1).Field("NOTE", 'M', 10);
  std::string memo;
  for (const TRow& row : rows) {
    // Text goes into the table's code page before it is padded, because field widths count stored
    // bytes and a Cyrillic letter takes two in UTF-8 but one here.
    const auto text = [&](const std::string& utf8) {
      return row.Stored ? utf8 : cp1251 ? Utf8To1251(utf8) : Utf8To866(utf8);
    };
    std::string block;
    if (!row.Note.empty()) {
      // memo is a whole number of 512-byte blocks at this point, and numbering starts at 1. The
      // first note gets block 1 and the long second one block 2.
      block = std::to_string(1 + memo.size() / 512);
      memo += text(row.Note) + "\x1A\x1A";
      // Rounds up to a full block so the next note starts on a boundary. The second note, 40005
      // bytes and two end marks, takes 79 blocks, which puts the third at block 81.
      memo.resize((memo.size() + 511) / 512 * 512, '\0');
    }
    // The order and widths must follow the Field calls above. An empty block leaves NOTE blank,
    // which means no memo.
    image.Record(Padded(text(row.Name), 20) + Padded(row.Sum, 12, true) + Padded(row.Big, 19, true) +
                     Padded(row.Rate, 10, true) + Padded(row.Day, 8) + Padded(row.Ok, 1) + Padded(block, 10, true),
                 row.Mark);
  }
  image.MemoBlocks(memo);
  image.SetByte(LanguageDriverAt, cp1251 ? 0xC9 : 0x65);
  image.WriteTo(base);
}

// ReadBackDeletedRecords and ReadBackUnreadableValues in the header are fixed numbers, so they
// must change with these rows: two are marked '*', and the "odd" row holds the five unreadable
// values.
std::vector<TRow> Rows(bool cp1251) {
  std::vector<TRow> rows = {
      {"Привет, \"мир\"", "12.50", "1234567890123456789", "3.1416", "20240305", "T",
       "Первая\r\nвторая строка, \"кавычки\"; точка с запятой"},
      {"Ёлка ёж №5", "-0.05", "-999999999999999999", "-.5000", "19991231", "F", std::string(40000, 'x') + "конец"},
      {"удалённая", "1.00", "7", "1.0000", "20000101", "T", "удалено", '*'},
      {"", "", "", "", "", "?", ""},
      {"  отступ  ", "+7.5", "0000000000000000042", "0.0001", "00000000", " ", "a;b\tc"},
      {"odd", "*****", "12x", "1.2.3", "20241340", "X", ""},
      {"да-нет", "007.10", "9999999999999999999", "99999.9999", "18991230", "Y", "<b>&amp;</b>"},
      {"вторая удалённая", "2", "8", "2", "20010101", "n", "", '*'},
      {"last", "0", "0", "0", "99991231", "N", "последняя"},
  };
  // Box drawing and signs that only 866 has: "░▒▓│┤╣" and "■ √ ∙".
  if (!cp1251)
    rows.push_back({"\xB0\xB1\xB2\xB3\xB4\xB9", "1", "1", "1", "20200202", "t", "\xFE \xFB \xF9", ' ', true});
  return rows;
}

}  // namespace

const std::vector<TReadBackRun>& ReadBackRuns() {
  static const std::vector<TReadBackRun> runs = {
    {"out.csv", {}},
    {"out.tsv", {}},
    {"only.csv", {"--deleted", "only"}},
    {"cp1251.csv", {"--encoding", "cp1251"}},
    {"cp866.csv", {"--encoding", "cp866"}},
    {"ru.csv", {"--ru"}},
    {"out.json", {}},
    {"include.json", {"--deleted", "include"}},
    {"out.jsonl", {}},
    {"out.sql", {}},
    {"out.sqlite", {}},
    {"out.xlsx", {}},
    {"out.html", {}},
};
  return runs;
}

void WriteReadBackTable(const std::string& base, bool cp1251) { WriteTable(base, cp1251, Rows(cp1251)); }

// Counts the same rows that WriteTable writes, so it follows changes to them: 8 for 866, which has
// the extra box-drawing row, and 7 for 1251.
unsigned ReadBackLiveRecords(bool cp1251) {
  unsigned live = 0;
  for (const TRow& row : Rows(cp1251)) live += row.Mark != '*';
  return live;
}
