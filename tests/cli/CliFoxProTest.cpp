// The command-line program on FoxPro and Visual FoxPro tables: export gives every
// value as the peers read it, null as null, binary memos as their size; info names
// the .fpt memo file with its block size and the production index, and the whole
// width of Clipper's long character fields.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/CliRun.h"
#include "tests/support/MiniJson.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Data = std::string(DBF_CORPUS_DIR) + "/foxpro/";

TEST(CliFoxProTest, ExportGivesTypedValuesNullsAndBinaryData) {
  TTempDir dir;
  const TProgramResult run = RunCli({"export", Data + "vfp_types.dbf", "--format", "json", "-o", dir.Path("out.json")});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  const TJsonValue rows = TJsonValue::Parse(ReadFileBytes(dir.Path("out.json")));
  ASSERT_EQ(rows.Items().size(), 4u);  // the deleted fifth record is left out
  const TJsonValue& first = rows.Items()[0];
  EXPECT_EQ(first["NAME"].Text(), "Иванов Иван");
  EXPECT_EQ(first["QTY"].Number(), 12);
  EXPECT_EQ(first["PRICE"].Number(), 12.3455);
  EXPECT_EQ(first["WHEN"].Text(), "2024-03-05T10:22:05");
  EXPECT_EQ(first["RATIO"].Number(), 1.5);
  EXPECT_EQ(first["NOTE"].Text(), "Заметка ёЁ №");
  EXPECT_EQ(first["PIC"].Text(), "<двоичные данные, 3 байт>");
  for (const char* name : {"NAME", "QTY", "PRICE", "WHEN", "RATIO", "BORN", "OK", "SUM", "NOTE", "PIC"})
    EXPECT_EQ(rows.Items()[1][name].Kind(), TJsonValue::TKind::Null) << name;
  EXPECT_EQ(rows.Items()[2]["NAME"].Text(), "");  // blank, not null
  EXPECT_EQ(rows.Items()[3]["QTY"].Number(), -2147483647);
  EXPECT_EQ(rows.Items()[3]["PIC"].Text(), "<двоичные данные, 768 байт>");
}

TEST(CliFoxProTest, InfoNamesTheMemoFileAndTheProductionIndex) {
  TTempDir dir;
  for (const char* extension : {".dbf", ".fpt"})
    std::filesystem::copy_file(Data + "vfp_plain" + extension, dir.Path(std::string("t") + extension));
  std::string bytes = ReadFileBytes(dir.Path("t.dbf"));
  bytes[28] = char(bytes[28] | 0x01);  // a structural .cdx belongs to the table
  WriteFileBytes(dir.Path("t.dbf"), bytes);
  WriteFileBytes(dir.Path("T.CDX"), "");
  WriteFileBytes(dir.Path("t.idx"), "");
  const TProgramResult text = RunCli({"info", dir.Path("t.dbf")});
  ASSERT_EQ(text.ExitCode, 0) << text.Errors;
  EXPECT_NE(text.Output.find("Мемо-файл: " + dir.Path("t.fpt") + ", 1872 байт, блок 128 байт\n"), std::string::npos)
      << text.Output;
  EXPECT_NE(text.Output.find("Индексные файлы: " + dir.Path("T.CDX") + " (производственный), " + dir.Path("t.idx") + "\n"),
            std::string::npos)
      << text.Output;
  const TProgramResult json = RunCli({"info", dir.Path("t"), "--json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Errors;
  const TJsonValue facts = TJsonValue::Parse(json.Output);
  EXPECT_EQ(facts["memo"]["block_size"].Number(), 128);
  EXPECT_EQ(facts["production_index"].Text(), dir.Path("T.CDX"));
  EXPECT_EQ(facts["index_files"].Items().size(), 2u);
}

// A Clipper C(300) keeps its length's high byte in the decimals byte: info gives the
// whole width and no decimals.
TEST(CliFoxProTest, InfoGivesTheWholeWidthOfLongCharacterFields) {
  const TProgramResult json = RunCli({"info", std::string(DBF_CORPUS_DIR) + "/dbase/clipper_long_fields", "--json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Errors;
  const TJsonValue facts = TJsonValue::Parse(json.Output);
  const auto& fields = facts["fields"].Items();
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[1]["length"].Number(), 300);
  EXPECT_EQ(fields[1]["decimals"].Number(), 0);
  EXPECT_EQ(fields[3]["length"].Number(), 520);
  EXPECT_EQ(fields[2]["length"].Number(), 5);
}

}  // namespace
