// What the next open of a table does with what a switch of its files left behind, and
// that files under the switch's names which the program did not make are left alone.
// (Every state a kill or an error can leave is swept in PackInterruptionTest.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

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

// A marker under the switch's name that is not this program's (notes in
// t_tmp.switch) is someone's data: the table opens as it is, a pack refuses, and the
// file stays as it was.
TEST(PackRecovery, ForeignMarkerIsLeftAloneAndRefusesThePack) {
  const std::vector<std::function<void(const std::string&)>> packs = {
      [](const std::string& b) { PackRecords(b); }, [](const std::string& b) { PackMemo(b); }};
  for (const auto& pack : packs) {
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeThreeRecords(base);
    const std::string data = ReadFileBytes(base + ".dbf");
    const std::string memo = ReadFileBytes(base + ".dbt");
    WriteFileBytes(base + "_tmp.switch", "someone's file\n");
    EXPECT_EQ(ReadColumn(base, 1), (std::vector<std::string>{"memo 1", "memo 2", "memo 3"}));
    EXPECT_THROW(pack(base), EInOutError);
    EXPECT_EQ(ReadFileBytes(base + "_tmp.switch"), "someone's file\n");
    EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
    EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
    EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbf"));
    EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbt"));
  }
}

// A regular file under a temporary name with no marker is what a switch cut short
// by a power loss leaves: the next pack removes it and goes on. One that another
// program holds open (locked) is in use, and the pack refuses, leaving it alone.
TEST(PackRecovery, OrphanedTemporaryFilesAreCleanedUpUnlessHeldOpen) {
  struct TCase {
    const char* name;
    bool memoPack;
    bool heldOpen;
  };
  const TCase cases[] = {{"_tmp.dbf", false, false}, {"_tmp.dbf", true, false}, {"_tmp.dbt", true, false},
                         {"_tmp.dbf", false, true},  {"_tmp.dbt", true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.memoPack ? " memo pack" : " record pack") +
                 (c.heldOpen ? ", held open" : ""));
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeThreeRecords(base);
    WriteFileBytes(base + c.name, "left by a power loss\n");
    std::unique_ptr<TFileHandle> holder = TFileHandle::NewFile();
    if (c.heldOpen) {
      ASSERT_TRUE(holder->Open(base + c.name, OpenRead));
    }
    const auto pack = [&] { c.memoPack ? void(PackMemo(base)) : void(PackRecords(base)); };
    if (c.heldOpen) {
      EXPECT_THROW(pack(), EInOutError);
      holder->Close();
      EXPECT_EQ(ReadFileBytes(base + c.name), "left by a power loss\n");
      EXPECT_EQ(ReadColumn(base, 1), (std::vector<std::string>{"memo 1", "memo 2", "memo 3"}));
      continue;
    }
    EXPECT_NO_THROW(pack());
    EXPECT_EQ(ReadColumn(base, 1), c.memoPack ? (std::vector<std::string>{"memo 1", "memo 2", "memo 3"})
                                              : (std::vector<std::string>{"memo 1", "memo 3"}));
    for (const char* left : {"_tmp.dbf", "_tmp.dbt", "_tmp.switch"})
      EXPECT_FALSE(std::filesystem::exists(base + left)) << left;
  }
}

// A marker that a power loss left empty or zero-filled names no file yet: the next
// open removes it, and the next pack, sort or create goes on.
TEST(PackRecovery, EmptyOrZeroFilledMarkerIsRemovedByTheNextOpen) {
  for (const std::string& text : {std::string(), std::string(64, '\0'), std::string("table fi")}) {
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeThreeRecords(base);
    WriteFileBytes(base + "_tmp.switch", text);
    EXPECT_EQ(PackRecords(base), 1u);
    EXPECT_FALSE(std::filesystem::exists(base + "_tmp.switch"));
    EXPECT_EQ(ReadColumn(base, 1), (std::vector<std::string>{"memo 1", "memo 3"}));
  }
}

}  // namespace
