// dbf-derbalon-cli alter: edits applied in the order given, the preview of --dry-run,
// a lossy change refused without --force, and the table after each change.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/DBF_File.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace {

// Field names, then each record's deletion mark and its field texts (character
// fields without the blanks that fill them), one line per record.
std::string TableText(const std::string& base) {
  TDBF_Data table(base, "r", 0, true, true);
  if (!table.IsOpen()) return "(does not open)";
  std::string text;
  for (uint8_t i = 0; i < table.FieldCount(); ++i) text += table.FieldName(i) + " ";
  text += "\n";
  for (table.First(true); !table.Eof(); table.Next(true)) {
    text += table.IsDeleted() ? "*" : " ";
    for (uint8_t i = 0; i < table.FieldCount(); ++i) {
      Variant value;
      table.GetFieldByIndex(i, value);
      std::string shown = VariantToText(value);
      shown.erase(shown.find_last_not_of(' ') + 1);
      text += "|" + (shown.size() > 12 ? shown.substr(0, 12) + "…" : shown);
    }
    text += "\n";
  }
  return text;
}

struct TAlterCliCase {
  const char* Name;
  std::vector<std::string> Arguments;  // after "alter T"
  int ExitCode;
  const char* Message;  // a line standard error must hold
  const char* Table;    // the table afterwards; nullptr: as it was
};

const std::vector<TAlterCliCase> Cases = {
    {"RenameThenResizeTheNewName", {"--rename", "NAME:FIO", "--resize", "FIO:20"}, 0, "Структура таблицы изменена: полей 3",
     "FIO QTY NOTE \n |delta|4|short\n*|alpha|1|bbbbbbbbbbbb…\n |echo|5|cccccccccccc…\n*|bravo|2|dddddddddddd…\n"
     " |charlie|3|eeeeeeeeeeee…\n"},
    {"ResizeBeforeTheRenameFindsNoField", {"--resize", "FIO:20", "--rename", "NAME:FIO"}, 2,
     "--resize FIO:20: В таблице нет поля FIO", nullptr},
    {"CutWithoutForceIsRefused", {"--resize", "NAME:4"}, 2,
     "Изменение структуры обрежет или потеряет значения; ничего не записано. Чтобы всё же изменить, добавьте --force",
     nullptr},
    {"DryRunListsTheCutsAndWritesNothing", {"--resize", "NAME:4", "--dry-run"}, 0,
     "Запись 5, поле NAME: «charlie» → «char» (обрезано)", nullptr},
    {"CutWithForce", {"--resize", "NAME:4", "--force"}, 0, "Значений, которые будут обрезаны или потеряны: 4",
     "NAME QTY NOTE \n |delt|4|short\n*|alph|1|bbbbbbbbbbbb…\n |echo|5|cccccccccccc…\n*|brav|2|dddddddddddd…\n"
     " |char|3|eeeeeeeeeeee…\n"},
    {"DropAddAndRetype", {"--drop", "NOTE", "--add", "DONE:L:1", "--retype", "QTY:C:3"}, 0, "Структура таблицы изменена",
     // A blank logical reads as false.
     "NAME QTY DONE \n |delta|4|False\n*|alpha|1|False\n |echo|5|False\n*|bravo|2|False\n |charlie|3|False\n"},
    {"NameNotToBeRead", {"--add", "ИМЯ:C:5"}, 2, "в имени поля допустимы только латинские буквы", nullptr},
    {"BadSize", {"--add", "X:C:abc"}, 2, "Неверный размер поля: X:C:abc", nullptr},
    {"TextToNumberLosesWhatIsNoNumber", {"--retype", "NAME:N:5", "--dry-run"}, 0,
     "Запись 1, поле NAME: «delta» → пусто (не преобразуется)", nullptr},
};

// A FoxPro 2 table stays one: its .fpt memos, its version byte; a type FoxPro 2 does
// not store is refused in Russian, naming the types it does.
TEST(AlterCommandFamilyTest, FoxProTableKeepsItsFormatAndRefusesTypesItLacks) {
  TTempDir dir;
  const std::string base = dir.Path("fox");
  for (const char* extension : {".dbf", ".fpt"})
    std::filesystem::copy_file(std::string(DBF_CORPUS_DIR) + "/foxpro/foxpro2_memo" + extension, base + extension);
  const std::string before = TableText(base);
  TProgramResult run = RunCli({"alter", base, "--add", "X:I:4"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_NE(run.Errors.find("Тип поля I не хранится в таблице этого формата (C, N, F, D, L, M, G, P)"),
            std::string::npos)
      << run.Errors;
  EXPECT_EQ(TableText(base), before);
  run = RunCli({"alter", base, "--add", "X:C:3"});
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));
  std::string expected = before;
  for (size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 1)) {
    expected.insert(at, at == expected.find('\n') ? "X " : "|");
    at = expected.find('\n', at);
  }
  EXPECT_EQ(TableText(base), expected);
  EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[0]), 0xF5);
}

class TAlterCommandTest : public ::testing::TestWithParam<TAlterCliCase> {};

TEST_P(TAlterCommandTest, ChangesTheTableAsAsked) {
  const TAlterCliCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeCliTable(base);
  const std::string before = TableText(base);
  std::vector<std::string> arguments = {"alter", base};
  arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
  const TProgramResult run = RunCli(arguments);
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Errors;
  EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
  EXPECT_EQ(TableText(base), c.Table != nullptr ? std::string(c.Table) : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, TAlterCommandTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TAlterCliCase>& info) { return std::string(info.param.Name); });

}  // namespace
