// dbf-derbalon-cli import: CSV files in both forms and tables as sources, what it
// reports (separator, unmatched columns, blank fields), the preview of --dry-run, a
// lossy import refused without --force, and the table after each run.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "foundation/Utf8Text.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace {

// Each record's deletion mark and field texts (UTF-8, character fields without the
// blanks that fill them), one line per record.
std::string Records(const std::string& base) {
  TDBF_Data table(base, "r", 0, true, true);
  if (!table.IsOpen()) return "(does not open)";
  std::string text;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    text += table.IsDeleted() ? "*" : " ";
    for (uint8_t i = 0; i < table.FieldCount(); ++i) {
      Variant value;
      table.GetFieldByIndex(i, value);
      std::string shown = VariantToText(value);
      shown.erase(shown.find_last_not_of(' ') + 1);
      text += "|" + Win1251ToUtf8(shown.substr(0, 12));
    }
    text += "\n";
  }
  return text;
}

struct TImportCliCase {
  const char* Name;
  std::string Source;  // the bytes of in.csv; empty: the source is the table src.dbf
  std::vector<std::string> Arguments;  // after "import T --from SOURCE"
  int ExitCode;
  const char* Message;  // a line standard error must hold
  const char* Added;    // the records the table gains (Records' lines); nullptr: none
};

const std::vector<TImportCliCase> Cases = {
    {"PlainCsv", "NAME,QTY\nfox,7\n", {}, 0, "Добавлено записей: 1", " |fox|7|\n"},
    {"RussianFormInCp1251", Utf8ToWin1251("NAME;QTY;NOTE\nЁж;8;\"заметка; и ещё\"\n"),
     {"--ru"}, 0, "Разделитель: «;», десятичный знак: «,»", " |Ёж|8|заметка; и е\n"},
    {"EncodingChosen", Utf8ToWin1251("NAME\tQTY\nЩука\t9\n"), {"--encoding", "cp1251"}, 0,
     "Разделитель: табуляция", " |Щука|9|\n"},
    {"UnmatchedColumnsAndBlankFields", "name,CITY\ngolf,Tver\n", {}, 0, "Столбцы без поля в таблице: CITY",
     " |golf|0|\n"},
    {"BlankFieldsListed", "name,CITY\ngolf,Tver\n", {}, 0, "Поля без столбца (останутся пустыми): QTY, NOTE",
     " |golf|0|\n"},
    {"DryRunListsAndWritesNothing", "NAME,QTY\nhotel,abc\n", {"--dry-run"}, 0,
     "Запись 1, поле QTY: «abc» → пусто (не преобразуется)", nullptr},
    {"DryRunCounts", "NAME,QTY\nhotel,1\nindia,2\n", {"--dry-run"}, 0, "Будет добавлено записей: 2", nullptr},
    {"LossRefusedWithoutForce", "NAME,QTY\nhotel,abc\n", {}, 2,
     "Импорт обрежет или потеряет значения; ничего не записано. Чтобы всё же импортировать, добавьте --force",
     nullptr},
    {"LossWithForce", "NAME,QTY\nlongername!,1\n", {"--force"}, 0,
     "Запись 1, поле NAME: «longername!» → «longername» (обрезано)", " |longername|1|\n"},
    {"UnknownEncoding", "NAME\nx\n", {"--encoding", "koi8"}, 2, "Неизвестная кодировка: koi8", nullptr},
    {"UnreadableRow", "NAME,QTY\na,1,2\n", {}, 2, "В строке 2 значений 3, а столбцов в заголовке 2", nullptr},
    {"FromTable", "", {}, 0, "Добавлено записей: 3", " |delta|4|short\n |echo|5|cccccccccccc\n |charlie|3|eeeeeeeeeeee\n"},
    {"EncodingNotForTables", "", {"--encoding", "cp866"}, 2, "--encoding и --ru действуют только для csv", nullptr},
};

class TImportCommandTest : public ::testing::TestWithParam<TImportCliCase> {};

TEST_P(TImportCommandTest, AppendsAsAsked) {
  const TImportCliCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeCliTable(base);
  std::string source = dir.Path("in.csv");
  if (c.Source.empty()) {
    MakeCliTable(dir.Path("src"));
    source = dir.Path("src.dbf");
  } else {
    WriteFileBytes(source, c.Source);
  }
  const std::string before = Records(base);
  std::vector<std::string> arguments = {"import", base, "--from", source};
  arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
  const TProgramResult run = RunCli(arguments);
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Errors;
  EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
  EXPECT_EQ(Records(base), before + (c.Added != nullptr ? c.Added : ""));
}

INSTANTIATE_TEST_SUITE_P(Cases, TImportCommandTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TImportCliCase>& info) { return std::string(info.param.Name); });

TEST(ImportCommand, MissingSourceIsAFailure) {
  TTempDir dir;
  MakeCliTable(dir.Path("t"));
  const TProgramResult run = RunCli({"import", dir.Path("t"), "--from", dir.Path("none.csv")});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_NE(run.Errors.find("none.csv"), std::string::npos) << run.Errors;
}

}  // namespace
