// Kills during single writes: the writer runs in a child that ends at its n-th
// call of a kind (before the call reaches the file), for every n; the table then
// opens with the old or the new state whole, memo texts included.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/engine/SweepTables.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/SavedTable.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

// Runs work in a child process that ends at the n-th call of that kind, as a kill
// there would; the child's exit status.
int RunKilledAt(TFileCall call, uint32_t n, const std::function<void()>& work) {
  return RunInChild([&] {
    TFailingFileClass killing(PosixFileClass());
    TFileClassGuard guard(killing);
    killing.EndProcessAtNth(call, n);
    work();
    return 0;
  });
}

TEST(KillSweep, EveryWriteCallOfEverySingleWriteLeavesTheOldOrTheNewState) {
  for (bool binary : {false, true}) {
    for (const TSingleWrite& operation : SingleWrites()) {
      TTempDir dir;
      const std::string base = dir.Path("t");
      MakeMemoTable(base, binary, 1500);
      const TSavedTable before = TSavedTable::Of(base);
      const std::vector<std::string> old = TableState(base);
      TFailingFileClass counting(PosixFileClass());
      {
        TFileClassGuard guard(counting);
        TDBF_Data table(base, "rw", 0, true, true);
        counting.Reset();
        operation.Run(table);
        table.Close();
      }
      const std::vector<std::string> stored = TableState(base);
      ASSERT_NE(stored, old) << operation.Name;
      for (TFileCall call : {TFileCall::Write, TFileCall::Flush, TFileCall::Seek}) {
        const uint32_t calls = counting.CallCount(call);
        for (uint32_t n = 1; n <= calls; ++n) {
          SCOPED_TRACE(testing::Message() << operation.Name << (binary ? " binary" : " plain")
                                          << " call kind " << int(call) << " number " << n);
          before.WriteTo(base);
          const int status = RunInChild([&] {
            TFailingFileClass killing(PosixFileClass());
            TFileClassGuard guard(killing);
            TDBF_Data table(base, "rw", 0, true, true);
            killing.EndProcessAtNth(call, n);
            operation.Run(table);
            table.Close();
            return 0;
          });
          ASSERT_TRUE(status == KilledExitCode || status == 0) << "status " << status;
          // Compared as a flag: a failure would print every memo text.
          const std::vector<std::string> state = TableState(base);
          EXPECT_TRUE(state == old || state == stored) << "status " << status;
        }
      }
    }
  }
}

// A creation killed anywhere leaves the table it replaces, or the new one whole.
TEST(KillSweep, CreationKilledAnywhereLeavesTheOldOrTheNewTable) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeMemoTable(base, false, 1500);
  const TSavedTable before = TSavedTable::Of(base);
  const std::vector<std::string> old = TableState(base);
  TDBF_Fields list;
  AddField(list, "OTHER", 'C', 30, 0, false);
  AddField(list, "TEXT", 'M', 10, 0, false);
  const auto create = [&] { CreateTableFileWithoutLog(base, list, false); };
  TFailingFileClass counting(PosixFileClass());
  {
    TFileClassGuard guard(counting);
    create();
  }
  const std::vector<std::string> made = TableState(base);
  const auto fieldsOf = [](const std::string& b) {
    TDBF_Data table(b, "r", 0, true, true);
    return table.FieldCount() > 0 ? table.FieldName(0) : std::string("none");
  };
  ASSERT_EQ(fieldsOf(base), "OTHER");
  for (TFileCall call : {TFileCall::CreateNew, TFileCall::Write, TFileCall::Flush, TFileCall::Rename}) {
    const uint32_t calls = counting.CallCount(call);
    for (uint32_t n = 1; n <= calls; ++n) {
      SCOPED_TRACE(testing::Message() << "call kind " << int(call) << " number " << n);
      before.WriteTo(base);
      const int status = RunKilledAt(call, n, create);
      ASSERT_EQ(status, KilledExitCode);
      const std::string fields = fieldsOf(base);
      EXPECT_TRUE((fields == "NAME" && TableState(base) == old) || (fields == "OTHER" && TableState(base) == made))
          << "fields " << fields;
    }
  }
}

// A memo table that did not exist, its creation killed anywhere (between the renames
// of the data and the memo file too): once opened, there is no table, or the new
// table with its empty memo file; and the creation run again succeeds.
TEST(KillSweep, NewMemoTableKilledAnywhereArrivesWithItsMemoFileOrNotAtAll) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 10, 0, false);
  AddField(list, "TEXT", 'M', 10, 0, false);
  const auto create = [&] { CreateTableFileWithoutLog(base, list, false); };
  const auto removeAll = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(base).parent_path()))
      std::filesystem::remove(entry.path());
  };
  TFailingFileClass counting(PosixFileClass());
  {
    TFileClassGuard guard(counting);
    create();
  }
  for (TFileCall call : {TFileCall::CreateNew, TFileCall::Write, TFileCall::Flush, TFileCall::Rename}) {
    const uint32_t calls = counting.CallCount(call);
    for (uint32_t n = 1; n <= calls; ++n) {
      SCOPED_TRACE(testing::Message() << "call kind " << int(call) << " number " << n);
      removeAll();
      const int status = RunKilledAt(call, n, create);
      ASSERT_EQ(status, KilledExitCode);
      {
        TDBF_Data table(base, "r", 0, true, true);
        EXPECT_EQ(table.IsOpen(), std::filesystem::exists(base + ".dbf"));
      }
      if (std::filesystem::exists(base + ".dbf")) {
        ASSERT_TRUE(std::filesystem::exists(base + ".dbt")) << "a memo table without its memo file";
        EXPECT_EQ(ReadFileBytes(base + ".dbt"), std::string(512, '\0'));
      }
      create();
      TDBF_Data table(base, "r", 0, true, true);
      EXPECT_TRUE(table.IsOpen());
      EXPECT_EQ(ReadFileBytes(base + ".dbt"), std::string(512, '\0'));
      EXPECT_FALSE(std::filesystem::exists(dir.Path("t_tmp.switch")));
    }
  }
}

}  // namespace
