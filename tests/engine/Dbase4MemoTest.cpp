// dBase IV memo files: memos that carry their length, in blocks of the header's
// size; edits write the same layout, the memo pack keeps the block size.
#include <gtest/gtest.h>

#include "foundation/RussianLocale.h"
#include "tests/engine/FormatTables.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Data = std::string(DBF_CORPUS_DIR) + "/dbase/";

std::string Note(TDBF_Data& table, uint32_t record) {
  table.GoToRecord(record);
  Variant v;
  table.GetFieldByName("NOTE", v);
  return VariantToText(v);
}

TEST(Dbase4MemoTest, EditsWriteTheLayoutAndPacksKeepTheBlockSize) {
  for (const char* name : {"dbase4_memo", "dbase4_block1024", "dbase4_cp1251"}) {
    SCOPED_TRACE(name);
    TTempDir dir;
    const std::string base = CopyFormatTable(Data + name, dir.Path(""));
    const std::string memoHeader = ReadFileBytes(base + ".dbt").substr(20, 2);
    const uint32_t blockBytes = uint8_t(memoHeader[0]) | uint32_t(uint8_t(memoHeader[1])) << 8;
    const std::string text = Utf8To1251("Новая заметка ") + std::string(1500, 'x');
    {
      TDBF_Data table(base, "rw", 0, true, true);
      table.CodePage = 0;  // the test's texts are the file's bytes
      table.GoToRecord(2);
      table.SetFieldByName("NOTE", Variant(text));
      table.WriteCurrent(true, false);
      table.GoToRecord(1);
      table.SetFieldByName("NOTE", Variant(std::string("short")));
      table.WriteCurrent(true, false);
      table.Close();
    }
    {
      // The new memo begins with the dBase IV mark and its length, header included.
      TDBF_Data table(base, "r", 0, true, true);
      table.GoToRecord(2);
      TDBF_Fields list;
      table.GetFieldList(list);
      const uint32_t block = table.MemoBlockOf(list.Items[2]);
      const std::string memo = ReadFileBytes(base + ".dbt").substr(size_t(block) * blockBytes, 8);
      EXPECT_EQ(memo.substr(0, 4), std::string("\xFF\xFF\x08\x00", 4));
      const uint32_t length = uint8_t(memo[4]) | uint32_t(uint8_t(memo[5])) << 8;
      EXPECT_EQ(length, 8 + text.size());
    }
    ASSERT_GT(PackMemo(base), 0);
    EXPECT_EQ(ReadFileBytes(base + ".dbt").substr(20, 2), memoHeader);
    EXPECT_EQ(ReadFileBytes(base + ".dbt").size() % blockBytes, 0u);
    TDBF_Data table(base, "r", 0, true, true);
    table.CodePage = 0;
    EXPECT_EQ(Note(table, 1), "short");
    EXPECT_EQ(Note(table, 2), text);
    EXPECT_EQ(Note(table, 3).size(), Utf8To1251(FormatReading(Data + name)["records"].Items()[2]["values"].Items()[2].Text()).size());
    EXPECT_EQ(TrimControl(Note(table, 5)), "");  // the pack lets an empty memo refer to none
  }
}

// A damaged length never makes a read larger than the file.
TEST(Dbase4MemoTest, DamagedLengthIsCutToTheFile) {
  TTempDir dir;
  const std::string base = CopyFormatTable(Data + "dbase4_memo", dir.Path(""));
  std::string memo = ReadFileBytes(base + ".dbt");
  memo.replace(512 + 4, 4, std::string("\xF0\xFF\xFF\x7F", 4));  // the first memo's length
  WriteFileBytes(base + ".dbt", memo);
  TDBF_Data table(base, "r", 0, true, true);
  EXPECT_EQ(Note(table, 1).size(), memo.size() - 512 - 8);
}

}  // namespace
