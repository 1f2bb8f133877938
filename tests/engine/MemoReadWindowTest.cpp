// Memos read through the window of the memo file are the memos read from the file,
// in record order and against it, also where a memo crosses the window's end, and a
// memo file that fails to read still raises.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "engine/MemoReadWindow.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

// 600 records with memos of 100 to 6,000 bytes (a memo file of about 2 MB), each
// text telling its record.
void MakeMemoTable(const std::string& base, bool binary) {
  TDBF_Fields list;
  AddField(list, "NOTE", 'M', 10, 0, binary);
  CreateTableFileWithoutLog(base, list, binary);
  TDBF_Data table(base, "rw", 0, true, true);
  table.FlushMemoWrites = false;
  for (int i = 1; i <= 600; ++i) {
    table.Append(true);
    const std::string text = "record " + std::to_string(i) + " " + std::string(size_t(100 + i * 37 % 5900), char('a' + i % 26));
    table.SetFieldByIndex(0, Variant(text));
    table.WriteCurrent(true, false);
  }
  table.Close();
}

std::vector<std::string> Memos(TDBF_Data& table, const std::vector<uint32_t>& order) {
  std::vector<std::string> texts;
  Variant value;
  for (const uint32_t record : order) {
    table.GoToRecord(record);
    table.GetFieldByIndex(0, value);
    texts.push_back(VariantToText(value));
  }
  return texts;
}

class TMemoReadWindowTest : public ::testing::TestWithParam<bool> {};

TEST_P(TMemoReadWindowTest, ReadsTheMemosOfTheFileInAnyOrder) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeMemoTable(base, GetParam());
  std::vector<uint32_t> forward, backward;
  for (uint32_t r = 1; r <= 600; ++r) forward.push_back(r);
  backward.assign(forward.rbegin(), forward.rend());
  std::vector<std::string> expected;
  {
    TDBF_Data plain(base, "r", 0, true, true);
    expected = Memos(plain, forward);
  }
  const std::unique_ptr<TDBF_Data> windowed = NewTableReadingMemosInWindow();
  ASSERT_TRUE(windowed->Open(base, "r", 0, true, true));
  EXPECT_EQ(expected[599].rfind("record 600 ", 0), 0u);
  EXPECT_EQ(Memos(*windowed, forward), expected);
  std::vector<std::string> reversed(expected.rbegin(), expected.rend());
  EXPECT_EQ(Memos(*windowed, backward), reversed);
}

INSTANTIATE_TEST_SUITE_P(Formats, TMemoReadWindowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Text"; });

TEST(MemoReadWindowFailureTest, AFailedReadOfTheMemoFileRaises) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeMemoTable(base, false);
  // The first fill of the window, and a later one (the file holds about 2 MB).
  for (int nth = 1; nth <= 2; ++nth) {
    TFailingFileClass failing(*FileClass);
    // The open reads the header block first; then the window is filled, read by read.
    failing.FailNth(TFileCall::Read, uint32_t(nth + 1), ".dbt");
    TFileClassGuard guard(failing);
    const std::unique_ptr<TDBF_Data> table = NewTableReadingMemosInWindow();
    ASSERT_TRUE(table->Open(base, "r", 0, true, true));
    Variant value;
    EXPECT_THROW(
        {
          for (uint32_t r = 1; r <= 600; ++r) {
            table->GoToRecord(r);
            table->GetFieldByIndex(0, value);
          }
        },
        EInOutError)
        << nth;
  }
}

}  // namespace
