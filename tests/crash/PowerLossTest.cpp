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
  bool Binary;
};

std::vector<TReplayCase> ReplayCases() {
  std::vector<TReplayCase> cases;
  for (const TCrashOperation& operation : CrashOperations())
    for (bool binary : {false, true}) cases.push_back({operation, binary});
  return cases;
}

void PrintTo(const TReplayCase& c, std::ostream* out) {
  *out << c.Operation.Name << (c.Binary ? " binary" : " text");
}

class TPowerLossTest : public ::testing::TestWithParam<TReplayCase> {};

TEST_P(TPowerLossTest, EveryStateIsTheOldOrTheNewTable) {
  const TReplayCase& c = GetParam();
  const TReplayCounts counts = ReplayPowerLoss(c.Operation, c.Binary);
  std::printf("power loss %s %s: %s\n", c.Operation.Name, c.Binary ? "binary" : "text", ReplayLine(counts).c_str());
  for (const std::string& failure : counts.Failures) ADD_FAILURE() << failure;
  EXPECT_GT(counts.Calls, 0u);
  EXPECT_GT(counts.NewStates, 0u);
  EXPECT_EQ(counts.Bad, 0u) << ReplayLine(counts);
}

INSTANTIATE_TEST_SUITE_P(Operations, TPowerLossTest, ::testing::ValuesIn(ReplayCases()),
                         [](const ::testing::TestParamInfo<TReplayCase>& info) {
                           return std::string(info.param.Operation.Name) + (info.param.Binary ? "Binary" : "Text");
                         });

}  // namespace
