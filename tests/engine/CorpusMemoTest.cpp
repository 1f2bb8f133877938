// Memo texts of tables written by other programs (first free block in the memo
// header, memos ended by 1A 1A, DOS upper-case file names) read as their peer
// reading says.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "tests/engine/CodecTables.h"
#include "tests/support/MiniJson.h"

namespace {

void ExpectMemosAsRead(const std::string& base, const std::string& json) {
  const TJsonValue reading = TJsonValue::Parse(ReadFileBytes(std::string(DBF_CORPUS_DIR) + "/" + json));
  TDBF_Data data(std::string(DBF_CORPUS_DIR) + "/" + base, "r", 0, true, true);
  ASSERT_TRUE(data.IsOpen()) << base;
  const auto& fields = reading["fields"].Items();
  size_t memoField = fields.size();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i]["type"].Text() == "M") memoField = i;
  ASSERT_LT(memoField, fields.size());

  const auto& records = reading["records"].Items();
  size_t n = 0;
  for (data.First(true); !data.Eof(); data.Next(true), ++n) {
    ASSERT_LT(n, records.size());
    const TJsonValue& expected = records[n]["values"].Items()[memoField];
    Variant v;
    data.GetFieldByIndex(uint8_t(memoField), v);
    if (expected.Kind() == TJsonValue::TKind::Null)
      EXPECT_EQ(v, Variant(std::string(10, ' '))) << base << " record " << n + 1;
    else
      EXPECT_EQ(v, Variant(Utf8To1251(expected.Text()))) << base << " record " << n + 1;
  }
  EXPECT_EQ(n, records.size());
}

TEST(CorpusMemo, MemoTextsOfOtherProgramsReadExactly) {
  ExpectMemosAsRead("pydbf_memo", "pydbf_memo.json");
  ExpectMemosAsRead("TABLE", "TABLE.json");
}

}  // namespace
