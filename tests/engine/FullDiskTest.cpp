// Writes on a full disk: a child process may grow files only up to a limit
// (RLIMIT_FSIZE, which fails a write past it as a full disk does), swept over every
// byte count the operation needs. Each run either stores the new state or reports
// an error, and the table then opens with the old or the new state whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/engine/SweepTables.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SavedTable.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

enum TOutcome { Stored = 0, Reported = 1, OtherError = 2 };

// Runs the operation in a child whose files may not grow past limit bytes.
TOutcome RunWithFileLimit(uint64_t limit, const std::function<void()>& operation) {
  return TOutcome(RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit bytes{rlim_t(limit), rlim_t(limit)};
    setrlimit(RLIMIT_FSIZE, &bytes);
    try {
      operation();
    } catch (const EInOutError&) {
      return int(Reported);
    } catch (...) {
      return int(OtherError);
    }
    return int(Stored);
  }));
}

uint64_t LargestFile(const std::string& base) {
  uint64_t largest = 0;
  for (const char* extension : {".dbf", ".dbt"})
    if (std::filesystem::exists(base + extension))
      largest = std::max<uint64_t>(largest, std::filesystem::file_size(base + extension));
  return largest;
}

TEST(FullDisk, SingleWritesKeepTheOldOrStoreTheNewState) {
  for (bool binary : {false, true}) {
    for (const TSingleWrite& write : SingleWrites()) {
      TTempDir dir;
      const std::string base = dir.Path("t");
      MakeMemoTable(base, binary, 700);
      const auto operation = [&] {
        TDBF_Data table(base, "rw", 0, true, true);
        write.Run(table);
        table.Close();
      };
      const std::vector<std::string> old = TableState(base);
      const uint64_t from = LargestFile(base);
      const TSavedTable before = TSavedTable::Of(base);
      ASSERT_EQ(RunWithFileLimit(UINT32_MAX, operation), Stored);
      const std::vector<std::string> stored = TableState(base);
      const uint64_t to = LargestFile(base);
      int reported = 0;
      for (uint64_t limit = from; limit <= to; limit += 61) {
        SCOPED_TRACE(testing::Message() << write.Name << (binary ? " binary" : " plain") << " limit " << limit);
        before.WriteTo(base);
        const TOutcome outcome = RunWithFileLimit(limit, operation);
        ASSERT_TRUE(outcome == Stored || outcome == Reported) << "outcome " << outcome;
        const std::vector<std::string> state = TableState(base);
        // Compared as flags: a failure would print every memo text.
        EXPECT_TRUE(state == (outcome == Stored ? stored : old)) << "outcome " << outcome;
        reported += outcome == Reported;
      }
      if (write.GrowsFiles) {
        EXPECT_GT(reported, 0) << "no limit was tight enough to fail " << write.Name;
      }
    }
  }
}

TEST(FullDisk, CreationMakesTheWholeTableOrNothing) {
  TDBF_Fields list;
  for (int i = 0; i < 40; ++i) AddField(list, "F" + std::to_string(i), 'C', 20, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  TTempDir dir;
  const std::string base = dir.Path("t");
  for (uint64_t limit = 0; limit <= 41 * 32 + 64; limit += 37) {
    SCOPED_TRACE(limit);
    const TOutcome outcome = RunWithFileLimit(limit, [&] { CreateTableFileWithoutLog(base, list, false); });
    ASSERT_TRUE(outcome == Stored || outcome == Reported) << "outcome " << outcome;
    if (outcome == Stored) {
      TDBF_Data table(base, "r", 0, true, true);
      EXPECT_TRUE(table.IsOpen());
      EXPECT_EQ(table.FieldCount(), 41);
    } else {
      EXPECT_FALSE(std::filesystem::exists(base + ".dbf"));
      EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));
    }
    for (const char* extension : {".dbf", ".dbt"}) std::filesystem::remove(base + extension);
  }
}

}  // namespace
