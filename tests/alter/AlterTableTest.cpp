// The structure change over tables of every field type with memo texts, in both
// formats: each value after the change against the value before as the change
// converts it, the preview's losses against a table of cases, the memo file made and
// removed with the memo fields, the header and deletion marks kept, dbfread's reading.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/DBF_File.h"
#include "engine/FamilyTableCreate.h"
#include "foundation/Cp1251Text.h"
#include "engine/ValueCheck.h"
#include "operations/AlterTable.h"
#include "tests/support/PeerScript.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

// 1251 bytes of "Иванов" and its first three letters.
const std::string Ivanov = "\xC8\xE2\xE0\xED\xEE\xE2";
const std::string Iva = "\xC8\xE2\xE0";
const std::string LongNote = std::string(290, 'n') + " end";

using TRow = std::map<std::string, std::string>;  // field name -> shown text

struct TTable {
  std::vector<bool> Deleted;
  std::vector<TRow> Rows;
};

// The formats a table of the case table is made in: the create dialog's two, and
// the other writers' families with their own header and memo layouts.
enum class TFormat : uint8_t { Text, Binary, FoxPro2, VisualFoxPro, Dbase4, Dbase7 };
const TFormat AllFormats[] = {TFormat::Text,         TFormat::Binary, TFormat::FoxPro2,
                              TFormat::VisualFoxPro, TFormat::Dbase4, TFormat::Dbase7};

const char* FormatName(TFormat format) {
  switch (format) {
    case TFormat::Text: return "Text";
    case TFormat::Binary: return "Binary";
    case TFormat::FoxPro2: return "FoxPro2";
    case TFormat::VisualFoxPro: return "VisualFoxPro";
    case TFormat::Dbase4: return "Dbase4";
    case TFormat::Dbase7: return "Dbase7";
  }
  return "";
}

TTableFamily FamilyOf(TFormat format) {
  switch (format) {
    case TFormat::FoxPro2: return TTableFamily::FoxPro2;
    case TFormat::VisualFoxPro: return TTableFamily::VisualFoxPro;
    case TFormat::Dbase4: return TTableFamily::DBase4;
    case TFormat::Dbase7: return TTableFamily::DBase7;
    default: return TTableFamily::DBase;
  }
}

const char* MemoExtension(TFormat format) { return MemoExtensionOf(FamilyOf(format)); }

// NAME C10, QTY N8.2, RATE F10.3, DAY D, OK L, NOTE M, CODE C10; four records, the
// second deleted, the third blank.
// dBase IV's memo file has blocks of dbase4Block bytes.
void MakeSourceTable(const std::string& base, TFormat format = TFormat::Text, uint32_t dbase4Block = 1024) {
  const bool binary = format == TFormat::Binary;
  const TTableFamily family = FamilyOf(format);
  if (family == TTableFamily::DBase) {
    TDBF_Fields list;
    AddField(list, "NAME", 'C', 10, 0, binary);
    AddField(list, "QTY", 'N', 8, 2, binary);
    AddField(list, "RATE", 'F', 10, 3, binary);
    AddField(list, "DAY", 'D', 8, 0, binary);
    AddField(list, "OK", 'L', 1, 0, binary);
    AddField(list, "NOTE", 'M', 10, 0, binary);
    AddField(list, "CODE", 'C', 10, 0, binary);
    CreateTableFileWithoutLog(base, list, binary);
  } else {
    const uint8_t version = format == TFormat::FoxPro2        ? 0xF5
                            : format == TFormat::VisualFoxPro ? 0x30
                            : format == TFormat::Dbase4       ? 0x8B
                                                              : 0x8C;
    MakeFamilyTable(base, family,
                    {FamilyField(family, "NAME", 'C', 10), FamilyField(family, "QTY", 'N', 8, 2),
                     FamilyField(family, "RATE", 'F', 10, 3), FamilyField(family, "DAY", 'D', 8),
                     FamilyField(family, "OK", 'L', 1), FamilyField(family, "NOTE", 'M', 10),
                     FamilyField(family, "CODE", 'C', 10)},
                    version, family == TTableFamily::DBase4 ? dbase4Block : 0);
  }
  const std::vector<std::vector<std::string>> rows = {
      {Ivanov, "12,5", "0,125", "05.03.2024", "T", "short note", "123"},
      {"ABCDEFGHIJ", "-3,25", "7", "31.12.1999", "F", "", "abc"},
      {"", "", "", "", "", "", ""},
      {"x", "1234,75", "-1,5", "29.02.2000", "T", LongNote, "12.07.2023"}};
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  TDBF_Fields list;
  table.GetFieldList(list);
  for (size_t r = 0; r < rows.size(); ++r) {
    table.Append(true);
    table.ClearRecord(!binary);
    // Visual FoxPro's memo fields refer to no memo with zero bytes.
    if (family == TTableFamily::VisualFoxPro) table.SetFieldByIndex(5, Variant(std::string()));
    for (uint8_t f = 0; f < rows[r].size(); ++f) {
      if (rows[r][f].empty()) continue;
      const TCheckedValue typed = CheckFieldValue(list.Items[f], binary, rows[r][f], family);
      ASSERT_EQ(typed.Problem, TValueProblem::None) << typed.Message;
      table.SetFieldByIndex(f, typed.Value);
    }
    table.WriteCurrent(false, r == 1);
  }
  table.Close();
}

// Every record's deletion mark and field texts as the window shows them (blank
// text-format fields as "").
TTable ReadTable(const std::string& base) {
  TTable result;
  TDBF_Data table(base, "r", 0, true, true);
  EXPECT_TRUE(table.IsOpen());
  TDBF_Fields list;
  table.GetFieldList(list);
  for (table.First(true); !table.Eof(); table.Next(true)) {
    result.Deleted.push_back(table.IsDeleted());
    TRow row;
    for (const TDBF_Field& field : list.Items) {
      const uint8_t* bytes = table.RecordBuffer().data() + field.Offset;
      const bool blank = !table.IsBinaryFormat() && !IsDecodedField(table.Family(), field) &&
                         std::all_of(bytes, bytes + field.Length, [](uint8_t b) { return b == ' '; });
      Variant value;
      table.GetFieldValue(field, value);
      std::string text = blank ? std::string() : VariantToText(value);
      // Character fields read with the blanks that fill them.
      if (field.FieldType == 'C') text.erase(text.find_last_not_of(' ') + 1);
      // A text-format F reads as its stored, right-aligned text.
      if (field.FieldType == 'F' && value.IsString()) text.erase(0, text.find_first_not_of(' '));
      row[field.Name] = text;
    }
    result.Rows.push_back(row);
  }
  return result;
}

struct TAlterCase {
  const char* Name;
  std::function<void(TAlterPlan&)> Edit;
  // The new texts of the fields the change converts, per record; every other field
  // of the new table keeps the text it had under the same name.
  std::map<std::string, std::vector<std::string>> Converted;
  std::vector<TValueLoss> Losses;
  std::vector<std::string> FieldsAfter;
  // Where the binary format converts otherwise (its blank number is 0).
  std::map<std::string, std::vector<std::string>> BinaryConverted = {};
  // Where the binary format shows a value otherwise (a text-format F shows its
  // stored text, with "." as decimal sign).
  std::vector<TValueLoss> BinaryLosses = {};
};

const std::vector<std::string> AllFields = {"NAME", "QTY", "RATE", "DAY", "OK", "NOTE", "CODE"};

std::vector<std::string> Without(const std::string& name) {
  std::vector<std::string> names;
  for (const std::string& n : AllFields)
    if (n != name) names.push_back(n);
  return names;
}

std::vector<std::string> Replaced(const std::string& from, const std::string& to) {
  std::vector<std::string> names = AllFields;
  for (std::string& n : names)
    if (n == from) n = to;
  return names;
}

const std::vector<TAlterCase> Cases = {
    {"WidenCharacter", [](TAlterPlan& p) { ResizePlanField(p, "NAME", 20, 0); }, {}, {}, AllFields},
    {"WidenNumberAndFloat", [](TAlterPlan& p) { ResizePlanField(p, "QTY", 12, 2); ResizePlanField(p, "RATE", 14, 3); },
     {}, {}, AllFields},
    {"NarrowCharacter", [](TAlterPlan& p) { ResizePlanField(p, "NAME", 3, 0); },
     {{"NAME", {Iva, "ABC", "", "x"}}},
     {{1, "NAME", Ivanov, Iva, true}, {2, "NAME", "ABCDEFGHIJ", "ABC", true}}, AllFields},
    {"Rename", [](TAlterPlan& p) { RenamePlanField(p, "name", "FIO"); },
     {{"FIO", {Ivanov, "ABCDEFGHIJ", "", "x"}}}, {}, Replaced("NAME", "FIO")},
    {"Drop", [](TAlterPlan& p) { DropPlanField(p, "QTY"); }, {}, {}, Without("QTY")},
    {"AddText", [](TAlterPlan& p) { AddPlanField(p, "EXTRA", 'C', 5, 0); },
     {{"EXTRA", {"", "", "", ""}}}, {}, [] { auto n = AllFields; n.push_back("EXTRA"); return n; }()},
    {"MoveMemoFirst", [](TAlterPlan& p) { MovePlanField(p, "NOTE", 0); }, {}, {},
     {"NOTE", "NAME", "QTY", "RATE", "DAY", "OK", "CODE"}},
    {"TextToNumber", [](TAlterPlan& p) { RetypePlanField(p, "CODE", 'N', 8, 2); },
     {{"CODE", {"123", "", "", ""}}},
     {{2, "CODE", "abc", "", false}, {4, "CODE", "12.07.2023", "", false}}, AllFields},
    {"TextToDate", [](TAlterPlan& p) { RetypePlanField(p, "CODE", 'D', 8, 0); },
     {{"CODE", {"", "", "", "12.07.2023"}}},
     {{1, "CODE", "123", "", false}, {2, "CODE", "abc", "", false}}, AllFields},
    {"NumberToText", [](TAlterPlan& p) { RetypePlanField(p, "QTY", 'C', 4, 0); },
     {{"QTY", {"12,5", "-3,2", "", "1234"}}},
     {{2, "QTY", "-3,25", "-3,2", true}, {4, "QTY", "1234,75", "1234", true}}, AllFields,
     {{"QTY", {"12,5", "-3,2", "0", "1234"}}}},
    {"FewerDecimals", [](TAlterPlan& p) { ResizePlanField(p, "QTY", 8, 1); },
     {{"QTY", {"12,5", "-3,3", "", "1234,8"}}},
     {{2, "QTY", "-3,25", "-3,3", true}, {4, "QTY", "1234,75", "1234,8", true}}, AllFields},
    {"FloatToNumber", [](TAlterPlan& p) { RetypePlanField(p, "RATE", 'N', 6, 1); },
     {{"RATE", {"0,1", "7", "", "-1,5"}}}, {{1, "RATE", "0.125", "0,1", true}}, AllFields,
     {{"RATE", {"0,1", "7", "0", "-1,5"}}}, {{1, "RATE", "0,125", "0,1", true}}},
    {"MemoToText", [](TAlterPlan& p) { RetypePlanField(p, "NOTE", 'C', 10, 0); },
     {{"NOTE", {"short note", "", "", std::string(10, 'n')}}},
     {{4, "NOTE", LongNote, std::string(10, 'n'), true}}, AllFields},
    {"TextToMemo", [](TAlterPlan& p) { RetypePlanField(p, "NAME", 'M', 10, 0); },
     {{"NAME", {Ivanov, "ABCDEFGHIJ", "", "x"}}}, {}, AllFields},
    {"DateToText", [](TAlterPlan& p) { RetypePlanField(p, "DAY", 'C', 10, 0); },
     {{"DAY", {"05.03.2024", "31.12.1999", "", "29.02.2000"}}}, {}, AllFields},
    {"LogicalToText", [](TAlterPlan& p) { RetypePlanField(p, "OK", 'C', 5, 0); },
     {{"OK", {"True", "False", "", "True"}}}, {}, AllFields,
     {{"OK", {"True", "False", "False", "True"}}}},
};

struct TFormatCase {
  const TAlterCase* Change;
  TFormat Format;
};

class TAlterTableTest : public ::testing::TestWithParam<TFormatCase> {};

// Binary-format numbers are binary fractions: a value shows as its nearest one, and
// a blank number is 0.
bool SameShownValue(const std::string& seen, const std::string& expected, bool binaryNumber) {
  if (seen == expected || !binaryNumber) return seen == expected;
  const auto number = [](std::string text) {
    if (text.empty()) return 0.0;
    for (char& c : text)
      if (c == ',') c = '.';
    return std::stod(text);
  };
  // F fields of the binary format hold single-precision numbers.
  return std::abs(number(seen) - number(expected)) <= 1e-6 * std::max(1.0, std::abs(number(expected)));
}

bool SameLoss(const TValueLoss& a, const TValueLoss& b) {
  return a.Record == b.Record && a.Field == b.Field && a.OldText == b.OldText && a.NewText == b.NewText &&
         a.Cut == b.Cut;
}

std::string Describe(const std::vector<TValueLoss>& losses) {
  std::string text;
  for (const TValueLoss& l : losses)
    text += std::to_string(l.Record) + " " + l.Field + " [" + l.OldText + "] -> [" + l.NewText + "]" +
            (l.Cut ? " cut\n" : " lost\n");
  return text;
}

TEST_P(TAlterTableTest, ConvertsEveryValueAndPreviewsTheLosses) {
  const TAlterCase& change = *GetParam().Change;
  const TFormat format = GetParam().Format;
  const bool binary = format == TFormat::Binary;
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeSourceTable(base, format);
  const uint8_t version = uint8_t(ReadFileBytes(base + ".dbf")[0]);
  const TTable before = ReadTable(base);
  TAlterPlan plan = PlanOfTable(base);
  change.Edit(plan);

  const TLossPreview preview = PreviewAlter(base, plan);
  const std::vector<TValueLoss>& losses =
      binary && !change.BinaryLosses.empty() ? change.BinaryLosses : change.Losses;
  EXPECT_EQ(preview.Count, losses.size());
  EXPECT_TRUE(std::equal(preview.First.begin(), preview.First.end(), losses.begin(), losses.end(), SameLoss))
      << Describe(preview.First);
  const TLossPreview done = AlterTable(base, plan);
  EXPECT_EQ(done.Count, preview.Count);

  const TTable after = ReadTable(base);
  ASSERT_EQ(after.Rows.size(), before.Rows.size());
  EXPECT_EQ(after.Deleted, before.Deleted);
  // A case that keeps a memo field keeps the format's version byte and memo file.
  const bool memo = std::count(change.FieldsAfter.begin(), change.FieldsAfter.end(), "NOTE") > 0 &&
                    std::string(change.Name) != "MemoToText";
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  EXPECT_EQ(table.IsBinaryFormat(), binary);
  // dBase IV writes a table without memo fields as 0x03.
  EXPECT_EQ(table.Family(), memo || format != TFormat::Dbase4 ? FamilyOf(format) : TTableFamily::DBase);
  if (memo) {
    EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[0]), version);
    EXPECT_TRUE(std::filesystem::exists(base + MemoExtension(format)));
  }
  if (IsFoxProFamily(FamilyOf(format))) {
    EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));
  }
  std::vector<std::string> names;
  TDBF_Fields list;
  table.GetFieldList(list);
  std::map<std::string, bool> binaryNumber;
  for (const TDBF_Field& field : list.Items) {
    names.push_back(field.Name);
    binaryNumber[field.Name] = binary && (field.FieldType == 'N' || field.FieldType == 'F');
  }
  EXPECT_EQ(names, change.FieldsAfter);
  for (size_t r = 0; r < after.Rows.size(); ++r) {
    for (const std::string& name : change.FieldsAfter) {
      const auto& texts = binary && change.BinaryConverted.count(name) ? change.BinaryConverted : change.Converted;
      const auto converted = texts.find(name);
      const std::string expected = converted != texts.end() ? converted->second[r] : before.Rows[r].at(name);
      EXPECT_PRED3(SameShownValue, after.Rows[r].at(name), expected, binaryNumber[name])
          << "record " << r + 1 << " field " << name;
    }
  }
}

std::vector<TFormatCase> AllFormatCases() {
  std::vector<TFormatCase> cases;
  for (const TAlterCase& change : Cases)
    for (TFormat format : AllFormats) cases.push_back({&change, format});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Changes, TAlterTableTest, ::testing::ValuesIn(AllFormatCases()),
                         [](const ::testing::TestParamInfo<TFormatCase>& info) {
                           return std::string(info.param.Change->Name) + FormatName(info.param.Format);
                         });

}  // namespace

namespace {

std::string TableFile(const std::string& base, const char* extension) { return base + extension; }

TEST(AlterTableFilesTest, MemoFileFollowsTheMemoFieldsAndHeaderAndLogStay) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeSourceTable(base);
  // Language driver 0x65 (866) and a change log, as another program leaves them.
  std::string bytes = ReadFileBytes(TableFile(base, ".dbf"));
  bytes[29] = '\x65';
  WriteFileBytes(TableFile(base, ".dbf"), bytes);
  WriteFileBytes(TableFile(base, ".log"), "");

  TAlterPlan plan = PlanOfTable(base);
  DropPlanField(plan, "NOTE");
  AlterTable(base, plan);
  EXPECT_FALSE(std::filesystem::exists(TableFile(base, ".dbt")));
  bytes = ReadFileBytes(TableFile(base, ".dbf"));
  EXPECT_EQ(uint8_t(bytes[0]), 0x03);
  EXPECT_EQ(uint8_t(bytes[29]), 0x65);

  plan = PlanOfTable(base);
  AddPlanField(plan, "REMARK", 'M', 10, 0);
  RetypePlanField(plan, "NAME", 'M', 10, 0);
  AlterTable(base, plan);
  EXPECT_TRUE(std::filesystem::exists(TableFile(base, ".dbt")));
  bytes = ReadFileBytes(TableFile(base, ".dbf"));
  EXPECT_EQ(uint8_t(bytes[0]), 0x83);
  EXPECT_EQ(uint8_t(bytes[29]), 0x65);
  const TTable after = ReadTable(base);
  ASSERT_EQ(after.Rows.size(), 4u);
  EXPECT_EQ(after.Rows[0].at("NAME"), Ivanov);
  EXPECT_EQ(after.Rows[3].at("REMARK"), "");
  EXPECT_EQ(after.Deleted, (std::vector<bool>{false, true, false, false}));

  const std::string log = ReadFileBytes(TableFile(base, ".log"));
  size_t lines = 0;
  for (size_t at = log.find(" Modify Structure, "); at != std::string::npos; at = log.find(" Modify Structure, ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << log;
}

TEST(AlterTableFilesTest, RefusedEditsLeaveThePlanAsItWas) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeSourceTable(base);
  TAlterPlan plan = PlanOfTable(base);
  const size_t fields = plan.Fields.size();
  EXPECT_THROW(AddPlanField(plan, "name", 'C', 5, 0), EDbfError);       // there already
  EXPECT_THROW(AddPlanField(plan, "NEW", 'I', 4, 0), EDbfError);        // binary only
  EXPECT_THROW(ResizePlanField(plan, "QTY", 30, 2), EDbfError);         // too wide
  EXPECT_THROW(RenamePlanField(plan, "MISSING", "OTHER"), EDbfError);   // no such field
  EXPECT_THROW(RenamePlanField(plan, "NAME", "CODE"), EDbfError);       // taken
  EXPECT_EQ(plan.Fields.size(), fields);
  EXPECT_EQ(plan.Fields[0].Name, "NAME");
  EXPECT_EQ(plan.Fields[1].Length, 8);
}

// The open of a table passes over a memo file another program holds: the change
// would then have carried block numbers for the texts.
TEST(AlterTableFilesTest, MemoFileHeldByAnotherProgramStopsTheChange) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeSourceTable(base);
  const std::string data = ReadFileBytes(base + ".dbf"), memo = ReadFileBytes(base + ".dbt");
  const int fd = ::open((base + ".dbt").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  TAlterPlan plan = PlanOfTable(base);
  ResizePlanField(plan, "NAME", 20, 0);
  EXPECT_THROW(PreviewAlter(base, plan), EInOutError);
  EXPECT_THROW(AlterTable(base, plan), EInOutError);
  ::close(fd);
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
  EXPECT_EQ(ReadTable(base).Rows[3].at("NOTE"), LongNote);
}

// Without the memo file the memo fields read as a placeholder: carrying them would
// store it as their text, so the change is refused; dropping them still goes.
TEST(AlterTableFilesTest, MissingMemoFileStopsAChangeThatCarriesTheMemoFields) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeSourceTable(base);
  std::filesystem::remove(base + ".dbt");
  const std::string data = ReadFileBytes(base + ".dbf");
  TAlterPlan plan = PlanOfTable(base);
  ResizePlanField(plan, "NAME", 20, 0);
  EXPECT_THROW(PreviewAlter(base, plan), ETableRefusedError);
  EXPECT_THROW(AlterTable(base, plan), ETableRefusedError);
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
  EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));

  TAlterPlan drop = PlanOfTable(base);
  DropPlanField(drop, "NOTE");
  AlterTable(base, drop);
  EXPECT_EQ(ReadTable(base).Rows[3].count("NOTE"), 0u);
}

// The switch removes only a regular file beside the table: a memo file reached
// through a link would outlive the last memo field, so dropping it is refused.
TEST(AlterTableFilesTest, LastMemoFieldOfALinkedMemoFileStays) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeSourceTable(base);
  // Both files in another folder, reached through links beside each other.
  std::filesystem::create_directory(dir.Path("store"));
  for (const char* extension : {".dbf", ".dbt"}) {
    std::filesystem::rename(base + extension, dir.Path("store/t") + extension);
    std::filesystem::create_symlink(dir.Path("store/t") + extension, base + extension);
  }
  const std::string data = ReadFileBytes(base + ".dbf");
  TAlterPlan plan = PlanOfTable(base);
  DropPlanField(plan, "NOTE");
  EXPECT_THROW(AlterTable(base, plan), EInOutError);
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
  // A change that keeps a memo field writes the new texts beside the link's file.
  plan = PlanOfTable(base);
  ResizePlanField(plan, "NAME", 12, 0);
  AlterTable(base, plan);
  EXPECT_TRUE(std::filesystem::is_symlink(base + ".dbt"));
  EXPECT_EQ(ReadTable(base).Rows[3].at("NOTE"), LongNote);
}

// A table of list with one record, blank (spaces in the text format) but for what
// fill sets.
void MakeOneRecordTable(const std::string& base, TDBF_Fields list, bool binary,
                        const std::function<void(TDBF_Data&)>& fill) {
  CreateTableFileWithoutLog(base, list, binary);
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  table.Append(true);
  table.ClearRecord(!binary);
  fill(table);
  table.WriteCurrent(false, false);
  table.Close();
}

// Found by the fuzzer: a binary-format date-time field whose descriptor gives length
// 0 (its stored width is 4 whatever the length says) took the default length in the
// new table, so its blank went through the codec and came back as 30.12.1899.
TEST(AlterTableFilesTest, FieldOfAStoredLengthNoEditOffersKeepsItsBytes) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 5, 0, true);
  AddField(list, "WHEN", 'T', 0, 0, true);
  MakeOneRecordTable(base, list, true, [](TDBF_Data& table) { table.SetFieldByIndex(0, Variant(std::string("x"))); });
  std::string bytes = ReadFileBytes(base + ".dbf");
  bytes[32 + 32 + 16] = '\0';  // WHEN's length byte
  WriteFileBytes(base + ".dbf", bytes);
  const TTable before = ReadTable(base);
  ASSERT_EQ(before.Rows.size(), 1u);
  TAlterPlan plan = PlanOfTable(base);
  AddPlanField(plan, "EXTRA", 'C', 3, 0);
  AlterTable(base, plan);
  const TTable after = ReadTable(base);
  ASSERT_EQ(after.Rows.size(), 1u);
  EXPECT_EQ(after.Rows[0].at("WHEN"), before.Rows[0].at("WHEN"));
  EXPECT_EQ(after.Rows[0].at("NAME"), "x");
  EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[32 + 32 + 16]), 0);
}

// Found by the fuzzer: a text-format table keeps a B field as its bytes (only the
// binary format's B refers to a memo), but the change took it for a memo field and
// read its digits as a block number of the memo file, so the value was lost.
TEST(AlterTableFilesTest, TextFormatBFieldKeepsItsBytes) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 5, 0, false);
  AddField(list, "RAW", 'B', 8, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  MakeOneRecordTable(base, list, false, [](TDBF_Data& table) {
    table.SetFieldByIndex(0, Variant(std::string("x")));
    table.SetFieldByIndex(2, Variant(std::string("memo text")));
  });
  std::string bytes = ReadFileBytes(base + ".dbf");
  const size_t record = LoadLittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()) + 8, 2);
  bytes.replace(record + 1 + 5, 8, "50202403");
  WriteFileBytes(base + ".dbf", bytes);
  const TTable before = ReadTable(base);
  ASSERT_EQ(before.Rows.size(), 1u);
  ASSERT_EQ(before.Rows[0].at("RAW"), "50202403");
  TAlterPlan plan = PlanOfTable(base);
  AddPlanField(plan, "EXTRA", 'C', 3, 0);
  AlterTable(base, plan);
  const TTable after = ReadTable(base);
  ASSERT_EQ(after.Rows.size(), 1u);
  EXPECT_EQ(after.Rows[0].at("RAW"), "50202403");
  EXPECT_EQ(after.Rows[0].at("NOTE"), "memo text");
}

// Each family's own header and memo layout stays: Visual FoxPro's area behind the
// descriptors, dBase 7's language driver name, the memo file's block size; the last
// memo field takes the memo file with it, the first one brings it back.
TEST(AlterTableFilesTest, FamilyHeaderAreasAndMemoBlockSizesStay) {
  struct TFamilyCase {
    TFormat Format;
    uint8_t VersionWithoutMemo;
    uint8_t VersionWithMemo;
  };
  const TFamilyCase cases[] = {{TFormat::FoxPro2, 0xF5, 0xF5},
                               {TFormat::VisualFoxPro, 0x30, 0x30},
                               {TFormat::Dbase4, 0x03, 0x8B},
                               {TFormat::Dbase7, 0x04, 0x8C}};
  for (const TFamilyCase& c : cases) {
    SCOPED_TRACE(FormatName(c.Format));
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeSourceTable(base, c.Format);
    const std::string memoPath = base + MemoExtension(c.Format);
    std::string bytes = ReadFileBytes(base + ".dbf");
    // The memo file's block size: 64 (.fpt, bytes 6-7 big-endian), 1024 (dBase IV,
    // bytes 20-21), 512 (dBase 7).
    const std::string memoHeader = ReadFileBytes(memoPath).substr(0, 22);
    // A mark in the areas that the descriptors do not describe.
    size_t markAt = 0;
    if (c.Format == TFormat::VisualFoxPro) markAt = bytes.find('\x0D', 32) + 1 + 100;
    if (c.Format == TFormat::Dbase7) markAt = 32 + 10;
    if (markAt != 0) bytes[markAt] = 'Z';
    WriteFileBytes(base + ".dbf", bytes);
    WriteFileBytes(base + ".log", "");

    TAlterPlan plan = PlanOfTable(base);
    ResizePlanField(plan, "NAME", 30, 0);
    AlterTable(base, plan);
    bytes = ReadFileBytes(base + ".dbf");
    EXPECT_EQ(uint8_t(bytes[0]), c.VersionWithMemo);
    EXPECT_EQ(uint8_t(bytes[29]), 0x65);
    if (c.Format == TFormat::VisualFoxPro) {
      const size_t end = bytes.find('\x0D', 32);
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(bytes[end + 1 + 100], 'Z');
      EXPECT_EQ(LoadLittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()) + 8, 2), end + 1 + 263);
      EXPECT_EQ(uint8_t(bytes[28]) & 0x02, 0x02);  // the memo flag
    }
    if (c.Format == TFormat::Dbase7) {
      EXPECT_EQ(bytes.substr(32, 8), "DB866RU0");
      EXPECT_EQ(bytes[markAt], 'Z');
    }
    EXPECT_EQ(ReadFileBytes(memoPath).substr(0, 22).substr(4), memoHeader.substr(4));
    EXPECT_EQ(ReadTable(base).Rows[3].at("NOTE"), LongNote);

    plan = PlanOfTable(base);
    DropPlanField(plan, "NOTE");
    AlterTable(base, plan);
    EXPECT_FALSE(std::filesystem::exists(memoPath));
    EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[0]), c.VersionWithoutMemo);

    plan = PlanOfTable(base);
    AddPlanField(plan, "REMARK", 'M', 10, 0);
    RetypePlanField(plan, "NAME", 'M', 10, 0);
    AlterTable(base, plan);
    // dBase IV's table without memos is a dBase III one, which gets the plain layout.
    const bool dbase3 = c.Format == TFormat::Dbase4;
    EXPECT_TRUE(std::filesystem::exists(base + (dbase3 ? ".dbt" : MemoExtension(c.Format))));
    EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[0]), dbase3 ? 0x83 : c.VersionWithMemo);
    const TTable after = ReadTable(base);
    ASSERT_EQ(after.Rows.size(), 4u);
    EXPECT_EQ(after.Rows[0].at("NAME"), Ivanov);
    EXPECT_EQ(after.Deleted, (std::vector<bool>{false, true, false, false}));
    const std::string log = ReadFileBytes(base + ".log");
    EXPECT_NE(log.find(" Modify Structure, 7 fields"), std::string::npos) << log;
  }
}

// Types and names by the format: each family takes the types it stores.
TEST(AlterTableFilesTest, EditsTakeTheTypesAndNamesOfTheFormat) {
  struct TTypeCase {
    TFormat Format;
    char Type;
    bool Taken;
  };
  const TTypeCase cases[] = {
      {TFormat::Text, 'I', false},         {TFormat::FoxPro2, 'I', false},     {TFormat::FoxPro2, 'G', true},
      {TFormat::VisualFoxPro, 'I', true},  {TFormat::VisualFoxPro, 'Y', true}, {TFormat::VisualFoxPro, 'V', true},
      {TFormat::VisualFoxPro, 'O', false}, {TFormat::Dbase4, 'I', false},      {TFormat::Dbase4, 'B', false},
      {TFormat::Dbase7, 'O', true},        {TFormat::Dbase7, '@', true},       {TFormat::Dbase7, '+', false},
      {TFormat::Dbase7, 'Y', false},
  };
  for (const TTypeCase& c : cases) {
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeSourceTable(base, c.Format);
    TAlterPlan plan = PlanOfTable(base);
    SCOPED_TRACE(std::string(FormatName(c.Format)) + " " + c.Type);
    if (c.Taken)
      EXPECT_NO_THROW(AddPlanField(plan, "EXTRA", c.Type, 8, 0));
    else
      EXPECT_THROW(AddPlanField(plan, "EXTRA", c.Type, 8, 0), EDbfError);
  }
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeSourceTable(base, TFormat::Dbase7);
  TAlterPlan plan = PlanOfTable(base);
  const std::string longName = "QUANTITY_OF_GOODS_ON_THE_SHELF";
  RenamePlanField(plan, "QTY", longName);
  EXPECT_THROW(RenamePlanField(plan, "CODE", longName + "_AB"), EDbfError);  // 33 characters
  AlterTable(base, plan);
  EXPECT_EQ(ReadTable(base).Rows[0].at(longName), "12,5");
  // Binary data has no text to convert.
  MakeSourceTable(dir.Path("fox"), TFormat::FoxPro2);
  plan = PlanOfTable(dir.Path("fox"));
  AddPlanField(plan, "PIC", 'G', 10, 0);
  EXPECT_THROW(RetypePlanField(plan, "PIC", 'C', 10, 0), EDbfError);
  EXPECT_THROW(RetypePlanField(plan, "NAME", 'G', 10, 0), EDbfError);
}

const std::string DbfreadScript = PeerScript(
    "dbfread",
    "t = dbfread.DBF(sys.argv[1], encoding='cp866', char_decode_errors='strict')\n"
    "for r in t:\n"
    "    sys.stdout.write('|'.join('%s=%r' % (k, v) for k, v in r.items()) + '\\n')\n");

const std::string Python = "/usr/bin/python3";

// What a peer's script printed for the table; Missing when the peer is not installed.
struct TPeerRun {
  bool Missing = false;
  std::string Output;
};
TPeerRun RunPeer(const std::string& script, const std::string& dataFile) {
  const TProgramResult run = RunProgram({Python, "-c", script, dataFile});
  EXPECT_TRUE(run.Started);
  TPeerRun result;
  result.Missing = run.ExitCode == PeerMissingExitCode;
  EXPECT_TRUE(result.Missing || run.ExitCode == 0) << run.Output << run.Errors;
  result.Output = run.Output;
  return result;
}

const std::string PydbfScript = PeerScript(
    "dbf",
    "t = dbf.Table(sys.argv[1])\n"
    "t.open()\n"
    "for r in t:\n"
    "    sys.stdout.write('|'.join('%s=%r' % (k, r[k] if not isinstance(r[k], str) else r[k].rstrip()) for k in t.field_names) + '\\n')\n"
    "t.close()\n");

// Every field's shown text of every record, "(null)" for a Visual FoxPro null, and
// the blob memos' kinds and bytes, by field name. A memo of no bytes reads as none,
// as the window shows it (the change stores no empty memos).
std::vector<TRow> ReadWithNulls(const std::string& base) {
  std::vector<TRow> rows;
  TDBF_Data table(base, "r", 0, true, true);
  EXPECT_TRUE(table.IsOpen());
  TDBF_Fields list;
  table.GetFieldList(list);
  for (table.First(true); !table.Eof(); table.Next(true)) {
    TRow row;
    for (const TDBF_Field& field : list.Items) {
      Variant value;
      table.GetFieldValue(field, value);
      std::string text = table.NullFlag(field.NullBit) ? "(null)" : VariantToText(value);
      if (field.FieldType == 'C') text.erase(text.find_last_not_of(' ') + 1);
      if (field.FieldType == 'G' || field.FieldType == 'P' || field.FieldType == 'Q') {
        const uint32_t block = table.MemoBlockOf(field);
        const std::string memo = field.FieldType != 'Q' && block != 0 ? table.ReadMemo(block) : std::string();
        if (!memo.empty()) text += "|" + std::to_string(table.MemoKindAt(block)) + "|" + memo;
      }
      row[field.Name] = text;
    }
    rows.push_back(row);
  }
  return rows;
}

void CopyCorpusTable(const std::string& name, const std::string& base) {
  for (const char* extension : {".dbf", ".fpt"}) {
    const std::string from = std::string(DBF_CORPUS_DIR) + "/" + name + extension;
    if (std::filesystem::exists(from)) std::filesystem::copy_file(from, base + extension);
  }
}

// Visual FoxPro tables of python-dbf and of the published layout: nulls stay nulls,
// binary values, varchar and varbinary with their length bits, blob memos of their
// kind, autoincrement's next value and step; a field retyped to text takes the text
// the window shows.
TEST(AlterTableFilesTest, VisualFoxProValuesNullsAndAutoincrementGoOver) {
  struct TVfpCase {
    const char* Table;
    std::function<void(TAlterPlan&)> Edit;
    std::map<std::string, std::string> Renamed;  // new name -> old name
  };
  const std::vector<TVfpCase> cases = {
      {"foxpro/vfp_types",
       [](TAlterPlan& p) {
         ResizePlanField(p, "NAME", 30, 0);
         AddPlanField(p, "EXTRA", 'I', 4, 0);
         MovePlanField(p, "PIC", 0);
       },
       {}},
      {"foxpro/vfp_types",
       [](TAlterPlan& p) {
         RetypePlanField(p, "QTY", 'C', 12, 0);
         RetypePlanField(p, "PRICE", 'C', 24, 0);
         RetypePlanField(p, "WHEN", 'C', 20, 0);
         RetypePlanField(p, "RATIO", 'C', 24, 0);
         RetypePlanField(p, "SUM", 'C', 12, 0);
         RenamePlanField(p, "BORN", "BIRTH");
       },
       {{"BIRTH", "BORN"}}},
      {"foxpro/vfp_varchar", [](TAlterPlan& p) { AddPlanField(p, "EXTRA", 'V', 5, 0); MovePlanField(p, "TAG", 0); }, {}},
      {"foxpro/vfp_autoinc", [](TAlterPlan& p) { ResizePlanField(p, "NAME", 14, 0); }, {}},
  };
  for (const TVfpCase& c : cases) {
    SCOPED_TRACE(c.Table);
    TTempDir dir;
    const std::string base = dir.Path("t");
    CopyCorpusTable(c.Table, base);
    const std::vector<TRow> before = ReadWithNulls(base);
    const std::string oldBytes = ReadFileBytes(base + ".dbf");
    TAlterPlan plan = PlanOfTable(base);
    c.Edit(plan);
    EXPECT_EQ(PreviewAlter(base, plan).Count, 0u);
    AlterTable(base, plan);
    const std::vector<TRow> after = ReadWithNulls(base);
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < after.size(); ++r)
      for (const auto& [name, text] : after[r]) {
        const auto renamed = c.Renamed.find(name);
        const std::string oldName = renamed != c.Renamed.end() ? renamed->second : name;
        const auto old = before[r].find(oldName);
        // A new field is blank: 0 for an integer, a varchar of no characters.
        const std::string expected = old != before[r].end() ? old->second : name == "EXTRA" && text == "0" ? "0" : "";
        EXPECT_EQ(text, expected) << "record " << r + 1 << " field " << name;
      }
    const std::string bytes = ReadFileBytes(base + ".dbf");
    EXPECT_EQ(bytes[0], oldBytes[0]);
    EXPECT_EQ(bytes[29], oldBytes[29]);
  }
  // The autoincrement field keeps its next value (20) and step (5): an append takes 20.
  TTempDir dir;
  const std::string base = dir.Path("t");
  CopyCorpusTable("foxpro/vfp_autoinc", base);
  TAlterPlan plan = PlanOfTable(base);
  AddPlanField(plan, "EXTRA", 'C', 3, 0);
  AlterTable(base, plan);
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.Append(true);
    table.WriteCurrent(false, false);
    table.Close();
  }
  const std::vector<TRow> rows = ReadWithNulls(base);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].at("ID"), "20");
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(LoadLittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()) + 32 + 19, 4), 25u);
  EXPECT_EQ(uint8_t(bytes[32 + 23]), 5);
}

// python-dbf reads the same values, nulls and blobs of the Visual FoxPro table of
// every type before and after a change (in the new field order, with the new field).
TEST(AlterTableFilesTest, PythonDbfReadsTheChangedVisualFoxProTableOfEveryType) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  TTempDir dir;
  const std::string base = dir.Path("t");
  CopyCorpusTable("foxpro/vfp_types", base);
  const auto reading = [&] {
    const TPeerRun run = RunPeer(PydbfScript, base + ".dbf");
    // Each record's fields, name=value, sorted by name.
    std::vector<std::vector<std::string>> records;
    size_t begin = 0;
    for (size_t end; (end = run.Output.find('\n', begin)) != std::string::npos; begin = end + 1) {
      std::vector<std::string> fields;
      const std::string line = run.Output.substr(begin, end - begin);
      size_t from = 0;
      for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
        fields.push_back(line.substr(from, bar - from));
      fields.push_back(line.substr(from));
      fields.erase(std::remove_if(fields.begin(), fields.end(),
                                  [](const std::string& f) { return f.rfind("extra=", 0) == 0; }),
                   fields.end());
      std::sort(fields.begin(), fields.end());
      records.push_back(fields);
    }
    return records;
  };
  if (RunPeer(PydbfScript, base + ".dbf").Missing) GTEST_SKIP() << "python3-dbf is not installed";
  const auto before = reading();
  ASSERT_EQ(before.size(), 5u);
  TAlterPlan plan = PlanOfTable(base);
  ResizePlanField(plan, "NAME", 30, 0);
  AddPlanField(plan, "EXTRA", 'C', 4, 0);
  MovePlanField(plan, "NOTE", 0);
  AlterTable(base, plan);
  EXPECT_EQ(reading(), before);
}

// dBase 7's long names, binary numbers, time stamps and autoincrement go over; the
// language driver's name stays.
TEST(AlterTableFilesTest, Dbase7ValuesAndLongNamesGoOver) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  for (const char* extension : {".dbf", ".dbt"})
    std::filesystem::copy_file(std::string(DBF_CORPUS_DIR) + "/dbase/dbase7_types" + extension, base + extension);
  const std::vector<TRow> before = ReadWithNulls(base);
  const std::string oldBytes = ReadFileBytes(base + ".dbf");
  TAlterPlan plan = PlanOfTable(base);
  ResizePlanField(plan, "NAME", 40, 0);
  AddPlanField(plan, "A_RATHER_LONG_NEW_FIELD_NAME", 'C', 4, 0);
  MovePlanField(plan, "QUANTITY_OF_GOODS_20", 0);
  AlterTable(base, plan);
  const std::vector<TRow> after = ReadWithNulls(base);
  ASSERT_EQ(after.size(), before.size());
  for (size_t r = 0; r < after.size(); ++r) {
    EXPECT_EQ(after[r].size(), before[r].size() + 1);
    for (const auto& [name, text] : before[r]) EXPECT_EQ(after[r].at(name), text) << name;
    EXPECT_EQ(after[r].at("A_RATHER_LONG_NEW_FIELD_NAME"), "");
  }
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(bytes.substr(0, 1), oldBytes.substr(0, 1));
  EXPECT_EQ(bytes.substr(32, 36), oldBytes.substr(32, 36));
  // The autoincrement's next value: the descriptor of ID, now the third.
  const auto next = [](const std::string& b, size_t field) {
    return LoadLittleEndian(reinterpret_cast<const uint8_t*>(b.data()) + 68 + 48 * field + 40, 4);
  };
  EXPECT_EQ(next(bytes, 2), next(oldBytes, 1));
}

// Each format that dbfread reads, changed: dbfread reads every value.
TEST(AlterTableFilesTest, DbfreadReadsTheChangedTable) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  for (TFormat format : {TFormat::Text, TFormat::FoxPro2, TFormat::VisualFoxPro, TFormat::Dbase4}) {
    SCOPED_TRACE(FormatName(format));
    TTempDir dir;
    const std::string base = dir.Path("t");
    // dbfread reads dBase IV memos in blocks of 512 bytes, whatever the file says.
    MakeSourceTable(base, format, 512);
    TAlterPlan plan = PlanOfTable(base);
    RetypePlanField(plan, "CODE", 'N', 8, 2);
    ResizePlanField(plan, "NAME", 3, 0);
    RetypePlanField(plan, "DAY", 'C', 10, 0);
    MovePlanField(plan, "NOTE", 0);
    AlterTable(base, plan);
    const TPeerRun run = RunPeer(DbfreadScript, base + ".dbf");
    if (run.Missing) GTEST_SKIP() << "python3-dbfread is not installed";
    EXPECT_EQ(run.Output,
              "NOTE='short note'|NAME='\xD0\x98\xD0\xB2\xD0\xB0'|QTY=12.5|RATE=0.125|DAY='05.03.2024'|OK=True|CODE=123.0\n"
              "NOTE=None|NAME=''|QTY=None|RATE=None|DAY=''|OK=None|CODE=None\n"
              "NOTE='" + LongNote + "'|NAME='x'|QTY=1234.75|RATE=-1.5|DAY='29.02.2000'|OK=True|CODE=None\n");
  }
}

// python-dbf reads the changed FoxPro tables (it reads no dBase IV or 7 table).
TEST(AlterTableFilesTest, PythonDbfReadsTheChangedFoxProTables) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  for (TFormat format : {TFormat::FoxPro2, TFormat::VisualFoxPro}) {
    SCOPED_TRACE(FormatName(format));
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeSourceTable(base, format);
    TAlterPlan plan = PlanOfTable(base);
    ResizePlanField(plan, "NAME", 12, 0);
    AddPlanField(plan, "EXTRA", 'N', 5, 1);
    DropPlanField(plan, "RATE");
    DropPlanField(plan, "DAY");
    DropPlanField(plan, "CODE");
    AlterTable(base, plan);
    const TPeerRun run = RunPeer(PydbfScript, base + ".dbf");
    if (run.Missing) GTEST_SKIP() << "python3-dbf is not installed";
    EXPECT_EQ(run.Output,
              "name='\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2'|qty=12.5|ok=True|note='short note'|extra=None\n"
              "name='ABCDEFGHIJ'|qty=-3.25|ok=False|note=''|extra=None\n"
              "name=''|qty=None|ok=None|note=''|extra=None\n"
              "name='x'|qty=1234.75|ok=True|note='" + LongNote + "'|extra=None\n");
  }
}

}  // namespace
