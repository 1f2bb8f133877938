// dbf-derbalon-cli as a script uses it: help, usage errors, exit statuses and
// Russian messages, table paths in any letter case, the refusal of a table another
// program holds, and pack and sort doing exactly what the window's commands do.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <regex>

#include "engine/DBF_File.h"
#include "operations/BufSort.h"
#include "tests/cli/CliRun.h"
#include "tests/support/MiniJson.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

TEST(CliHelpTest, ProgramAndEverySubcommandExplainThemselvesInRussian) {
  const TProgramResult program = RunCli({"--help"});
  ASSERT_EQ(program.ExitCode, 0);
  EXPECT_NE(program.Output.find("Использование: dbf-derbalon-cli"), std::string::npos) << program.Output;
  for (const char* command : {"info", "export", "pack", "sort", "check", "repair", "alter"}) {
    EXPECT_NE(program.Output.find(std::string("  ") + command + " "), std::string::npos) << command;
    const TProgramResult help = RunCli({command, "--help"});
    EXPECT_EQ(help.ExitCode, 0) << command;
    EXPECT_NE(help.Output.find("Параметры:"), std::string::npos) << help.Output;
    EXPECT_NE(help.Output.find("ТАБЛИЦА"), std::string::npos) << help.Output;
  }
  EXPECT_NE(RunCli({"export", "--help"}).Output.find("--deleted"), std::string::npos);
}

struct TUsageCase {
  const char* Name;
  std::vector<std::string> Arguments;  // "T" stands for the test table
  const char* Message;                 // the start of the message on standard error
};

std::vector<TUsageCase> UsageCases() {
  return {
      {"NoSubcommand", {}, "dbf-derbalon-cli: не задан обязательный аргумент или подкоманда."},
      {"UnknownOption", {"info", "T", "--nope"}, "dbf-derbalon-cli: лишние аргументы."},
      {"SortWithoutKey", {"sort", "T"}, "dbf-derbalon-cli: не задан обязательный аргумент или подкоманда."},
      {"MissingTable", {"info", "nowhere/none"}, "Таблица не найдена: nowhere/none"},
      {"SqliteToStandardOutput", {"export", "T", "--format", "sqlite"}, "Формат sqlite пишется только в файл"},
      {"XlsxToStandardOutput", {"export", "T", "-o", "-", "--format", "xlsx"}, "Формат xlsx пишется только в файл"},
      {"RussianFormOfJson", {"export", "T", "--format", "json", "--ru"}, "--ru действует только для csv, tsv и html"},
      {"JsonInCp1251", {"export", "T", "--format", "json", "--encoding", "cp1251"}, "Формат json пишется только в UTF-8"},
      {"UnknownFormat", {"export", "T", "--format", "dbase"}, "Неизвестный формат: dbase"},
      {"UnknownEncoding", {"export", "T", "--encoding", "koi8-r"}, "Неизвестная кодировка: koi8-r"},
      {"UnknownDeletedChoice", {"export", "T", "--deleted", "all"}, "--deleted: skip, include или only, а не all"},
      {"UnknownField", {"export", "T", "--fields", "NAME,NOPE"}, "Нет поля NOPE"},
      {"WrongWhere", {"export", "T", "--where", "QTY = \"4\""}, "Условие --where: Позиция 7: ожидается число"},
      {"WhereWithoutCp1251Character", {"export", "T", "--where", "NAME = \"☺\""},
       "В условии --where знак, которого нет в кодировке 1251"},
      {"SortByUnknownField", {"sort", "T", "--by", "NOPE"}, "Нет поля NOPE"},
      {"FiveSortKeys", {"sort", "T", "--by", "NAME", "--by", "QTY", "--by", "NOTE", "--by", "NAME", "--by", "QTY"},
       "Сортировка идёт не более чем по четырём полям"},
      {"MixedSortDirections", {"sort", "T", "--by", "NAME:desc", "--by", "QTY"},
       "Все поля сортируются в одном направлении, как в окне сортировки"},
      {"UnknownSortDirection", {"sort", "T", "--by", "NAME:down"}, "Направление сортировки — asc или desc: NAME:down"},
  };
}

class TCliUsageTest : public ::testing::TestWithParam<TUsageCase> {};

// Every wrong command line ends with status 2 and its message, and changes nothing.
TEST_P(TCliUsageTest, EndsWithStatusTwoAndItsMessage) {
  const TUsageCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeCliTable(base);
  const std::string before = ReadFileBytes(base + ".dbf");
  std::vector<std::string> arguments = c.Arguments;
  for (std::string& argument : arguments)
    if (argument == "T") argument = base;
  const TProgramResult run = RunCli(arguments);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Errors.rfind(c.Message, 0), 0u) << run.Errors;
  EXPECT_TRUE(run.Output.empty()) << run.Output;
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, TCliUsageTest, ::testing::ValuesIn(UsageCases()),
                         [](const ::testing::TestParamInfo<TUsageCase>& info) { return info.param.Name; });

// DOS tables are DATA.DBF: the path may name it with or without its extension, in
// any letter case.
TEST(CliTablePathTest, FindsTheTableInAnyLetterCase) {
  TTempDir dir;
  ThreeRecordTable().WriteTo(dir.Path("DATA"), ".DBF");
  for (const char* given : {"DATA", "data", "DATA.DBF", "data.dbf", "Data.Dbf"}) {
    const TProgramResult run = RunCli({"export", dir.Path(given), "--fields", "QTY"});
    EXPECT_EQ(run.ExitCode, 0) << given << ": " << run.Errors;
    EXPECT_EQ(run.Output, "QTY\r\n1\r\n3\r\n") << given;
  }
}

// --where writes the records the expression holds for, after --deleted chose them:
// fields, memo texts, record numbers and the deletion mark as the expression reads them.
TEST(CliExportTest, WritesOnlyTheRecordsWhereHolds) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeCliTable(base);
  const struct {
    std::vector<std::string> Choice;
    const char* Where;
    const char* Output;
  } cases[] = {
      {{}, "QTY >= 4 .OR. RECNO() = 5", "NAME\r\ndelta\r\necho\r\ncharlie\r\n"},
      {{"--deleted", "include"}, "QTY < 3", "_DELETED,NAME\r\ntrue,alpha\r\ntrue,bravo\r\n"},
      {{"--deleted", "include"}, "\"short\" $ NOTE .OR. DELETED() .AND. QTY = 2",
       "_DELETED,NAME\r\nfalse,delta\r\ntrue,bravo\r\n"},
      {{}, "UPPER(name) = \"EC\" .AND. LEN(TRIM(NAME)) = 4", "NAME\r\necho\r\n"},
      {{}, "QTY > 9", "NAME\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"export", base, "--fields", "NAME", "--where", c.Where};
    arguments.insert(arguments.end(), c.Choice.begin(), c.Choice.end());
    const TProgramResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 0) << c.Where << ": " << run.Errors;
    EXPECT_EQ(run.Output, c.Output) << c.Where;
  }
}

// A table open for writing in another program is refused with the window's words,
// by every subcommand, and left as it was.
TEST(CliLockTest, RefusesATableAnotherProgramHolds) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeCliTable(base);
  const std::string before = ReadFileBytes(base + ".dbf");
  TDBF_Data holder(base, "rw", 0, true, true);
  ASSERT_TRUE(holder.IsOpen());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"info", base}, {"export", base, "-o", dir.Path("out.csv")}, {"pack", base, "--memo"},
        {"sort", base, "--by", "NAME"}}) {
    const TProgramResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 2) << arguments[0];
    EXPECT_EQ(run.Errors, "БД не доступна для редактирования\n") << arguments[0];
  }
  holder.Close();
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.csv")));
}

// The table opens without a memo file that another program holds: its texts must
// not be written as block numbers.
TEST(CliLockTest, RefusesATableWhoseMemoFileAnotherProgramHolds) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeCliTable(base);
  const int fd = ::open((base + ".dbt").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  const TProgramResult run = RunCli({"export", base, "-o", dir.Path("out.csv")});
  ::close(fd);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Errors, "БД не доступна для редактирования\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.csv")));
}

TEST(CliLockTest, TellsADamagedTableFromAHeldOne) {
  TTempDir dir;
  WriteFileBytes(dir.Path("bad.dbf"), std::string(20, '\x03'));
  const TProgramResult run = RunCli({"info", dir.Path("bad")});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Errors, "Не таблица dBase: файл короче заголовка таблицы (байтов в файле 20, заголовок "
                        "занимает 32): " + dir.Path("bad") + ".dbf\n");
}

// The same files as the window's pack: PackRecords, then PackMemo with --memo, with
// the window's messages.
TEST(CliPackTest, PacksAsTheWindowDoes) {
  for (const bool memo : {false, true}) {
    TTempDir dir;
    MakeCliTable(dir.Path("cli"));
    MakeCliTable(dir.Path("engine"));
    std::vector<std::string> arguments{"pack", dir.Path("cli")};
    if (memo) arguments.push_back("--memo");
    const TProgramResult run = RunCli(arguments);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const uint32_t removed = PackRecords(dir.Path("engine"));
    std::string expected = "Было удалено: " + std::to_string(removed) + " записей\n";
    if (memo) expected += "Очистка DBT составила: " + std::to_string(PackMemo(dir.Path("engine"))) + " байт\n";
    EXPECT_EQ(run.Errors, expected);
    EXPECT_EQ(removed, 2u);
    EXPECT_EQ(ReadFileBytes(dir.Path("cli.dbf")), ReadFileBytes(dir.Path("engine.dbf")));
    EXPECT_EQ(ReadFileBytes(dir.Path("cli.dbt")), ReadFileBytes(dir.Path("engine.dbt")));
  }
}

TEST(CliPackTest, QuietSaysNothing) {
  TTempDir dir;
  MakeCliTable(dir.Path("t"));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"pack", dir.Path("t"), "--quiet"}, {"-q", "pack", dir.Path("t"), "--memo"}}) {
    const TProgramResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Errors, "");
  }
}

// The change log's lines without their time stamps.
std::string LogWithoutStamps(const std::string& path) {
  return std::regex_replace(ReadFileBytes(path), std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"), "STAMP");
}

struct TSortCase {
  const char* Name;
  std::vector<std::string> Keys;
  std::array<std::string, 4> Fields;
  bool Descending;
};

class TCliSortTest : public ::testing::TestWithParam<TSortCase> {};

// The same order, the same files and the same change log lines as CBufSort, which
// the window's sort dialog runs.
TEST_P(TCliSortTest, SortsAsTheWindowDoes) {
  const TSortCase& c = GetParam();
  TTempDir dir;
  for (const char* name : {"cli", "engine"}) {
    MakeCliTable(dir.Path(name));
    WriteFileBytes(dir.Path(name) + ".log", "");
  }
  std::vector<std::string> arguments{"sort", dir.Path("cli")};
  for (const std::string& key : c.Keys) {
    arguments.push_back("--by");
    arguments.push_back(key);
  }
  const TProgramResult run = RunCli(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  CBufSort sort;
  sort.Load(dir.Path("engine"), c.Fields[0], c.Fields[1], c.Fields[2], c.Fields[3]);
  sort.Sort(c.Descending, nullptr);
  sort.WriteBack(dir.Path("engine"));
  EXPECT_EQ(run.Errors, "Отсортировано записей: 5\n");
  EXPECT_EQ(ReadFileBytes(dir.Path("cli.dbf")), ReadFileBytes(dir.Path("engine.dbf")));
  EXPECT_EQ(ReadFileBytes(dir.Path("cli.dbt")), ReadFileBytes(dir.Path("engine.dbt")));
  EXPECT_EQ(LogWithoutStamps(dir.Path("cli.log")), LogWithoutStamps(dir.Path("engine.log")));
  EXPECT_NE(ReadFileBytes(dir.Path("cli.dbf")), [&] {
    MakeCliTable(dir.Path("fresh"));
    return ReadFileBytes(dir.Path("fresh.dbf"));
  }());
}

INSTANTIATE_TEST_SUITE_P(Keys, TCliSortTest,
                         ::testing::Values(TSortCase{"ByName", {"NAME"}, {"NAME", "", "", ""}, false},
                                           TSortCase{"ByNameInAnyCaseDescending", {"name:desc"}, {"NAME", "", "", ""}, true},
                                           TSortCase{"ByQuantityThenName", {"QTY:asc", "NAME"}, {"QTY", "NAME", "", ""}, false},
                                           TSortCase{"ByFourKeys", {"NOTE:desc", "QTY:desc", "NAME:desc", "QTY:desc"},
                                                     {"NOTE", "QTY", "NAME", "QTY"}, true}),
                         [](const ::testing::TestParamInfo<TSortCase>& info) { return info.param.Name; });

// info: the stored record count and the one of the file's size when they differ,
// the code page from a .cpg file, the memo file, the deleted records, index files.
TEST(CliInfoTest, TellsWhatTheHeaderHidesAsTextAndJson) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeCliTable(base);
  std::string bytes = ReadFileBytes(base + ".dbf");
  bytes[RecordCountAt] = 9;  // more than the five records the file holds
  bytes[LanguageDriverAt] = 0;  // the code page is the .cpg file's, as other programs write it
  WriteFileBytes(base + ".dbf", bytes);
  WriteFileBytes(base + ".cpg", "1251\n");
  WriteFileBytes(dir.Path("T.MDX"), "");
  const TProgramResult text = RunCli({"info", base + ".dbf"});
  ASSERT_EQ(text.ExitCode, 0) << text.Errors;
  for (const std::string& line : std::vector<std::string>{"Формат: текстовый, байт версии 0x83", "Записей: 9 (по заголовку); по размеру файла 5", "Удалённых: 2",
        "Размер записи: 26 байт", "Кодовая страница: 1251 (файл .cpg)", "Индексные файлы: " + dir.Path("T.MDX"),
        "Поля (3):", "  QTY        N   5   0"})
    EXPECT_NE(text.Output.find(line + "\n"), std::string::npos) << line << "\n" << text.Output;
  EXPECT_NE(text.Output.find("Мемо-файл: " + base + ".dbt, "), std::string::npos) << text.Output;

  const TProgramResult json = RunCli({"info", base, "--json"});
  ASSERT_EQ(json.ExitCode, 0) << json.Errors;
  const TJsonValue facts = TJsonValue::Parse(json.Output);
  EXPECT_EQ(facts["records"].Number(), 9);
  EXPECT_EQ(facts["records_by_size"].Number(), 5);
  EXPECT_EQ(facts["deleted"].Number(), 2);
  EXPECT_EQ(facts["code_page"].Number(), 1251);
  EXPECT_EQ(facts["code_page_source"].Text(), "cpg-file");
  EXPECT_EQ(facts["memo"]["block_size"].Number(), 512);
  ASSERT_EQ(facts["fields"].Items().size(), 3u);
  EXPECT_EQ(facts["fields"].Items()[2]["name"].Text(), "NOTE");
  EXPECT_EQ(facts["fields"].Items()[2]["type"].Text(), "M");
  EXPECT_EQ(facts["fields"].Items()[0]["length"].Number(), 10);
  ASSERT_EQ(facts["index_files"].Items().size(), 1u);
}

// An export says how many records it wrote and warns of values written as stored;
// one that fails leaves OUT as it was and no temporary file beside it.
TEST(CliExportTest, ReportsRecordsAndLeavesOutAloneOnFailure) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeCliTable(base);
  std::string bytes = ReadFileBytes(base + ".dbf");
  const size_t third = Word16At(bytes, HeaderSizeAt) + 2 * size_t(Word16At(bytes, RecordSizeAt));
  bytes.replace(third + 11, 5, "  x-1");  // record 3's QTY
  WriteFileBytes(base + ".dbf", bytes);
  const TProgramResult done = RunCli({"export", base, "-o", dir.Path("out.json")});
  EXPECT_EQ(done.ExitCode, 0);
  EXPECT_EQ(done.Errors,
            "Предупреждение: значений, не читаемых как свой тип и записанных как хранятся: 1\nЗаписано записей: 3\n");
  EXPECT_NE(ReadFileBytes(dir.Path("out.json")).find("\"QTY\":\"x-1\""), std::string::npos);

  WriteFileBytes(dir.Path("out.csv"), "old");
  const TProgramResult failed = RunCli({"export", base, "-o", dir.Path("out.csv"), "--fields", "NOPE"});
  EXPECT_EQ(failed.ExitCode, 2);
  EXPECT_EQ(ReadFileBytes(dir.Path("out.csv")), "old");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Dir())) ++files;
  EXPECT_EQ(files, 4u);  // t.dbf, t.dbt, out.json, out.csv
}

}  // namespace
