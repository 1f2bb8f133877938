// What the next open of a table does with what a switch of its files left behind, and
// that files under the switch's names which the program did not make are left alone.
// (Every state a kill or an error can leave is swept in PackInterruptionTest.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/DBF_File.h"
#include "engine/FileSwitch.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TempDir.h"

namespace {

// A table of three records, R2 deleted, with a memo text in each.
void MakeThreeRecords(const std::string& basePath) {
  MakeTable(basePath, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
  for (int i = 1; i <= 3; ++i)
    AppendRecord(basePath, {"R" + std::to_string(i), "memo " + std::to_string(i)}, i == 2);
}

// A ready switch that cannot be finished (the rename fails: a folder this user may
// not write) would leave the table half old, half new: the open fails with an error
// and leaves everything for a later open, which finishes it.
TEST(PackRecovery, ReadySwitchThatCannotBeFinishedFailsTheOpen) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeThreeRecords(base);
  const std::string packed = dir.Path("packed");
  MakeThreeRecords(packed);
  ASSERT_EQ(PackRecords(packed), 1u);
  const std::string oldData = ReadFileBytes(base + ".dbf");
  WriteFileBytes(base + "_tmp.dbf", ReadFileBytes(packed + ".dbf"));
  const std::string marker = SwitchMarkerText({{base + "_tmp.dbf", base + ".dbf"}}, true);
  WriteFileBytes(base + "_tmp.switch", marker);

  TFailingFileClass failing(PosixFileClass());
  failing.AddRule({TFileCall::Rename, 1, "", true});
  {
    TFileClassGuard guard(failing);
    TDBF_Data table;
    EXPECT_THROW(table.Open(base, "r", 0, true, true), EInOutError);
  }
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), oldData);
  EXPECT_EQ(ReadFileBytes(base + "_tmp.switch"), marker);

  EXPECT_EQ(ReadColumn(base, 0), ReadColumn(packed, 0));
  EXPECT_EQ(ReadColumn(base, 1), (std::vector<std::string>{"memo 1", "memo 3"}));
  EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbf"));
  EXPECT_FALSE(std::filesystem::exists(base + "_tmp.switch"));
}

// A file under one of the switch's names that no marker of this program claims (a
// table called t_tmp beside t, notes in t_tmp.switch) is someone's data: the table
// opens as it is, a pack refuses, and the file stays as it was.
TEST(PackRecovery, FilesUnderSwitchNamesNotMadeHereAreLeftAlone) {
  struct TCase {
    const char* name;
    std::function<void(const std::string&)> pack;
  };
  const std::vector<TCase> cases = {
      {"_tmp.dbf", [](const std::string& b) { PackRecords(b); }},
      {"_tmp.switch", [](const std::string& b) { PackRecords(b); }},
      {"_tmp.dbf", [](const std::string& b) { PackMemo(b); }},
      {"_tmp.dbt", [](const std::string& b) { PackMemo(b); }},
      {"_tmp.switch", [](const std::string& b) { PackMemo(b); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeThreeRecords(base);
    const std::string data = ReadFileBytes(base + ".dbf");
    const std::string memo = ReadFileBytes(base + ".dbt");
    WriteFileBytes(base + c.name, "someone's file\n");
    EXPECT_EQ(ReadColumn(base, 1), (std::vector<std::string>{"memo 1", "memo 2", "memo 3"}));
    EXPECT_THROW(c.pack(base), EInOutError);
    EXPECT_EQ(ReadFileBytes(base + c.name), "someone's file\n");
    EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
    EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
    for (const char* other : {"_tmp.dbf", "_tmp.dbt", "_tmp.switch"}) {
      if (std::string(other) == c.name) continue;
      EXPECT_FALSE(std::filesystem::exists(base + other)) << other;
    }
  }
}

}  // namespace
