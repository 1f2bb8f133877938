// The table window's cell texts against the texts of a record walk: every cell of
// every table of the corpus and the samples, and of tables with every field type and
// odd values, as the grid shows it, equals the text of GetFieldByIndex of the record
// read by the cursor, through the window's rules for numbers, blanks and logicals.
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "engine/DBF_File.h"
#include "engine/TableCodePage.h"
#include "tests/support/TableCreation.h"
#include "tests/ui/tst_tablewindow_support.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"
#include "ui/TextCodec.h"

namespace {

// The data file paths (without extension) of the tables in a folder.
QStringList TablesIn(const std::string& folder) {
  QStringList bases;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".dbf") continue;
    std::filesystem::path base = entry.path();
    bases << QString::fromStdString(base.replace_extension().string());
  }
  bases.sort();
  return bases;
}

// The text the window shows for a value the walk read, by the window's rules: a number,
// date or logical of the text format whose stored bytes hold no value is an empty cell,
// as is an empty value; logicals are "Да" and "Нет"; numbers of F fields stored as
// text have "," for "."; numbers of N and F fields have their decimals.
std::string ShownText(const TDBF_Field& field, bool binary, const Variant& value, std::string_view stored) {
  const auto blank = [&](std::string_view also) {
    return std::all_of(stored.begin(), stored.end(),
                       [&](char c) { return c == ' ' || c == '\0' || also.find(c) != std::string_view::npos; });
  };
  const char type = field.FieldType;
  if (!binary && (type == 'N' || type == 'F') && blank("")) return {};
  if (!binary && type == 'D' && blank("0")) return {};
  if (!binary && type == 'L' && (stored.empty() || stored[0] == ' ' || stored[0] == '\0' || stored[0] == '?'))
    return {};
  if (value.IsEmpty()) return {};
  if (value.Kind() == Variant::TKind::Boolean) return ToCp1251(value.BooleanValue() ? QStringLiteral("Да") : QStringLiteral("Нет"));
  std::string text;
  VariantToText(value, text);
  if (!binary && type == 'F') {
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    text.erase(text.find_last_not_of(' ') + 1);
    std::replace(text.begin(), text.end(), '.', ',');
  }
  if (type == 'N' || type == 'F') NormaliseNumericText(text, field.Decimals);
  return text;
}

// The first cell of the window's grid that differs from the walk, or an empty text.
QString FirstDifference(TTableWindow& w, const std::string& base) {
  TDBF_Data db(base, "r", 0, true, true);
  if (!db.IsOpen()) return "the table does not open";
  // Read in the table's own code page, as the window reads it.
  uint8_t header[TableHeaderBytes];
  db.GetHeader(header);
  db.CodePage = DetectTableCodePage(header, base).CodePage;
  const auto at = [](uint32_t n, int col) { return QString(" at record %1, column %2").arg(n).arg(col); };
  const int rows = db.RecordCount() == 0 ? 2 : static_cast<int>(db.RecordCount()) + 1;
  if (w.DataGrid()->RowCount() != rows)
    return QString("rows %1, not %2").arg(w.DataGrid()->RowCount()).arg(rows);
  if (w.DataGrid()->ColCount() != db.FieldCount() + 2) return "column count";
  TDBF_Fields fields;
  db.GetFieldList(fields);
  Variant value;
  std::string text;
  for (db.First(true); !db.Eof(); db.Next(true)) {
    const uint32_t n = db.RecNo();
    if (w.DataGrid()->CellBytes(0, static_cast<int>(n)) != std::to_string(n))
      return "number" + at(n, 0);
    if (w.DataGrid()->CellBytes(1, static_cast<int>(n)) != (db.IsDeleted() ? "*" : ""))
      return "deletion mark" + at(n, 1);
    for (uint8_t j = 0; j < db.FieldCount(); ++j) {
      try {
        db.GetFieldByIndex(j, value);
      } catch (const EConvertError&) {
        value = Variant();
      }
      const TDBF_Field& field = fields.Items[j];
      const ar_buf& record = db.RecordBuffer();
      const std::size_t first = std::min<std::size_t>(field.Offset, db.RecordSize());
      const std::string_view stored(reinterpret_cast<const char*>(record.data()) + first,
                                    std::min<std::size_t>(field.Length, db.RecordSize() - first));
      text = ShownText(field, db.IsBinaryFormat(), value, stored);
      const std::string shown = w.DataGrid()->CellBytes(j + 2, static_cast<int>(n));
      if (shown != text)
        return QString("\"%1\" shown, \"%2\" read")
                   .arg(FromCp1251(shown), FromCp1251(text)) + at(n, j + 2);
    }
  }
  return {};
}

// A plain memo file: LastBlock, then each text with its 0x1A in its own block from 1.
std::string PlainMemoFile(const std::vector<std::string>& texts) {
  std::string file(512, '\0');
  file[0] = static_cast<char>(texts.size());
  for (const std::string& text : texts) {
    std::string block = text + '\x1A';
    block.resize(512, '\0');
    file += block;
  }
  return file;
}

const std::vector<TFieldSpec> OddFields = {
    {"NAME", 'C', 6, 0},  {"WIDE", 'N', 5, 2}, {"WHOLE", 'N', 4, 0}, {"BORN", 'D', 8, 0},
    {"FLAG", 'L', 1, 0},  {"NOTES", 'M', 10, 0}, {"RATE", 'F', 6, 2}, {"ODD", 'X', 3, 0},
    {"КОД", 'C', 2, 0}};

std::string Dos(const char* utf8) { return Win1251ToDos866(ToCp1251(QString::fromUtf8(utf8))); }

// A record of OddFields: the deletion byte, then each value's bytes cut or padded with
// blanks to its field.
std::string OddRecord(char mark, const std::vector<std::string>& values) {
  std::string record(1, mark);
  for (std::size_t i = 0; i < OddFields.size(); ++i) {
    std::string value = values[i].substr(0, OddFields[i].Length);
    value.resize(OddFields[i].Length, ' ');
    record += value;
  }
  return record;
}

// Records of odd values: blanks, zero bytes, "00000000" and impossible dates,
// numbers that fill, overflow or are cut by their field, unreadable numbers, memo
// block numbers in and out of range, characters of 866 beyond the letters, deleted
// records and a deletion byte 0x1A.
std::vector<std::string> OddRecords() {
  const std::string zeros(8, '\0');
  return {
      OddRecord(' ', {Dos("Петров"), "99999", "  12", "20240305", "T", "         1", "1.5", "abc",
                      Dos("Жж")}),
      OddRecord('*', {"", " -0.5", "   0", "00000000", "?", "         2", "", "xyz", ""}),
      OddRecord(' ', {"abc", " 1,5", "abc", "        ", "Y", "       abc", "12,34", zeros, "ab"}),
      OddRecord('\x1A', {"   x", "1e3", "-123", "20240231", "F", "        99", "-1", "1 2", Dos("ы")}),
      OddRecord(' ', {"", "", "", zeros, "", "", "", "", zeros}),
      OddRecord('*', {"\xFC\xB0\xC4", "12.345", "12345", "2024 5 9", "t", "", "ABCDEF", "", "ZZ"}),
      OddRecord(' ', {"*", "-0.00", "-000", "00010101", "y", " ", "*", "*", "**"}),
      OddRecord(' ', {"0001", ".5", "+7", "99991231", "1", "0", "0.0001", "\t", "\xFF"}),
      OddRecord(' ', {"", "-,5", "0,00", "20241301", "N", "", "-0", "", ""}),
  };
}

}  // namespace

class TTableWindowTextsTest : public QObject {
  Q_OBJECT

  TTableWindowFixture f_;

  void CheckTable(const std::string& base) {
    TTableWindow* w = f_.Open(base);
    const QString difference = FirstDifference(*w, base);
    QVERIFY2(difference.isEmpty(), qPrintable(QString::fromStdString(base) + ": " + difference));
  }

private slots:
  void init() { f_.Init(); }
  void cleanup() { QCOMPARE(f_.Cleanup(), QStringList()); }

  void CorpusAndSampleTablesShowTheWalkTexts_data() {
    QTest::addColumn<QString>("base");
    const QStringList tables = TablesIn(DBF_CORPUS_DIR) + TablesIn(DBF_SAMPLES_DIR);
    QVERIFY(tables.size() >= 9);
    for (const QString& base : tables) QTest::newRow(qPrintable(base)) << base;
  }
  void CorpusAndSampleTablesShowTheWalkTexts() {
    QFETCH(QString, base);
    CheckTable(base.toStdString());
  }

  void OddValuesOfEveryTextFieldTypeShowTheWalkTexts_data() {
    QTest::addColumn<bool>("withMemo");
    QTest::addColumn<bool>("cutLastRecord");
    QTest::newRow("with memo file") << true << false;
    QTest::newRow("without memo file: block numbers") << false << false;
    QTest::newRow("last record cut short") << true << true;
  }
  void OddValuesOfEveryTextFieldTypeShowTheWalkTexts() {
    QFETCH(bool, withMemo);
    QFETCH(bool, cutLastRecord);
    std::string image = TableImage(0x83, OddFields, OddRecords());
    if (cutLastRecord) image.resize(image.size() - 4);
    const std::string base = f_.Path("odd");
    WriteFileBytes(base + ".dbf", image);
    if (withMemo)
      WriteFileBytes(base + ".dbt", PlainMemoFile({Dos("Долг по счёту\r\nвторая строка"), "  x  "}));
    CheckTable(base);
  }

  void EveryBinaryFieldTypeShowsTheWalkTexts() {
    const std::string base = f_.Path("binary");
    TDBF_Fields list;
    for (const TFieldSpec& f : std::vector<TFieldSpec>{{"NAME", 'C', 8, 0},  {"COUNT", 'N', 10, 0},
                                                       {"SUM", 'N', 8, 2},   {"RATE", 'F', 8, 0},
                                                       {"BIG", 'I', 8, 0},   {"FLAG", 'L', 1, 0},
                                                       {"DAY", 'D', 8, 0},   {"TIME", 'T', 4, 0},
                                                       {"STAMP", 'd', 8, 0}, {"SECRET", 'P', 5, 0},
                                                       {"NOTES", 'M', 10, 0}})
      AddField(list, f.Name, f.Type, f.Length, f.Decimals, true);
    CreateTableFileWithoutLog(base, list, true);
    const std::vector<std::vector<const char*>> values = {
        {"Иванов", "-1", "12,5", "0,1", "123456789012", "True", "05.03.2024", "12:30:00",
         "05.03.2024 12:30:00", "abc", "Долг по счёту № 17."},
        {"", "4294967295", "abc", "1e300", "0", "0", "", "", "", "", ""},
    };
    {
      TDBF_Data db(base, "rw", 0, true, true);
      QVERIFY(db.IsOpen() && db.IsBinaryFormat());
      for (std::size_t r = 0; r < values.size(); ++r) {
        db.Append(true);
        for (std::size_t i = 0; i < values[r].size(); ++i)
          db.SetFieldByIndex(static_cast<uint8_t>(i), Variant(ToCp1251(QString::fromUtf8(values[r][i]))));
        db.SetDeleted(r == 1);
        db.WriteCurrent(true, false);
      }
      // A record of zero bytes, as a blank record of this format is.
      db.Append(true);
      db.ClearRecord(false);
      db.WriteCurrent(true, false);
      db.Close();
    }
    CheckTable(base);
  }
};

QTEST_MAIN(TTableWindowTextsTest)
#include "tst_tablewindow_texts.moc"
