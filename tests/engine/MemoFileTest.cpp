// The memo file: plain and chained block layouts, LastBlock, damaged files.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "tests/engine/CodecTables.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"

namespace {

// One memo field is enough here: its width of 10 applies to the text form, while a binary table
// stores the block number in 4 bytes.
const std::vector<TFieldDef> MemoField = {{"NOTE", 'M', 10}};

// A table with one record whose memo field is blank, opened on a memo file of the test's choice.
// data is declared after table, so it is destroyed first, while the files' owner still exists.
struct TMemoTable {
  explicit TMemoTable(bool binary, const std::string& memo = FreshMemoFile())
      : table(MemoField, {binary ? std::string(4, '\0') : std::string(10, ' ')}, binary) {
    table.SetMemo(memo);
    // Opened only after SetMemo, so that the table finds the memo file in place.
    data = std::make_unique<TDBF_Data>(table.Base(), "rw", 0, true, true);
  }
  // Taken from the first four bytes of the file itself, so the tests check what was stored and not
  // what the open table remembers.
  uint32_t LastBlock() const {
    return Word32At(table.MemoBytes(), 0);
  }
  // Block n begins at n * 512, block 0 being the header. The result is shorter than count when the
  // file ends earlier.
  std::string Block(uint32_t n, size_t count = 512) const {
    return table.MemoBytes().substr(size_t(n) * 512, count);
  }
  TTestTable table;
  std::unique_ptr<TDBF_Data> data;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(PlainMemo, FollowsTheBlockSequenceOfWritesAndRewrites) {
  TMemoTable m(false);
  ASSERT_TRUE(m.data->IsOpen());

  EXPECT_EQ(m.data->WriteMemo(0, "abc"), 1u);
  // 512 header bytes, 3 of text and the end byte: the last block is not padded.
  EXPECT_EQ(m.table.MemoBytes().size(), 516u);
  EXPECT_EQ(m.Block(1, 4), "abc\x1A");
  EXPECT_EQ(m.LastBlock(), 1u);
  EXPECT_EQ(m.data->ReadMemo(1), "abc");

  // With its end byte the text takes 601 bytes, hence blocks 2 and 3, and LastBlock counts the
  // second of them too.
  EXPECT_EQ(m.data->WriteMemo(0, Repeat('x', 600)), 2u);
  EXPECT_EQ(m.table.MemoBytes().substr(1024), Repeat('x', 600) + "\x1A");
  EXPECT_EQ(m.LastBlock(), 3u);

  // The old text at block 2 spans two blocks: 101 bytes stay there.
  EXPECT_EQ(m.data->WriteMemo(2, Repeat('y', 100)), 2u);
  EXPECT_EQ(m.LastBlock(), 3u);
  EXPECT_EQ(m.data->ReadMemo(2), Repeat('y', 100));

  // abc spans one block: 601 bytes move behind the last block in use.
  EXPECT_EQ(m.data->WriteMemo(1, Repeat('z', 600)), 4u);
  EXPECT_EQ(m.LastBlock(), 5u);
  // A moved memo leaves its old block as it was; the caller has to store the new number 4.
  EXPECT_EQ(m.data->ReadMemo(1), "abc");
  EXPECT_EQ(m.data->ReadMemo(4), Repeat('z', 600));

  // Block 6 lies behind LastBlock 5, which gives an empty text and no error.
  EXPECT_EQ(m.data->ReadMemo(6), "");
}

TEST(PlainMemo, TextOfExactly512BytesWithItsEndByteMoves) {
  TMemoTable m(false);
  ASSERT_EQ(m.data->WriteMemo(0, "abc"), 1u);
  // 511 bytes and the end byte are exactly 512, which would fill the old block, yet the text
  // moves: a rewrite in place needs a total below the block size.
  EXPECT_EQ(m.data->WriteMemo(1, Repeat('q', 511)), 2u);
  EXPECT_EQ(m.LastBlock(), 2u);
  EXPECT_EQ(m.data->ReadMemo(1), "abc");
  // 510 + 0x1A fits into the one old block.
  EXPECT_EQ(m.data->WriteMemo(1, Repeat('r', 510)), 1u);
  EXPECT_EQ(m.data->ReadMemo(1), Repeat('r', 510));
}

TEST(PlainMemo, EndByteInsideTheTextCutsTheReadText) {
  TMemoTable m(false);
  // The literal is split because c and d would otherwise be read as further hex digits of \x1A.
  // The explicit length 8 keeps the zero byte and what follows it.
  ASSERT_EQ(m.data->WriteMemo(0, std::string("ab\x1A" "cd\0ef", 8)), 1u);
  EXPECT_EQ(m.data->ReadMemo(1), "ab");
  ASSERT_EQ(m.data->WriteMemo(0, std::string("line1\r\nze\0ro", 12)), 2u);
  EXPECT_EQ(m.data->ReadMemo(2), std::string("line1\r\nze\0ro", 12));
}

TEST(PlainMemo, FileEndingBeforeTheEndByteGivesOnlyTheBytesRead) {
  // LastBlock 3, but the file ends 700 bytes into the memo at block 1.
  TMemoTable m(false, MemoFileWith(3, Repeat('k', 700)));
  EXPECT_EQ(m.data->ReadMemo(1), Repeat('k', 700));
  EXPECT_EQ(m.data->ReadMemo(3), "");  // behind the end of the file
  EXPECT_EQ(m.data->ReadMemo(0), "");  // behind the last block in use
}

TEST(PlainMemo, ForeignFileCountingTheFirstFreeBlockAndEndingWithTwoEndBytes) {
  std::string blocks = "hello\x1A\x1A";
  // Padding to a full block makes the file end at 1024, just where the counted but absent block 2
  // would begin.
  blocks.resize(512, '\0');
  TMemoTable m(false, MemoFileWith(2, blocks));
  EXPECT_EQ(m.data->ReadMemo(1), "hello");
  // A new memo begins behind the counted block, leaving block 2 unused.
  EXPECT_EQ(m.data->WriteMemo(0, "new"), 3u);
  EXPECT_EQ(m.data->ReadMemo(3), "new");
  EXPECT_EQ(m.data->ReadMemo(1), "hello");
}

TEST(ChainedMemo, FollowsTheBlockSequenceOfWritesAndRewrites) {
  TMemoTable m(true);
  std::string text1000;
  for (int i = 0; i < 1000; ++i) text1000 += char('A' + i % 26);

  EXPECT_EQ(m.data->WriteMemo(0, text1000), 1u);
  // A chained block holds 508 bytes of text and then the number of the next block in 4 bytes.
  EXPECT_EQ(m.Block(1), text1000.substr(0, 508) + UInt32Bytes(2));
  // The remaining 492 bytes, the end byte and 15 zeros make up the 508; next block 0 ends the
  // chain.
  EXPECT_EQ(m.Block(2), text1000.substr(508) + "\x1A" + std::string(15, '\0') + UInt32Bytes(0));
  EXPECT_EQ(m.LastBlock(), 2u);
  EXPECT_EQ(m.data->ReadMemo(1), text1000);

  // A shorter rewrite keeps the first block and cuts the chain there. Block 2 is no longer linked,
  // but LastBlock does not go down.
  EXPECT_EQ(m.data->WriteMemo(1, Repeat('s', 300)), 1u);
  EXPECT_EQ(m.Block(1), Repeat('s', 300) + "\x1A" + std::string(207, '\0') + UInt32Bytes(0));
  EXPECT_EQ(m.LastBlock(), 2u);
  EXPECT_EQ(m.data->ReadMemo(1), Repeat('s', 300));
}

TEST(ChainedMemo, LongerRewriteReusesTheOldChainThenGrowsAtTheEnd) {
  TMemoTable m(true);
  ASSERT_EQ(m.data->WriteMemo(0, Repeat('a', 1000)), 1u);
  std::string text1600;
  for (int i = 0; i < 1600; ++i) text1600 += char('0' + i % 10);
  // 1600 bytes are three pieces of 508 and one of 76, so four blocks: the old 1 and 2, then 3 and
  // 4 added behind LastBlock.
  EXPECT_EQ(m.data->WriteMemo(1, text1600), 1u);
  EXPECT_EQ(m.LastBlock(), 4u);
  EXPECT_EQ(m.Block(1).substr(508), UInt32Bytes(2));
  EXPECT_EQ(m.Block(2).substr(508), UInt32Bytes(3));
  EXPECT_EQ(m.Block(3).substr(508), UInt32Bytes(4));
  EXPECT_EQ(m.Block(4).substr(508), UInt32Bytes(0));
  EXPECT_EQ(m.data->ReadMemo(1), text1600);
}

TEST(ChainedMemo, LastPieceOfExactly508BytesReadsInBothForms) {
  TMemoTable m(true);
  // 1016 is twice 508, which leaves no room for an end byte in the second block.
  const std::string text = Repeat('e', 1016);
  ASSERT_EQ(m.data->WriteMemo(0, text), 1u);
  // Written as a full data area with next block 0.
  EXPECT_EQ(m.LastBlock(), 2u);
  EXPECT_EQ(m.Block(2), Repeat('e', 508) + UInt32Bytes(0));
  EXPECT_EQ(m.data->ReadMemo(1), text);

  // The other form: a further block that holds only the 0x1A.
  std::string blocks = Repeat('f', 508) + UInt32Bytes(2) + "\x1A" + std::string(507, '\0') +
                       UInt32Bytes(0);
  TMemoTable other(true, MemoFileWith(2, blocks));
  EXPECT_EQ(other.data->ReadMemo(1), Repeat('f', 508));
}

TEST(ChainedMemo, DamagedChainsEndTheRead) {
  struct TCase {
    const char* name;
    uint32_t lastBlock;
    std::string blocks;
    std::string expected;
  };
  const std::string a = Repeat('a', 508), b = Repeat('b', 508);
  // Each chain is read from block 1, and the text gathered before the damage is kept. In the
  // fourth case LastBlock 9 admits block 5, so only the end of the file stops the read; in the
  // last, the 3 bytes present still count.
  const std::vector<TCase> cases = {
      {"loop back to block 1", 2, a + UInt32Bytes(2) + b + UInt32Bytes(1), a + b},
      {"block pointing to itself", 1, a + UInt32Bytes(1), a},
      {"next block beyond LastBlock", 2, a + UInt32Bytes(9), a},
      {"next block beyond the file", 9, a + UInt32Bytes(5), a},
      {"file ends inside a block", 3, a + UInt32Bytes(2) + "bbb", a + "bbb"},
  };
  for (const TCase& c : cases) {
    TMemoTable m(true, MemoFileWith(c.lastBlock, c.blocks));
    EXPECT_EQ(m.data->ReadMemo(1), c.expected) << c.name;
  }
}

TEST(ChainedMemo, RewriteOfALoopingChainDoesNotOverwriteItself) {
  const std::string a = Repeat('a', 508), b = Repeat('b', 508);
  // The old chain runs 1, 2, 1 and so on, while the new text needs four blocks. Following the loop
  // for all four would put the third piece over the first; instead blocks 1 and 2 are used once
  // and 3 and 4 are added.
  TMemoTable m(true, MemoFileWith(2, a + UInt32Bytes(2) + b + UInt32Bytes(1)));
  std::string text;
  for (int i = 0; i < 1600; ++i) text += char('a' + i % 26);
  EXPECT_EQ(m.data->WriteMemo(1, text), 1u);
  EXPECT_EQ(m.LastBlock(), 4u);
  EXPECT_EQ(m.data->ReadMemo(1), text);
}

TEST(Memo, WithoutMemoFileBlockNumbersPassThrough) {
  for (bool binary : {false, true}) {
    TTestTable table(MemoField, {binary ? std::string(4, '\0') : std::string(10, ' ')}, binary);
    TDBF_Data data(table.Base(), "rw", 0, true, true);
    ASSERT_TRUE(data.IsOpen());
    // Without a .dbt the block number itself is given as the text, and a write returns the number
    // it was handed. Neither call creates the file, as the check after Close shows.
    EXPECT_EQ(data.ReadMemo(12), "12");
    EXPECT_EQ(data.WriteMemo(12, "text"), 12u);
    data.Close();
    EXPECT_FALSE(std::filesystem::exists(table.MemoPath()));
  }
}

}  // namespace

namespace {

TEST(MemoWriteFailure, MemoThatCannotBeWrittenLeavesTheFieldUnchanged) {
  for (bool binary : {false, true}) {
    const std::string blank = binary ? std::string(4, '\0') : std::string(10, ' ');
    TTestTable table(MemoField, {blank}, binary);
    table.SetMemo(FreshMemoFile());
    TFailingFileClass failing(PosixFileClass());
    // Set before the table is opened, so that its files come from the failing class; being
    // declared earlier, it also outlives data.
    TFileClassGuard guard(failing);
    failing.FailNth(TFileCall::Write, 1, ".dbt");
    TDBF_Data data(table.Base(), "rw", 0, true, true);
    ASSERT_TRUE(data.IsOpen());
    EXPECT_THROW(data.SetFieldByIndex(0, Variant("text")), EInOutError);
    // The first byte of the buffer is the deletion mark and the last lies behind the record, so
    // this compares the field alone.
    EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().end() - 1), blank);
    // The header write failing after the text: still nothing in the record.
    failing.Reset();
    failing.FailNth(TFileCall::Write, 2, ".dbt");
    EXPECT_THROW(data.SetFieldByIndex(0, Variant("text")), EInOutError);
    EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().end() - 1), blank);
  }
}

}  // namespace
