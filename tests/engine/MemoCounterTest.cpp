// Memo files whose header counts too few blocks (0, or fewer than the texts use), as
// files of other programs often do: the reader takes each text from the blocks its
// record points at, as far as the file goes; the memo pack keeps every text; the
// next memo write repairs the count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int Texts = 23;

// Text i has i * 61 filler letters, so with the end byte texts 1 to 8 take one block, 9 to 16 two
// and 17 to 23 three, in both memo layouts.
std::vector<std::string> ExpectedTexts() {
  std::vector<std::string> texts;
  for (int i = 1; i <= Texts; ++i) texts.push_back("text " + std::to_string(i) + std::string(size_t(i) * 61, 'a' + char(i % 26)));
  return texts;
}

void MakeMemoTable(const std::string& basePath, bool binary) {
  MakeTable(basePath, {{"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}}, binary);
  const std::vector<std::string> texts = ExpectedTexts();
  for (int i = 0; i < Texts; ++i) AppendRecord(basePath, {"R" + std::to_string(i + 1), texts[size_t(i)]});
}

// Reads bytes 0 to 3 with the low byte first: 02 01 00 00 gives 258. The file must hold at least
// four bytes.
uint32_t LastBlockOf(const std::string& memoPath) {
  const std::string bytes = ReadFileBytes(memoPath);
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | uint8_t(bytes[size_t(i)]);
  return value;
}

// Changes only the four counter bytes; the texts and the file size stay as they were.
void SetLastBlock(const std::string& memoPath, uint32_t value) {
  std::string bytes = ReadFileBytes(memoPath);
  for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
  WriteFileBytes(memoPath, bytes);
}

// Counts the header as block 0 and rounds up, since a plain memo file may end inside its last
// block: 516 bytes are 2 blocks.
uint32_t FileBlocks(const std::string& memoPath) { return uint32_t((ReadFileBytes(memoPath).size() + 511) / 512); }

TEST(MemoCounter, TextsBehindALowCounterAreReadPackedAndKept) {
  for (const bool binary : {false, true}) {
    for (const uint32_t counter : {0u, 1u, 3u}) {
      SCOPED_TRACE(std::string(binary ? "binary" : "plain") + ", counter " + std::to_string(counter));
      TTempDir dir;
      const std::string base = dir.Path("t");
      MakeMemoTable(base, binary);
      // At least two blocks must lie behind the counted one; with counter 3 the file needs six, so
      // 4 and 5 are uncounted.
      ASSERT_GT(FileBlocks(base + ".dbt"), counter + 2);
      SetLastBlock(base + ".dbt", counter);
      EXPECT_EQ(ReadColumn(base, 1), ExpectedTexts());

      PackMemo(base);
      EXPECT_EQ(ReadColumn(base, 1), ExpectedTexts());
      // Blocks are numbered from 0, so the last one is FileBlocks - 1.
      EXPECT_GE(LastBlockOf(base + ".dbt") + 1, FileBlocks(base + ".dbt"));
    }
  }
}

TEST(MemoCounter, NextMemoWriteRepairsTheCounterAndKeepsEveryText) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "plain");
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeMemoTable(base, binary);
    SetLastBlock(base + ".dbt", 0);
    {
      TDBF_Data table(base, "rw", 0, true, true);
      table.GoToRecord(4);
      // This already writes the memo text; WriteCurrent then stores the record that refers to it.
      table.SetFieldByIndex(1, Variant(std::string("rewritten")));
      table.WriteCurrent(true, false);
      table.Close();
    }
    std::vector<std::string> expected = ExpectedTexts();
    expected[3] = "rewritten";
    // Trusting the count of 0 would put the new text at block 1, over another record's text, so
    // every record is compared.
    EXPECT_EQ(ReadColumn(base, 1), expected);
    EXPECT_GE(LastBlockOf(base + ".dbt") + 1, FileBlocks(base + ".dbt"));
  }
}

}  // namespace
