// The repair of a table: each damaged file of tests/data/damaged that can be fixed
// without guessing comes out clean for the check, with the records the file holds,
// and the copies of its originals beside it; what cannot be fixed is left and said;
// a dry run and a repair without copies change what they say and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "operations/TableRepair.h"
#include "tests/support/DamagedTables.h"
#include "tests/support/ReadAll.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct TRepairCase {
  const char* Name;
  uint32_t Records;  // after the repair
};

const TRepairCase Fixable[] = {
    {"patched_header_size_5000", 8},       {"patched_count_too_large", 6},
    {"patched_last_record_cut", 5},        {"patched_no_terminator", 3},
    {"patched_count_plus_one_no_end_byte", 10}, {"patched_memo_references_past_end", 10},
};

class RepairOfDamagedFile : public ::testing::TestWithParam<TRepairCase> {};

TEST_P(RepairOfDamagedFile, LeavesACleanTableAndTheOriginalsBesideIt) {
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, GetParam().Name);
  const auto before = FolderBytes(dir.Path(""));
  const TRepairResult result = RepairTable(base, TRepairOptions());
  ASSERT_TRUE(result.Readable) << result.Reason;
  EXPECT_TRUE(result.Written);
  EXPECT_FALSE(result.Fixes.empty());
  EXPECT_TRUE(result.Left.empty()) << result.Left.front().Text;
  EXPECT_TRUE(CheckTable(base).Problems.empty());
  // The copies hold the original bytes.
  EXPECT_EQ(ReadFileBytes(dir.Path("t.orig.dbf")), before.at("t.dbf"));
  EXPECT_EQ(fs::exists(dir.Path("t.orig.dbt")), before.count("t.dbt") == 1);
  if (before.count("t.dbt")) {
    EXPECT_EQ(ReadFileBytes(dir.Path("t.orig.dbt")), before.at("t.dbt"));
    EXPECT_EQ(ReadFileBytes(dir.Path("t.dbt")), before.at("t.dbt")) << "the memo file is not changed";
  }
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.IsOpen()) << table.RefusalReason();
  EXPECT_FALSE(table.IsDamaged());
  EXPECT_EQ(table.RecordCount(), GetParam().Records);
}

TEST_P(RepairOfDamagedFile, DryRunSaysTheSameFixesAndWritesNothing) {
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, GetParam().Name);
  const auto before = FolderBytes(dir.Path(""));
  TRepairOptions dryRun;
  dryRun.DryRun = true;
  const TRepairResult said = RepairTable(base, dryRun);
  EXPECT_FALSE(said.Written);
  EXPECT_TRUE(said.Left.empty());
  EXPECT_EQ(FolderBytes(dir.Path("")), before);
  TRepairOptions noBackup;
  noBackup.Backup = false;
  const TRepairResult done = RepairTable(base, noBackup);
  // A fixed header can show what it hid: the fixes of the first round are said alike.
  ASSERT_GE(done.Fixes.size(), said.Fixes.size());
  EXPECT_EQ(std::vector<std::string>(done.Fixes.begin(), done.Fixes.begin() + ptrdiff_t(said.Fixes.size())),
            said.Fixes);
  EXPECT_TRUE(done.Backups.empty());
  EXPECT_FALSE(fs::exists(dir.Path("t.orig.dbf")));
}

INSTANTIATE_TEST_SUITE_P(Files, RepairOfDamagedFile, ::testing::ValuesIn(Fixable),
                         [](const ::testing::TestParamInfo<TRepairCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST(TableRepair, HeaderSizeFixBringsBackTheHiddenRecordsAsThePeerWroteThem) {
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, "patched_header_size_5000");
  RepairTable(base, TRepairOptions());
  // The repaired file is the peer's table, but for its date.
  std::string repaired = ReadFileBytes(base + ".dbf");
  std::string peer = ReadFileBytes(std::string(DBF_CORPUS_DIR) + "/pydbf_types_cp866.dbf");
  ASSERT_EQ(repaired.size(), peer.size());
  repaired.replace(1, 3, "ddd");
  peer.replace(1, 3, "ddd");
  EXPECT_EQ(repaired, peer);
}

TEST(TableRepair, MemoReferencesThatPointNowhereAreMadeBlank) {
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, "patched_memo_references_past_end");
  const TRepairResult result = RepairTable(base, TRepairOptions());
  EXPECT_EQ(result.Fixes.size(), 2u);
  TDBF_Data table(base, "r", 0, true, true);
  for (uint32_t n : {2u, 4u}) {
    table.GoToRecord(n);
    EXPECT_EQ(table.MemoBlockOf(TDBF_Field{"NOTE", 'M', 16, 0, 10, 0}), 0u) << n;
  }
  table.GoToRecord(3);
  Variant kept;
  table.GetFieldByName("NOTE", kept);
  EXPECT_EQ(VariantToText(kept).size(), 512u) << "the other memos stay";
}

TEST(TableRepair, WhatCannotBeFixedIsLeftAndNothingIsWritten) {
  for (const char* name : {"patched_values_that_do_not_read", "patched_memo_file_missing"}) {
    SCOPED_TRACE(name);
    const TTempDir dir;
    const std::string base = CopyDamagedTable(dir, name);
    const auto before = FolderBytes(dir.Path(""));
    const TRepairResult result = RepairTable(base, TRepairOptions());
    EXPECT_TRUE(result.Readable);
    EXPECT_FALSE(result.Written);
    EXPECT_TRUE(result.Fixes.empty());
    EXPECT_FALSE(result.Left.empty());
    EXPECT_EQ(FolderBytes(dir.Path("")), before);
  }
}

TEST(TableRepair, ATableThatIsNoTableIsUnreadable) {
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, "patched_text_file");
  const auto before = FolderBytes(dir.Path(""));
  const TRepairResult result = RepairTable(base, TRepairOptions());
  EXPECT_FALSE(result.Readable);
  EXPECT_FALSE(result.Reason.empty());
  EXPECT_EQ(FolderBytes(dir.Path("")), before);
}

// The copies never overwrite a file: NAME.orig.dbf taken, the next number is used
// for both files.
TEST(TableRepair, CopiesTakeTheNextFreeNameAndOverwriteNothing) {
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, "patched_count_plus_one_no_end_byte");
  WriteFileBytes(dir.Path("t.orig.dbf"), "someone's file");
  const std::string original = ReadFileBytes(base + ".dbf");
  const TRepairResult result = RepairTable(base, TRepairOptions());
  EXPECT_EQ(result.Backups, (std::vector<std::string>{dir.Path("t.orig.2.dbf"), dir.Path("t.orig.2.dbt")}));
  EXPECT_EQ(ReadFileBytes(dir.Path("t.orig.dbf")), "someone's file");
  EXPECT_FALSE(fs::exists(dir.Path("t.orig.dbt")));
  EXPECT_EQ(ReadFileBytes(dir.Path("t.orig.2.dbf")), original);
}

TEST(TableRepair, ACleanTableIsLeftAsItIs) {
  const TTempDir dir;
  const std::string base = dir.Path("t");
  fs::copy_file(std::string(DBF_CORPUS_DIR) + "/pydbf_deleted.dbf", base + ".dbf");
  const auto before = FolderBytes(dir.Path(""));
  const TRepairResult result = RepairTable(base, TRepairOptions());
  EXPECT_TRUE(result.Fixes.empty());
  EXPECT_FALSE(result.Written);
  EXPECT_TRUE(result.Left.empty());
  EXPECT_EQ(FolderBytes(dir.Path("")), before);
}

TEST(TableRepair, AMissingEndByteIsAdded) {
  const TTempDir dir;
  const std::string base = dir.Path("t");
  fs::copy_file(std::string(DBF_CORPUS_DIR) + "/patched_no_end_byte.dbf", base + ".dbf");
  const std::string before = ReadFileBytes(base + ".dbf");
  const TRepairResult result = RepairTable(base, TRepairOptions());
  ASSERT_EQ(result.Fixes.size(), 1u);
  std::string after = ReadFileBytes(base + ".dbf");
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), '\x1A');
  after.replace(1, 3, before.substr(1, 3));
  EXPECT_EQ(after.substr(0, before.size()), before);
}

}  // namespace
