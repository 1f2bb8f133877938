// The import into a table: the CSV files LibreOffice writes, the values the preview
// lists (a table of cases, each refused without force and stored as listed with
// it), the columns and fields without a partner, and what the import keeps of the
// table (its records, marks, header bytes and memo texts) and adds to its log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/DBF_File.h"
#include "foundation/Utf8Text.h"
#include "operations/import/ImportTable.h"
#include "tests/import/ImportSupport.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

// The losses compare and print whole (found by argument-dependent lookup).
bool operator==(const TValueLoss& a, const TValueLoss& b) {
  return a.Record == b.Record && a.Field == b.Field && a.OldText == b.OldText && a.NewText == b.NewText &&
         a.Cut == b.Cut;
}

void PrintTo(const TValueLoss& loss, std::ostream* out) {
  *out << loss.Record << " " << loss.Field << " [" << loss.OldText << "] -> [" << loss.NewText << "]"
       << (loss.Cut ? " cut" : " blank");
}

namespace {

std::string Cp(const std::string& utf8) { return Utf8ToWin1251(utf8); }

// NAME C30 (or nameLength), QTY N10.2, DAY D, OK L, NOTE M in the code page, no records.
void MakeTarget(const std::string& base, TTableCodePage codePage = TableCodePage866, uint16_t nameLength = 30) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', nameLength, 0, false);
  AddField(list, "QTY", 'N', 10, 2, false);
  AddField(list, "DAY", 'D', 8, 0, false);
  AddField(list, "OK", 'L', 1, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, list, false, codePage);
}

TShownRecord Shown(bool deleted, std::vector<std::string> utf8) {
  TShownRecord record{deleted, {}};
  for (const std::string& text : utf8) record.Texts.push_back(Cp(text));
  return record;
}

// The spreadsheet of tests/data/office_tables.py as the table holds it.
const std::vector<TShownRecord> OfficeRecords = {
    Shown(false, {"Иванов Иван", "12,5", "05.03.2024", "True", "Запятая, и \"кавычки\""}),
    Shown(false, {"Пётр Петров", "-3,25", "31.12.1999", "False", "Две\nстроки"}),
    Shown(false, {"Ёлкин; точка с запятой", "0", "29.02.2000", "True", ""}),
    Shown(false, {"Latin", "1234,75", "", "", "plain"}),
};

struct TOfficeCase {
  const char* Name;
  const char* File;
  std::optional<TExportEncoding> Encoding;
  char Separator;
  char Decimal;
};

const TOfficeCase OfficeCases[] = {
    {"Utf8Comma", "office_utf8.csv", std::nullopt, ',', '.'},
    {"Cp1251Semicolon", "office_cp1251.csv", TExportEncoding::Cp1251, ';', ','},
};

class TOfficeCsv : public testing::TestWithParam<TOfficeCase> {};

TEST_P(TOfficeCsv, ImportsWhatTheSpreadsheetHolds) {
  const TOfficeCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  TImportFrom from;
  from.Path = std::string(DBF_CORPUS_DIR) + "/office/" + c.File;
  from.Encoding = c.Encoding;
  const TImportSurvey survey = ImportIntoTable(base, from, false);
  ASSERT_TRUE(survey.Written);
  ASSERT_TRUE(survey.Dialect.has_value());
  EXPECT_EQ(survey.Dialect->Separator, c.Separator);
  EXPECT_EQ(survey.Dialect->Decimal, c.Decimal);
  EXPECT_TRUE(survey.Match.UnmatchedColumns.empty());
  EXPECT_TRUE(survey.Match.BlankFields.empty());
  EXPECT_EQ(ShownRecords(base), OfficeRecords);
}

INSTANTIATE_TEST_SUITE_P(Files, TOfficeCsv, testing::ValuesIn(OfficeCases),
                         [](const testing::TestParamInfo<TOfficeCase>& info) { return info.param.Name; });

// A CSV text (UTF-8) against the table of MakeTarget with NAME C(5): the losses the
// preview must list, and the records the import with force stores.
struct TLossCase {
  const char* Name;
  std::string Csv;
  std::vector<TValueLoss> Losses;  // texts in UTF-8 here
  std::vector<TShownRecord> Stored;
};

const std::vector<TLossCase> LossCases = {
    {"TextCut", "NAME,QTY\nДлинное имя,1\nКоротк,2\n",
     {{1, "NAME", "Длинное имя", "Длинн", true}, {2, "NAME", "Коротк", "Корот", true}},
     {Shown(false, {"Длинн", "1", "", "", ""}), Shown(false, {"Корот", "2", "", "", ""})}},
    {"NotANumber", "NAME;QTY\nx;abc\ny;12,5\n", {{1, "QTY", "abc", "", false}},
     {Shown(false, {"x", "", "", "", ""}), Shown(false, {"y", "12,5", "", "", ""})}},
    // In a file of "." numbers "1,5" is none: a comma is no decimal sign there.
    {"OtherDecimalSign", "NAME,QTY\nx,\"1,5\"\ny,2.5\nz,3.5\n", {{1, "QTY", "1,5", "", false}},
     {Shown(false, {"x", "", "", "", ""}), Shown(false, {"y", "2,5", "", "", ""}),
      Shown(false, {"z", "3,5", "", "", ""})}},
    {"RoundedToFewerDecimals", "NAME,QTY\nx,1.255\ny,1.25\n", {{1, "QTY", "1.255", "1,26", true}},
     {Shown(false, {"x", "1,26", "", "", ""}), Shown(false, {"y", "1,25", "", "", ""})}},
    {"NumberTooWide", "NAME,QTY\nx,123456789.5\n", {{1, "QTY", "123456789.5", "", false}},
     {Shown(false, {"x", "", "", "", ""})}},
    {"NoSuchDate", "NAME,DAY\nx,2023-02-29\ny,2024-02-29\n", {{1, "DAY", "2023-02-29", "", false}},
     {Shown(false, {"x", "", "", "", ""}), Shown(false, {"y", "", "29.02.2024", "", ""})}},
    {"NotALogical", "NAME,OK\nx,maybe\ny,TRUE\nz,нет\n", {{1, "OK", "maybe", "", false}},
     {Shown(false, {"x", "", "", "", ""}), Shown(false, {"y", "", "", "True", ""}),
      Shown(false, {"z", "", "", "False", ""})}},
    // 866 has no euro sign: it becomes "?", and the memo keeps its other characters.
    {"CharacterThe866TableLacks", "NAME,NOTE\nx,цена 5 €\n", {{1, "NOTE", "цена 5 €", "цена 5 ?", true}},
     {Shown(false, {"x", "", "", "", "цена 5 ?"})}},
    {"NothingLost", "name,Qty,day,ok,note\nabc,-0.5,1999-12-31,false,\"a\nb\"\n", {},
     {Shown(false, {"abc", "-0,5", "31.12.1999", "False", "a\nb"})}},
};

std::vector<TValueLoss> InUtf8(const std::vector<TValueLoss>& losses) {
  std::vector<TValueLoss> result = losses;
  for (TValueLoss& loss : result) {
    loss.OldText = Win1251ToUtf8(loss.OldText);
    loss.NewText = Win1251ToUtf8(loss.NewText);
  }
  return result;
}

class TImportLosses : public testing::TestWithParam<TLossCase> {};

TEST_P(TImportLosses, PreviewListsThemAndOnlyForceStoresThem) {
  const TLossCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base, TableCodePage866, 5);
  WriteFileBytes(dir.Path("in.csv"), c.Csv);
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const std::string before = ReadFileBytes(base + ".dbf");

  const TImportSurvey preview = PreviewImport(base, from);
  EXPECT_EQ(InUtf8(preview.Losses.First), c.Losses);
  EXPECT_EQ(preview.Losses.Count, c.Losses.size());
  EXPECT_EQ(preview.Rows, c.Stored.size());

  const TImportSurvey refused = ImportIntoTable(base, from, false);
  EXPECT_EQ(refused.Written, c.Losses.empty());
  EXPECT_EQ(InUtf8(refused.Losses.First), c.Losses);
  if (!c.Losses.empty()) {
    EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("t_tmp.dbf")));
    const TImportSurvey forced = ImportIntoTable(base, from, true);
    EXPECT_TRUE(forced.Written);
    EXPECT_EQ(InUtf8(forced.Losses.First), c.Losses);
  }
  EXPECT_EQ(ShownRecords(base), c.Stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, TImportLosses, testing::ValuesIn(LossCases),
                         [](const testing::TestParamInfo<TLossCase>& info) { return info.param.Name; });

TEST(ImportTable, PreviewCountsEveryLossAndShowsTheFirstHundred) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  std::string csv = "NAME,QTY\n";
  for (int i = 1; i <= 250; ++i) csv += "r" + std::to_string(i) + ",x\n";
  WriteFileBytes(dir.Path("in.csv"), csv);
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const TImportSurvey survey = PreviewImport(base, from);
  EXPECT_EQ(survey.Losses.Count, 250u);
  ASSERT_EQ(survey.Losses.First.size(), FirstLossesShown);
  EXPECT_EQ(survey.Losses.First.back().Record, 100u);
  EXPECT_EQ(ImportIntoTable(base, from, false).Losses.Count, 250u);
}

TEST(ImportTable, ListsUnmatchedColumnsAndBlankFields) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  WriteFileBytes(dir.Path("in.csv"), " Name ;Город;QTY;name\nx;Тверь;1;y\n");
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const TImportSurvey survey = ImportIntoTable(base, from, false);
  ASSERT_TRUE(survey.Written);
  // A second column of a field's name goes unmatched too.
  EXPECT_EQ(survey.Match.UnmatchedColumns, (std::vector<std::string>{Cp("Город"), "name"}));
  EXPECT_EQ(survey.Match.BlankFields, (std::vector<std::string>{"DAY", "OK", "NOTE"}));
  EXPECT_EQ(ShownRecords(base), (std::vector<TShownRecord>{Shown(false, {"x", "1", "", "", ""})}));
}

// The table's records, marks, header and memo texts stay; the new records follow
// them, and the log gets one line.
TEST(ImportTable, KeepsTheTableAndAppendsBehindIt) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTextFormatTable(base, TableCodePage1251);
  WriteFileBytes(base + ".log", "");
  const std::vector<TShownRecord> before = ShownRecords(base);
  const std::string oldData = ReadFileBytes(base + ".dbf");
  const std::string oldMemo = ReadFileBytes(base + ".dbt");
  const size_t headerSize = uint8_t(oldData[8]) | size_t(uint8_t(oldData[9])) << 8;
  const size_t recordsEnd = oldData.size() - 1;  // before the end byte
  WriteFileBytes(dir.Path("in.csv"), "NAME;NOTE\nновая;длинная заметка\n");
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const TImportSurvey survey = ImportIntoTable(base, from, false);
  ASSERT_TRUE(survey.Written);
  EXPECT_EQ(survey.Rows, 1u);

  const std::string newData = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(newData[0], oldData[0]);    // the version byte
  EXPECT_EQ(newData[29], oldData[29]);  // the language driver byte
  EXPECT_EQ(newData.substr(12, headerSize - 12), oldData.substr(12, headerSize - 12));
  EXPECT_EQ(newData.substr(headerSize, recordsEnd - headerSize), oldData.substr(headerSize, recordsEnd - headerSize));
  EXPECT_EQ(newData.back(), '\x1A');
  EXPECT_EQ(ReadFileBytes(base + ".dbt").substr(512, oldMemo.size() - 512), oldMemo.substr(512));
  std::vector<TShownRecord> expected = before;
  expected.push_back(TShownRecord{false, {Cp("новая"), "", "", "", "", "", Cp("длинная заметка")}});
  EXPECT_EQ(ShownRecords(base), expected);
  const std::string log = ReadFileBytes(base + ".log");
  EXPECT_NE(log.find(" Import, 1 records\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Import", log.find("Import") + 1), std::string::npos);
  for (const char* left : {"t_tmp.dbf", "t_tmp.dbt", "t_tmp.switch"})
    EXPECT_FALSE(std::filesystem::exists(dir.Path(left))) << left;
}

TEST(ImportTable, TheDeletedColumnMarksTheRecords) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  WriteFileBytes(dir.Path("in.csv"), "_DELETED,NAME\ntrue,a\nfalse,b\n");
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  ASSERT_TRUE(ImportIntoTable(base, from, false).Written);
  EXPECT_EQ(ShownRecords(base),
            (std::vector<TShownRecord>{Shown(true, {"a", "", "", "", ""}), Shown(false, {"b", "", "", "", ""})}));
}

struct TRefusalCase {
  const char* Name;
  std::string Csv;
};

// Sources that cannot be read as a whole: nothing is written.
const TRefusalCase SourceRefusals[] = {
    {"MoreValuesThanColumns", "NAME,QTY\na,1\nb,2,3\n"},
    {"QuoteLeftOpen", "NAME,QTY\na,1\n\"b,2\n"},
    {"NoHeader", ""},
};

class TImportRefusal : public testing::TestWithParam<TRefusalCase> {};

TEST_P(TImportRefusal, WritesNothing) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  const std::string before = ReadFileBytes(base + ".dbf");
  WriteFileBytes(dir.Path("in.csv"), GetParam().Csv);
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  EXPECT_THROW(ImportIntoTable(base, from, true), EDbfError);
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("t_tmp.dbf")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("t_tmp.switch")));
}

INSTANTIATE_TEST_SUITE_P(Cases, TImportRefusal, testing::ValuesIn(SourceRefusals),
                         [](const testing::TestParamInfo<TRefusalCase>& info) { return info.param.Name; });

TEST(ImportTable, RefusesTheTableItselfAsItsSource) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  TImportFrom from;
  from.Path = base + ".dbf";
  EXPECT_THROW(ImportIntoTable(base, from, false), EDbfError);
  EXPECT_THROW(PreviewImport(base, from), EDbfError);
}

TEST(ImportTable, RefusesATableOfAnotherCodePage) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base, TableCodePage1251);
  std::string bytes = ReadFileBytes(base + ".dbf");
  bytes[29] = 0;
  WriteFileBytes(base + ".dbf", bytes);
  WriteFileBytes(base + ".cpg", "KOI8-R");
  WriteFileBytes(dir.Path("in.csv"), "NAME\nx\n");
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  EXPECT_THROW(ImportIntoTable(base, from, false), EDbfError);
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), bytes);
}

// A UTF-8 byte order mark is passed over, also where another encoding was asked.
TEST(ImportTable, TheByteOrderMarkMeansUtf8) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  WriteFileBytes(dir.Path("in.csv"), "\xEF\xBB\xBFNAME;QTY\nЁж;1,5\n");
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  from.Russian = true;
  const TImportSurvey survey = ImportIntoTable(base, from, false);
  ASSERT_TRUE(survey.Written);
  EXPECT_TRUE(survey.Match.UnmatchedColumns.empty());
  EXPECT_EQ(ShownRecords(base), (std::vector<TShownRecord>{Shown(false, {"Ёж", "1,5", "", "", ""})}));
}

// The memo file of a table with memo fields must be there: texts would otherwise be
// referred to where nothing holds them.
TEST(ImportTable, RefusesATableWhoseMemoFileIsMissing) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  std::filesystem::remove(base + ".dbt");
  const std::string before = ReadFileBytes(base + ".dbf");
  WriteFileBytes(dir.Path("in.csv"), "NAME,NOTE\nx,text\n");
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  EXPECT_THROW(ImportIntoTable(base, from, false), EDbfError);
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);
}

}  // namespace

namespace {

// A file of many pieces (several MiB), made into records on several threads: the
// records in the file's order, memo texts with line breaks and quotes included, and
// the losses and errors numbered by the file's rows and lines.
std::string ManyRows(size_t rows, size_t badRow, size_t memoEvery = 5) {
  std::string csv = "NAME,QTY,NOTE\n";
  for (size_t i = 1; i <= rows; ++i) {
    csv += "r" + std::to_string(i) + "," + (i == badRow ? std::string("x") : std::to_string(i % 1000));
    csv += i % memoEvery == 0 ? ",\"memo " + std::to_string(i) + "\n\"\"line\"\"\"\n" : ",\n";
  }
  return csv;
}

TEST(ImportTable, ManyPiecesKeepTheFileOrder) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  const size_t rows = 200000;
  WriteFileBytes(dir.Path("in.csv"), ManyRows(rows, 0));
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const TImportSurvey survey = ImportIntoTable(base, from, false);
  ASSERT_TRUE(survey.Written);
  EXPECT_EQ(survey.Rows, rows);
  const std::vector<TShownRecord> records = ShownRecords(base);
  ASSERT_EQ(records.size(), rows);
  for (size_t i = 1; i <= rows; i += 997) {
    EXPECT_EQ(records[i - 1].Texts[0], "r" + std::to_string(i));
    EXPECT_EQ(records[i - 1].Texts[1], i % 1000 == 0 ? "" : std::to_string(i % 1000)) << i;
    EXPECT_EQ(records[i - 1].Texts[4], i % 5 == 0 ? "memo " + std::to_string(i) + "\n\"line\"" : "") << i;
  }
}

TEST(ImportTable, ALossInALaterPieceHasItsRowNumber) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  WriteFileBytes(dir.Path("in.csv"), ManyRows(200000, 187654));
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const TImportSurvey survey = PreviewImport(base, from);
  ASSERT_EQ(survey.Losses.Count, 1u);
  EXPECT_EQ(survey.Losses.First[0].Record, 187654u);
  EXPECT_EQ(survey.Losses.First[0].OldText, "x");
  EXPECT_FALSE(ImportIntoTable(base, from, false).Written);
}

// A quote inside an unquoted field breaks the count the pieces are cut by: after
// the one in the first row, every cut falls inside a memo text. The rest is read as
// one from the piece that ends inside a record, and every record comes in.
TEST(ImportTable, StrayQuotesFallBackToOneReader) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  const size_t rows = 100000;
  std::string csv = ManyRows(rows, 0, 1);
  csv.insert(csv.find("r1,"), "5\" ");
  WriteFileBytes(dir.Path("in.csv"), csv);
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const TImportSurvey survey = ImportIntoTable(base, from, false);
  ASSERT_TRUE(survey.Written);
  const std::vector<TShownRecord> records = ShownRecords(base);
  ASSERT_EQ(records.size(), rows);
  EXPECT_EQ(records[0].Texts[0], "5\" r1");
  for (size_t i = 1; i <= rows; i += 4999)
    EXPECT_EQ(records[i - 1].Texts[4], "memo " + std::to_string(i) + "\n\"line\"") << i;
}

TEST(ImportTable, AnErrorInALaterPieceNamesItsLine) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTarget(base);
  std::string csv = ManyRows(200000, 0);
  csv += "extra,1,,too many\n";
  WriteFileBytes(dir.Path("in.csv"), csv);
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const size_t line = size_t(std::count(csv.begin(), csv.end(), '\n'));
  try {
    ImportIntoTable(base, from, false);
    ADD_FAILURE() << "no error";
  } catch (const EDbfError& e) {
    EXPECT_NE(Win1251ToUtf8(e.what()).find("В строке " + std::to_string(line) + " значений 4"), std::string::npos)
        << Win1251ToUtf8(e.what());
  }
  EXPECT_EQ(ShownRecords(base).size(), 0u);
}

}  // namespace

namespace {

// The Visual FoxPro binary fields: an integer takes its whole signed 32 bits, currency
// and doubles their decimals; what does not fit is listed as for any field, a
// currency rounded to its 4 decimals as cut.
TEST(ImportTable, VisualFoxProBinaryFieldsListWhatTheyCannotTake) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  const TTableFamily fox = TTableFamily::VisualFoxPro;
  MakeFamilyTable(base, fox,
                  {FamilyField(fox, "CNT", 'I', 4), FamilyField(fox, "PRICE", 'Y', 8), FamilyField(fox, "RATIO", 'B', 8)},
                  0x30);
  WriteFileBytes(dir.Path("in.csv"), "CNT,PRICE,RATIO\n-2147483647,12.3455,1.5\n2147483648,1.23456,x\n");
  TImportFrom from;
  from.Path = dir.Path("in.csv");
  const std::vector<TValueLoss> losses = {
      {2, "CNT", "2147483648", "", false}, {2, "PRICE", "1.23456", "1,2346", true}, {2, "RATIO", "x", "", false}};
  EXPECT_EQ(PreviewImport(base, from).Losses.First, losses);
  const TImportSurvey survey = ImportIntoTable(base, from, true);
  ASSERT_TRUE(survey.Written);
  EXPECT_EQ(survey.Losses.First, losses);
  const std::vector<TShownRecord> stored = ShownRecords(base);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Texts, (std::vector<std::string>{"-2147483647", "12,3455", "1,5"}));
  EXPECT_EQ(stored[1].Texts, (std::vector<std::string>{"0", "1,2346", "0"}));
}

}  // namespace
