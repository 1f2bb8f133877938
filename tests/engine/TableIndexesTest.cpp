// The index files of a table: found beside it by name in any letter case, the
// production index by header byte 28, and never touched by edits and packs.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/TableIndexes.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/TempDir.h"

namespace {

TEST(TableIndexesTest, ListsTheIndexFilesOfTheTableAndFlagsTheProductionOne) {
  struct TCase {
    const char* Name;
    uint8_t Version;
    uint8_t Byte28;
    std::vector<std::string> Files;  // in the folder beside t.dbf
    std::vector<std::pair<std::string, bool>> Listed;
  } cases[] = {
      {"none", 0x03, 0, {"other.ndx", "t.txt", "tt.ndx", "t.dbt"}, {}},
      {"every extension, letter case aside", 0x03, 0,
       {"t.ndx", "T.NTX", "t.Idx", "t.cdx", "T.MDX", "t2.ndx"},
       {{"T.MDX", false}, {"T.NTX", false}, {"t.Idx", false}, {"t.cdx", false}, {"t.ndx", false}}},
      {"dBase production .mdx", 0x8B, 0x01, {"t.mdx", "t.ndx"}, {{"t.mdx", true}, {"t.ndx", false}}},
      {"flag without the file", 0x8B, 0x01, {"t.ndx"}, {{"t.ndx", false}}},
      {"Visual FoxPro structural .cdx", 0x30, 0x03, {"t.cdx", "t.idx", "t.mdx"},
       {{"t.cdx", true}, {"t.idx", false}, {"t.mdx", false}}},
      {"FoxPro 2 structural .cdx", 0xF5, 0x01, {"T.CDX"}, {{"T.CDX", true}}},
      {"no flag: no production index", 0x30, 0x00, {"t.cdx"}, {{"t.cdx", false}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    for (const std::string& file : c.Files) WriteFileBytes(dir.Path(file), "index");
    uint8_t header[32] = {};
    header[0] = c.Version;
    header[28] = c.Byte28;
    const std::vector<TTableIndex> found = ListTableIndexes(dir.Path("t"), header);
    std::vector<std::pair<std::string, bool>> listed;
    for (const TTableIndex& index : found) listed.emplace_back(std::filesystem::path(index.Path).filename().string(), index.Production);
    EXPECT_EQ(listed, c.Listed);
    for (const TTableIndex& index : found) EXPECT_EQ(index.Path, dir.Path(std::filesystem::path(index.Path).filename().string()));
  }
}

TEST(TableIndexesTest, AFolderThatCannotBeReadListsNone) {
  uint8_t header[32] = {};
  EXPECT_TRUE(ListTableIndexes("/nonexistent-folder/t", header).empty());
}

// Edits, appends and both packs never open, change or replace an index file.
TEST(TableIndexesTest, EditsAndPacksLeaveIndexFilesAlone) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTable(base, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
  AppendRecord(base, {"a", "memo"});
  AppendRecord(base, {"b", "gone"}, true);
  WriteFileBytes(base + ".mdx", "production index bytes");
  WriteFileBytes(base + ".ndx", "single index bytes");
  const auto stamp = std::filesystem::last_write_time(base + ".ndx");
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.GoToRecord(1);
    table.SetFieldByName("NOTE", Variant(std::string("rewritten")));
    table.WriteCurrent(true, false);
    table.Close();
  }
  ASSERT_EQ(PackRecords(base), 1u);
  ASSERT_GT(PackMemo(base), 0);
  EXPECT_EQ(ReadFileBytes(base + ".mdx"), "production index bytes");
  EXPECT_EQ(ReadFileBytes(base + ".ndx"), "single index bytes");
  EXPECT_EQ(std::filesystem::last_write_time(base + ".ndx"), stamp);
}

}  // namespace
