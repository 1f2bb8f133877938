// Export then import into an empty copy gives the same records: tables of every
// field type with memos in both of this program's formats and in the FoxPro and
// dBase IV families, through both csv forms of the export in each of its encodings
// (with the deleted records and their marks, and without them), and straight from
// the table itself.
#include <gtest/gtest.h>

#include <functional>

#include "engine/DBF_File.h"
#include "engine/MemoReadWindow.h"
#include "foundation/Utf8Text.h"
#include "operations/export/TableExport.h"
#include "operations/import/ImportTable.h"
#include "tests/import/ImportSupport.h"
#include "tests/support/TempDir.h"

namespace {

struct TSourceTable {
  const char* Name;
  std::function<void(const std::string&)> Make;
};

// The lambdas bind the extra argument of the makers that need one, a code page or a data file's
// name. With the 6 forms of CsvForms these 8 tables give 48 tests, each doing two round trips.
const TSourceTable SourceTables[] = {
    {"Text866", [](const std::string& base) { MakeTextFormatTable(base, TableCodePage866); }},
    {"Text1251", [](const std::string& base) { MakeTextFormatTable(base, TableCodePage1251); }},
    {"Binary", MakeBinaryFormatTable},
    {"VisualFoxPro", [](const std::string& base) { CopyDataTable("foxpro/vfp_types", base); }},
    {"FoxPro2", [](const std::string& base) { CopyDataTable("foxpro/foxpro2_memo", base); }},
    {"Dbase4", [](const std::string& base) { CopyDataTable("dbase/dbase4_memo", base); }},
    {"PythonDbfTypes", [](const std::string& base) { CopyDataTable("pydbf_types_cp866", base); }},
    {"PythonDbfMemo", [](const std::string& base) { CopyDataTable("pydbf_memo", base); }},
};

struct TCsvForm {
  const char* Name;
  bool Russian;
  TExportEncoding Encoding;
};

const TCsvForm CsvForms[] = {
    {"PlainUtf8", false, TExportEncoding::Utf8},     {"PlainCp1251", false, TExportEncoding::Cp1251},
    {"PlainCp866", false, TExportEncoding::Cp866},   {"RussianUtf8", true, TExportEncoding::Utf8},
    {"RussianCp1251", true, TExportEncoding::Cp1251}, {"RussianCp866", true, TExportEncoding::Cp866},
};

// A void function because ASSERT_TRUE returns from it: a failed open ends the export but not the
// calling test, which then goes on without a CSV file.
void ExportCsv(const std::string& base, const TCsvForm& form, bool withDeleted, const std::string& out) {
  const std::unique_ptr<TDBF_Data> table = NewTableReadingMemosInWindow();
  ASSERT_TRUE(table->Open(base, "r", 0, true, true));
  uint8_t header[TableHeaderBytes];
  table->GetHeader(header);
  TExportOptions options;
  options.Russian = form.Russian;
  options.Encoding = form.Encoding;
  options.Deleted = withDeleted ? TDeletedRecords::Include : TDeletedRecords::Skip;
  // The header must be read from the open table first, since the code page handed to the export is
  // detected from it and from the path.
  ExportTable(*table, DetectTableCodePage(header, base).CodePage, options, out);
}

// Text for a failed assertion. The values are in 1251 and turned into UTF-8 to be readable; First
// holds only the first losses, so a long list is cut short here while Count is not.
std::string LossesText(const TLossPreview& losses) {
  std::string text;
  for (const TValueLoss& loss : losses.First)
    text += std::to_string(loss.Record) + " " + loss.Field + " [" + Win1251ToUtf8(loss.OldText) + "] -> [" +
            Win1251ToUtf8(loss.NewText) + "]\n";
  return text;
}

// The fields no text fills, whose columns the import passes over.
std::vector<std::string> FieldsOfBinaryData(const std::string& base) {
  // The names come in the table's field order, and the caller compares them with the unmatched
  // columns as a vector, so order matters as well as content.
  TDBF_Data table(base, "r", 0, false, true);
  TDBF_Fields list;
  table.GetFieldList(list);
  std::vector<std::string> names;
  for (const TDBF_Field& field : list.Items)
    if (!TakesText(field, table.IsBinaryFormat(), table.Family())) names.push_back(field.Name);
  return names;
}

class TImportRoundTrip : public testing::TestWithParam<std::tuple<TSourceTable, TCsvForm>> {};

TEST_P(TImportRoundTrip, ExportThenImportGivesTheSameRecords) {
  const auto& [source, form] = GetParam();
  TTempDir dir;
  const std::string original = dir.Path("original");
  source.Make(original);
  // Both passes read the same original but write under their own names, "live" and "all", so the
  // second never meets the files of the first.
  for (const bool withDeleted : {false, true}) {
    SCOPED_TRACE(withDeleted ? "with the deleted records" : "live records");
    const std::string copy = dir.Path(withDeleted ? "all" : "live");
    const std::string csv = copy + ".csv";
    ExportCsv(original, form, withDeleted, csv);
    MakeEmptyCopy(original, copy);
    TImportFrom from;
    from.Path = csv;
    // The sign style and encoding must be those of the export: a file in cp866 carries nothing the
    // test could rely on to tell it from cp1251.
    from.Russian = form.Russian;
    from.Encoding = form.Encoding;
    // Without force the import writes only when no value is lost, so Written already proves that
    // each text was taken unchanged.
    const TImportSurvey survey = ImportIntoTable(copy, from, false);
    ASSERT_TRUE(survey.Written) << LossesText(survey.Losses);
    EXPECT_EQ(survey.Losses.Count, 0u);
    EXPECT_EQ(survey.Match.UnmatchedColumns, FieldsOfBinaryData(original));
    // The index is negative when the file has no column of deletion marks, which is the case when
    // the export skipped the deleted records.
    EXPECT_EQ(survey.Match.DeletedColumn >= 0, withDeleted);
    // The copy is read with ShownRecords in both passes, so a record wrongly marked as deleted
    // there shows up as a difference instead of being filtered out.
    const std::vector<TShownRecord> expected = withDeleted ? ShownRecords(original) : LiveRecords(original);
    EXPECT_EQ(survey.Rows, expected.size());
    EXPECT_EQ(ShownRecords(copy), expected);
  }
}

// Joins the two names, for example "Text866_PlainUtf8"; the underscore is allowed in a test name
// and keeps the pairs distinct.
std::string RoundTripName(const testing::TestParamInfo<std::tuple<TSourceTable, TCsvForm>>& info) {
  return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Tables, TImportRoundTrip,
                         testing::Combine(testing::ValuesIn(SourceTables), testing::ValuesIn(CsvForms)),
                         RoundTripName);

class TImportFromTable : public testing::TestWithParam<TSourceTable> {};

// A table as the source: its live records, memo texts included.
TEST_P(TImportFromTable, GivesTheLiveRecords) {
  TTempDir dir;
  const std::string original = dir.Path("original");
  GetParam().Make(original);
  const std::string copy = dir.Path("copy");
  MakeEmptyCopy(original, copy);
  TImportFrom from;
  // The .dbf path makes the table itself the source, so no separator or decimal sign is detected
  // and the Dialect below stays empty.
  from.Path = original + ".dbf";
  const TImportSurvey survey = ImportIntoTable(copy, from, false);
  ASSERT_TRUE(survey.Written) << LossesText(survey.Losses);
  EXPECT_EQ(survey.Losses.Count, 0u);
  EXPECT_FALSE(survey.Dialect.has_value());
  EXPECT_EQ(ShownRecords(copy), LiveRecords(original));
}

INSTANTIATE_TEST_SUITE_P(Tables, TImportFromTable, testing::ValuesIn(SourceTables),
                         [](const testing::TestParamInfo<TSourceTable>& info) { return info.param.Name; });

}  // namespace
