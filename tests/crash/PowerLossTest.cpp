// Every writing operation replayed under power losses at each of its calls, in the
// strict POSIX model (PowerLoss.h): each state opens as the old or the new table, and
// once the operation reported done, only the new table with its whole change log.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/crash/CrashOperations.h"
#include "tests/crash/PowerLoss.h"

namespace {

struct TReplayCase {
  TCrashOperation Operation;
  TCrashFormat Format;
};

std::vector<TReplayCase> ReplayCases() {
  std::vector<TReplayCase> cases;
  for (const TCrashOperation& operation : CrashOperations())
    for (TCrashFormat format : CrashFormats)
      if (RunsOn(operation, format))
        cases.push_back({operation, format});
  return cases;
}

void PrintTo(const TReplayCase& c, std::ostream* out) { *out << c.Operation.Name << " " << FormatName(c.Format); }

class TPowerLossTest : public ::testing::TestWithParam<TReplayCase> {};

TEST_P(TPowerLossTest, EveryStateIsTheOldOrTheNewTable) {
  const TReplayCase& c = GetParam();
  const TReplayCounts counts = ReplayPowerLoss(c.Operation, c.Format);
  std::printf("power loss %s %s: %s\n", c.Operation.Name, FormatName(c.Format), ReplayLine(counts).c_str());
  for (const std::string& failure : counts.Failures) ADD_FAILURE() << failure;
  EXPECT_GT(counts.Calls, 0u);
  EXPECT_GT(counts.NewStates, 0u);
  EXPECT_EQ(counts.Bad, 0u) << ReplayLine(counts);
}

INSTANTIATE_TEST_SUITE_P(Operations, TPowerLossTest, ::testing::ValuesIn(ReplayCases()),
                         [](const ::testing::TestParamInfo<TReplayCase>& info) {
                           return std::string(info.param.Operation.Name) + FormatName(info.param.Format);
                         });

}  // namespace
