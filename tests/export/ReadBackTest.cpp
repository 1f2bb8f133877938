// Every format that dbf-derbalon-cli writes, read back by the readers people use and
// compared value by value with dbfread's reading of the same table
// (tests/export/read_back.py, tests/support/ExportReadBackTable.h).
#include <gtest/gtest.h>

#include "tests/support/ExportReadBackTable.h"
#include "tests/support/PeerScript.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Python = "/usr/bin/python3";

// The parameter is the table's code page: true for 1251, false for 866.
class TReadBackTest : public ::testing::TestWithParam<bool> {};

// All exports of one table land in the same temporary directory, and a single run of the Python
// script after the loop checks them together.
TEST_P(TReadBackTest, EveryFormatReadsBackAsDbfreadReadsTheTable) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  const bool cp1251 = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("TABLE");
  WriteReadBackTable(base, cp1251);
  for (const TReadBackRun& run : ReadBackRuns()) {
    std::vector<std::string> argv{DBF_CLI_PROGRAM, "export", base, "-o", dir.Path(run.File)};
    argv.insert(argv.end(), run.Options.begin(), run.Options.end());
    const TProgramResult result = RunProgram(argv);
    ASSERT_EQ(result.ExitCode, 0) << run.File << ": " << result.Errors;
    // The odd number, big number, rate, date and logical of the sixth record, a live
    // one.
    const bool onlyDeleted = std::string(run.File) == "only.csv";
    // Compared with a flag, so the warning must also be absent for only.csv. The line end after
    // the count keeps a count of 5 from matching 51.
    EXPECT_EQ(result.Errors.find("Предупреждение: значений, не читаемых как свой тип и записанных как хранятся: " +
                                 std::to_string(ReadBackUnreadableValues) + "\n") != std::string::npos,
              !onlyDeleted)
        << run.File << ": " << result.Errors;
    // Only the out.xlsx run may report cut texts; in any other run the warning fails the test.
    const bool cut = std::string(run.File) == "out.xlsx";
    EXPECT_EQ(result.Errors.find("Предупреждение: текстов, обрезанных до 32767 знаков") != std::string::npos, cut)
        << run.File << ": " << result.Errors;
  }
  const TProgramResult check =
      RunProgram({Python, DBF_EXPORT_READ_BACK, base + ".dbf", cp1251 ? "cp1251" : "cp866", dir.Dir().string()});
  ASSERT_TRUE(check.Started);
  // Has to come before the check for exit code 0, which would turn a missing reader into a
  // failure. The exports and their warnings have been checked by then.
  if (check.ExitCode == PeerMissingExitCode) GTEST_SKIP() << check.Output;
  EXPECT_EQ(check.ExitCode, 0) << check.Output << check.Errors;
  // Exit code 0 alone would not show how many records were compared, so the printed counts must
  // match too.
  EXPECT_NE(check.Output.find("compared " + std::to_string(ReadBackLiveRecords(cp1251)) + " records, " +
                              std::to_string(ReadBackDeletedRecords) + " deleted"),
            std::string::npos)
      << check.Output;
}

INSTANTIATE_TEST_SUITE_P(CodePages, TReadBackTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Cp1251" : "Cp866"; });

}  // namespace
