// check and repair from the command line on the damaged files of tests/data/damaged:
// the exit statuses, a problem a line (and as JSON), and after repair a table that
// check finds clean and dbfread reads whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"
#include "tests/support/DamagedTables.h"
#include "tests/support/MiniJson.h"
#include "tests/support/PeerScript.h"
#include "tests/support/ReadAll.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string Python = "/usr/bin/python3";

// Counts newline characters, so empty output gives 0 and a last line without a newline is not
// counted; each comparison adds 0 or 1.
size_t LinesOf(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// One damaged table and what the commands must say of it. RepairExit serves twice: it is also the
// status a second check must return after the repair.
struct TCheckCase {
  const char* Name;
  int Exit;        // of check
  size_t Lines;    // problem lines on standard output
  int RepairExit;  // of repair
};

// Three outcomes occur: 1 then 0 is damage that repair removes, 1 then 1 is damage that stays, and
// 2 then 2 is a file that cannot be read as a table, which gives no problem lines. The names also
// pick the files to copy and become test names, so they keep to letters, digits and underscores.
const TCheckCase Cases[] = {
    {"patched_header_size_5000", 1, 1, 0},
    {"patched_count_too_large", 1, 1, 0},
    {"patched_last_record_cut", 1, 1, 0},
    {"patched_no_terminator", 1, 1, 0},
    {"patched_count_plus_one_no_end_byte", 1, 1, 0},
    {"patched_memo_references_past_end", 1, 2, 0},
    {"patched_memo_file_missing", 1, 1, 1},
    {"patched_values_that_do_not_read", 1, 4, 1},
    {"patched_empty_file", 2, 0, 2},
    {"patched_all_ff", 2, 0, 2},
    {"patched_header_size_12", 2, 0, 2},
    {"patched_stub_100", 2, 0, 2},
    {"patched_text_file", 2, 0, 2},
};

class CliCheckRepair : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(CliCheckRepair, CheckReportsEachDamageAndRepairLeavesWhatItCannotFix) {
  const TCheckCase& c = GetParam();
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, c.Name);
  const TProgramResult check = RunCli({"check", base});
  EXPECT_EQ(check.ExitCode, c.Exit) << check.Errors;
  EXPECT_EQ(LinesOf(check.Output), c.Lines) << check.Output;
  // An unreadable table has nothing on standard output, so the error text has to name the file.
  if (c.Exit == 2) {
    EXPECT_NE(check.Errors.find(base + ".dbf"), std::string::npos) << check.Errors;
  }
  // The JSON form must agree with the text form: the same number of problems, and readable is
  // false just where the exit status is 2.
  const TJsonValue json = TJsonValue::Parse(RunCli({"check", base, "--json"}).Output);
  EXPECT_EQ(json["readable"].Boolean(), c.Exit != 2);
  EXPECT_EQ(json["problems"].Items().size(), c.Lines);

  const TProgramResult repair = RunCli({"repair", base});
  EXPECT_EQ(repair.ExitCode, c.RepairExit) << repair.Output << repair.Errors;
  const TProgramResult after = RunCli({"check", base});
  EXPECT_EQ(after.ExitCode, c.RepairExit) << after.Output;
  // A copy is expected only where repair changed the table. Status 2 takes neither branch, so
  // nothing is asserted there about a copy.
  if (c.RepairExit == 0) {
    EXPECT_EQ(after.Output, "");
    EXPECT_TRUE(fs::exists(base + ".orig.dbf"));
  } else if (c.RepairExit == 1) {
    EXPECT_EQ(LinesOf(after.Output), c.Lines) << "nothing to fix: the same problems";
    EXPECT_FALSE(fs::exists(base + ".orig.dbf"));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CliCheckRepair, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCheckCase>& info) {
                           return std::string(info.param.Name);
                         });

// dbfread reads every repaired table whole: all its records, memo texts included.
TEST(CliRepair, DbfreadReadsTheRepairedTables) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  // dbfread iterates over live records only, so the deleted ones are added to reach the full
  // count. Strict decoding turns a byte that does not fit the encoding into an exception, and so
  // into a failing exit status.
  const std::string script = PeerScript(
      "dbfread",
      "t = dbfread.DBF(sys.argv[1], encoding=sys.argv[2], char_decode_errors='strict')\n"
      "records = list(t) + list(t.deleted)\n"
      "sys.stdout.write('%d\\n' % len(records))\n");
  struct TRead {
    const char* Name;
    const char* Encoding;
    int Records;  // live and deleted
  };
  // These are the six tables whose RepairExit is 0 in Cases; a new one of that kind belongs here
  // too.
  for (const TRead& table : {TRead{"patched_header_size_5000", "cp866", 8}, TRead{"patched_count_too_large", "cp866", 6},
                             TRead{"patched_last_record_cut", "cp866", 5}, TRead{"patched_no_terminator", "cp1251", 3},
                             TRead{"patched_count_plus_one_no_end_byte", "cp866", 10},
                             TRead{"patched_memo_references_past_end", "cp866", 10}}) {
    SCOPED_TRACE(table.Name);
    const TTempDir dir;
    const std::string base = CopyDamagedTable(dir, table.Name);
    ASSERT_EQ(RunCli({"repair", base, "--no-backup"}).ExitCode, 0);
    EXPECT_FALSE(fs::exists(base + ".orig.dbf"));
    const TProgramResult read = RunProgram({Python, "-c", script, base + ".dbf", table.Encoding});
    ASSERT_TRUE(read.Started);
    // This has to come before the check for status 0, or a missing module would count as a
    // failure. The skip leaves the whole test, not just this table.
    if (read.ExitCode == PeerMissingExitCode) GTEST_SKIP() << "python3-dbfread is not installed";
    EXPECT_EQ(read.ExitCode, 0) << read.Errors;
    EXPECT_EQ(read.Output, std::to_string(table.Records) + "\n");
  }
}

TEST(CliRepair, DryRunSaysTheFixesAndChangesNothing) {
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, "patched_count_too_large");
  const std::string before = ReadFileBytes(base + ".dbf");
  const TProgramResult run = RunCli({"repair", base, "--dry-run"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, "Будет исправлено: Число записей 60 исправлено на 6 — столько целых записей в файле\n");
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);
  // One entry in the directory means that the dry run left neither a copy nor a temporary file
  // beside the table.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("")), fs::directory_iterator()), 1);
}

TEST(CliRepair, SaysTheCopyAndEachFix) {
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, "patched_memo_references_past_end");
  const TProgramResult run = RunCli({"repair", base});
  EXPECT_EQ(run.ExitCode, 0);
  // The whole output is compared, so order matters: both copies first, then the fixes by record.
  // The two fixes match the 2 problem lines this table has in Cases.
  EXPECT_EQ(run.Output, "Копия: " + base + ".orig.dbf\nКопия: " + base + ".orig.dbt\n"
                        "Исправлено: Запись 2, поле NOTE: ссылка на блок 9999, которого нет в файле memo, убрана\n"
                        "Исправлено: Запись 4, поле NOTE: ссылка на блок 400, которого нет в файле memo, убрана\n");
}

}  // namespace
