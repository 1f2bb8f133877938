// Every writing operation, killed at each of its file-changing calls and failed with
// ENOSPC and EIO at each of its calls, leaves its table holding the old or the new
// data, and reports every failure it does not survive; killed, it is recovered from
// another working folder and after its folder moved. DBF_CRASH_FULL=1 sweeps every
// call; the default tries a spread of calls per pass; DBF_CRASH_LIST=1 lists the calls
// of each operation. With DBF_FULL_DISK_DIR set to a
// folder on a small file system (tests/crash/full-disk.sh mounts one), each operation
// also runs on a disk filled to many levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/crash/CrashOperations.h"
#include "tests/crash/CrashSweep.h"

namespace {

struct TCrashCase {
  TCrashOperation Operation;
  TCrashFormat Format;
};

std::vector<TCrashCase> CrashCases() {
  std::vector<TCrashCase> cases;
  for (const TCrashOperation& operation : CrashOperations())
    for (TCrashFormat format : CrashFormats)
      if (RunsOn(operation, format))
        cases.push_back({operation, format});
  return cases;
}

// Names the case in test listings.
void PrintTo(const TCrashCase& c, std::ostream* out) { *out << c.Operation.Name << " " << FormatName(c.Format); }

class TCrashSweepTest : public ::testing::TestWithParam<TCrashCase> {};

TEST_P(TCrashSweepTest, KeepsOldOrNewStateAndReportsFailures) {
  const TCrashCase& c = GetParam();
  const TSweepCounts counts = SweepOperation(c.Operation, c.Format, SweepLimitsFromEnvironment());
  std::printf("%s %s: %s\n", c.Operation.Name, FormatName(c.Format), CountsLine(counts).c_str());
  for (const std::string& failure : counts.Failures) ADD_FAILURE() << failure;
  EXPECT_GT(counts.Kills, 0u);
  EXPECT_GT(counts.Faults, 0u);
  EXPECT_EQ(counts.Lost + counts.Mixed + counts.Silent + counts.Crashed, 0u) << CountsLine(counts);
}

// The table is killed while given by one name from one working folder, and opened by
// another name from another folder, or after its folder has been moved.
TEST_P(TCrashSweepTest, KilledAndOpenedFromAnotherFolderOrAfterAMoveKeepsOldOrNewState) {
  const TCrashCase& c = GetParam();
  for (const TRecoveryPlace& place : RecoveryPlaces()) {
    const TSweepCounts counts = SweepRecoveryPlace(c.Operation, c.Format, place, SweepLimitsFromEnvironment());
    std::printf("%s %s, %s: %s\n", c.Operation.Name, FormatName(c.Format), place.Name,
                CountsLine(counts).c_str());
    for (const std::string& failure : counts.Failures) ADD_FAILURE() << failure;
    EXPECT_GT(counts.Kills, 0u) << place.Name;
    EXPECT_EQ(counts.OldStates + counts.NewStates, counts.Kills) << place.Name;
    EXPECT_EQ(counts.Lost + counts.Mixed + counts.Crashed, 0u) << place.Name << ": " << CountsLine(counts);
  }
}

TEST_P(TCrashSweepTest, FullDiskKeepsOldOrNewStateAndReportsFailures) {
  const char* folder = std::getenv("DBF_FULL_DISK_DIR");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "DBF_FULL_DISK_DIR names no small file system";
  const TCrashCase& c = GetParam();
  const TSweepCounts counts = SweepFullDisk(c.Operation, c.Format, folder, 40);
  std::printf("%s %s on a full disk: %s\n", c.Operation.Name, FormatName(c.Format), CountsLine(counts).c_str());
  for (const std::string& failure : counts.Failures) ADD_FAILURE() << failure;
  EXPECT_EQ(counts.Lost + counts.Mixed + counts.Silent + counts.Crashed, 0u) << CountsLine(counts);
}

INSTANTIATE_TEST_SUITE_P(Operations, TCrashSweepTest, ::testing::ValuesIn(CrashCases()),
                         [](const ::testing::TestParamInfo<TCrashCase>& info) {
                           return std::string(info.param.Operation.Name) + FormatName(info.param.Format);
                         });

}  // namespace
