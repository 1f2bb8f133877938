// The memo file: plain and chained block layouts, LastBlock, damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/DBF_File.h"
#include "tests/engine/CodecTables.h"
#include "tests/engine/SweepTables.h"
#include "tests/support/ChildProcess.h"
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

// A rewrite never goes over the old text: it stays whole until the record refers to
// the new first block, which is always behind every block in use.
TEST(PlainMemo, RewritesGoToFreshBlocksAndLeaveTheOldTextWhole) {
  TMemoTable m(false);
  ASSERT_TRUE(m.data->IsOpen());

  EXPECT_EQ(m.data->WriteMemo(0, "abc"), 1u);
  EXPECT_EQ(m.table.MemoBytes().size(), 516u);
  EXPECT_EQ(m.Block(1, 4), "abc\x1A");
  EXPECT_EQ(m.LastBlock(), 1u);
  EXPECT_EQ(m.data->ReadMemo(1), "abc");

  EXPECT_EQ(m.data->WriteMemo(0, Repeat('x', 600)), 2u);
  EXPECT_EQ(m.table.MemoBytes().substr(1024), Repeat('x', 600) + "\x1A");
  EXPECT_EQ(m.LastBlock(), 3u);

  // A shorter text would fit into the old blocks at 2; it goes behind them.
  EXPECT_EQ(m.data->WriteMemo(2, Repeat('y', 100)), 4u);
  EXPECT_EQ(m.LastBlock(), 4u);
  EXPECT_EQ(m.data->ReadMemo(2), Repeat('x', 600));
  EXPECT_EQ(m.data->ReadMemo(4), Repeat('y', 100));

  EXPECT_EQ(m.data->WriteMemo(1, Repeat('z', 600)), 5u);
  EXPECT_EQ(m.LastBlock(), 6u);
  EXPECT_EQ(m.data->ReadMemo(1), "abc");
  EXPECT_EQ(m.data->ReadMemo(5), Repeat('z', 600));

  EXPECT_EQ(m.data->ReadMemo(7), "");
}

TEST(PlainMemo, TextOfExactly512BytesWithItsEndByteTakesTwoBlocks) {
  TMemoTable m(false);
  ASSERT_EQ(m.data->WriteMemo(0, Repeat('q', 511)), 1u);
  EXPECT_EQ(m.LastBlock(), 1u) << "511 bytes and the 0x1A fill one block";
  EXPECT_EQ(m.data->WriteMemo(0, Repeat('r', 512)), 2u);
  EXPECT_EQ(m.LastBlock(), 3u);
  EXPECT_EQ(m.data->WriteMemo(0, "n"), 4u);
  EXPECT_EQ(m.data->ReadMemo(1), Repeat('q', 511));
  EXPECT_EQ(m.data->ReadMemo(2), Repeat('r', 512));
}

// Blocks that the file holds behind LastBlock (a header that lags, as an interrupted
// write leaves it) may belong to a text: a new memo starts behind the file's end.
TEST(PlainMemo, NewMemoStartsBehindTheFileEvenWhenLastBlockLags) {
  TMemoTable m(false, MemoFileWith(1, Repeat('a', 511) + "\x1A" + "kept\x1A"));
  EXPECT_EQ(m.data->WriteMemo(0, "new"), 3u);
  EXPECT_EQ(m.LastBlock(), 3u);
  EXPECT_EQ(m.Block(2, 5), "kept\x1A");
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

TEST(ChainedMemo, RewritesWriteAFreshChainBehindTheOld) {
  TMemoTable m(true);
  std::string text1000;
  for (int i = 0; i < 1000; ++i) text1000 += char('A' + i % 26);

  EXPECT_EQ(m.data->WriteMemo(0, text1000), 1u);
  EXPECT_EQ(m.Block(1), text1000.substr(0, 508) + UInt32Bytes(2));
  EXPECT_EQ(m.Block(2), text1000.substr(508) + "\x1A" + std::string(15, '\0') + UInt32Bytes(0));
  EXPECT_EQ(m.LastBlock(), 2u);
  EXPECT_EQ(m.data->ReadMemo(1), text1000);

  EXPECT_EQ(m.data->WriteMemo(1, Repeat('s', 300)), 3u);
  EXPECT_EQ(m.Block(3), Repeat('s', 300) + "\x1A" + std::string(207, '\0') + UInt32Bytes(0));
  EXPECT_EQ(m.LastBlock(), 3u);
  EXPECT_EQ(m.data->ReadMemo(1), text1000);

  std::string text1600;
  for (int i = 0; i < 1600; ++i) text1600 += char('0' + i % 10);
  EXPECT_EQ(m.data->WriteMemo(3, text1600), 4u);
  EXPECT_EQ(m.LastBlock(), 7u);
  EXPECT_EQ(m.Block(4).substr(508), UInt32Bytes(5));
  EXPECT_EQ(m.Block(5).substr(508), UInt32Bytes(6));
  EXPECT_EQ(m.Block(6).substr(508), UInt32Bytes(7));
  EXPECT_EQ(m.Block(7).substr(508), UInt32Bytes(0));
  EXPECT_EQ(m.data->ReadMemo(4), text1600);
  EXPECT_EQ(m.data->ReadMemo(3), Repeat('s', 300));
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

TEST(ChainedMemo, RewriteOfALoopingChainLeavesItAsItIs) {
  const std::string a = Repeat('a', 508), b = Repeat('b', 508);
  TMemoTable m(true, MemoFileWith(2, a + UInt32Bytes(2) + b + UInt32Bytes(1)));
  std::string text;
  for (int i = 0; i < 1600; ++i) text += char('a' + i % 26);
  EXPECT_EQ(m.data->WriteMemo(1, text), 3u);
  EXPECT_EQ(m.LastBlock(), 6u);
  EXPECT_EQ(m.data->ReadMemo(3), text);
  EXPECT_EQ(m.data->ReadMemo(1), a + b);
}

// A memo table whose memo file is missing: reads say so (in the file's code page,
// as memo texts are), writes are refused, and no memo file is made.
TEST(Memo, WithoutMemoFileReadsSayTheTextIsMissingAndWritesAreRefused) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TTestTable table(MemoField, {binary ? std::string("\x0C\0\0\0", 4) : std::string("        12")}, binary);
    TDBF_Data data(table.Base(), "rw", 0, true, true);
    ASSERT_TRUE(data.IsOpen());
    EXPECT_FALSE(data.MemoProblem().empty());
    EXPECT_EQ(data.ReadMemo(12), Win1251ToDos866(MissingMemoCellText()));
    EXPECT_THROW(data.WriteMemo(12, "text"), ETableRefusedError);
    Variant v;
    data.GetFieldByIndex(0, v);
    EXPECT_EQ(v, Variant(MissingMemoCellText()));
    EXPECT_THROW(data.SetFieldByIndex(0, Variant("text")), ETableRefusedError);
    data.Close();
    EXPECT_FALSE(std::filesystem::exists(table.MemoPath()));
  }
}

// A table without memo fields needs no memo file, and one whose memo file is there
// has no memo problem; an object that was never opened reads block numbers.
TEST(Memo, MemoProblemOnlyWhereAMemoFieldHasNoMemoFile) {
  TTestTable plain({{"NAME", 'C', 4}}, {"abcd"}, false);
  TDBF_Data data(plain.Base(), "r", 0, true, true);
  EXPECT_TRUE(data.MemoProblem().empty());
  TTestTable memo(MemoField, {"          "}, false);
  memo.SetMemo(std::string(512, '\0'));
  TDBF_Data withMemo(memo.Base(), "r", 0, true, true);
  ASSERT_TRUE(withMemo.IsOpen());
  EXPECT_TRUE(withMemo.MemoProblem().empty());
  TDBF_Data closed;
  EXPECT_EQ(closed.ReadMemo(12), "12");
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

namespace {

// A table whose one record refers to a memo at block 1; base path and the text.
struct TEditedMemo {
  TEditedMemo(bool binary, const std::string& old) : binary(binary), old(old) {
    const std::string field = binary ? UInt32Bytes(1) : "         1";
    table = std::make_unique<TTestTable>(MemoField, std::vector<std::string>{field}, binary);
    table->SetMemo(FreshMemoFile());
    TDBF_Data data(table->Base(), "rw", 0, true, true);
    EXPECT_EQ(data.WriteMemo(0, old), 1u);
  }
  // The memo text that record 1 refers to, read through a fresh table object.
  std::string StoredText() const {
    TDBF_Data data(table->Base(), "r", 0, true, true);
    Variant value;
    data.GetFieldByIndex(0, value);
    return VariantToText(value);
  }
  // Edits the memo and stores the record; true when both calls returned.
  bool Edit(const std::string& text) const {
    TDBF_Data data(table->Base(), "rw", 0, true, true);
    try {
      data.SetFieldByIndex(0, Variant(text));
      data.WriteCurrent(true, false);
      data.Close();
    } catch (const EInOutError&) {
      return false;
    }
    return true;
  }
  bool binary;
  std::string old;
  std::unique_ptr<TTestTable> table;
};

// Every memo file call of an edit fails in turn (a full disk, an I/O error): the
// record then refers to the whole old text, never to a text cut short; without a
// failure, to the whole new one. In place, the 5,000-character chained text was
// destroyed by the first block of the new one before the growth failed.
TEST(MemoWriteFailure, EditThatFailsAnywhereKeepsTheOldTextWhole) {
  for (bool binary : {false, true}) {
    for (TFileCall call : {TFileCall::Write, TFileCall::Flush, TFileCall::Seek, TFileCall::Read}) {
      TFailingFileClass failing(PosixFileClass());
      TFileClassGuard guard(failing);
      const TEditedMemo probe(binary, Letters(5000, 'a'));
      failing.Reset();
      ASSERT_TRUE(probe.Edit(Letters(6000, 'A')));
      const uint32_t calls = failing.CallCount(call);
      for (uint32_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE(testing::Message() << (binary ? "chained" : "plain") << " call kind "
                                        << int(call) << " number " << n);
        const TEditedMemo m(binary, Letters(5000, 'a'));
        failing.Reset();
        failing.FailNth(call, n, ".dbt");
        const bool stored = m.Edit(Letters(6000, 'A'));
        failing.Reset();
        // Compared as a flag: a failure would print 6,000 characters.
        EXPECT_TRUE(m.StoredText() == (stored ? Letters(6000, 'A') : m.old)) << "stored " << stored;
      }
    }
  }
}

// One failed read of LastBlock during a series of edits overwrote the texts of
// other records: a LastBlock that cannot be read must not be guessed as 0.
TEST(MemoWriteFailure, UnreadableMemoHeaderRaisesAndWritesNothing) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "chained" : "plain");
    const TEditedMemo m(binary, "text of another record");
    const std::string before = m.table->MemoBytes();
    TFailingFileClass failing(PosixFileClass());
    TFileClassGuard guard(failing);
    TDBF_Data data(m.table->Base(), "rw", 0, true, true);
    ASSERT_TRUE(data.IsOpen());
    failing.FailNth(TFileCall::Read, 1, ".dbt");
    EXPECT_THROW(data.WriteMemo(0, "new text"), EInOutError);
    data.Close();
    EXPECT_EQ(m.table->MemoBytes(), before);
  }
}

// A read that fails inside a memo must not give the part read as the text: the
// memo pack and an editor store what they read.
TEST(MemoReadFailure, FailedBlockReadRaisesInsteadOfACutText) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "chained" : "plain");
    const TEditedMemo m(binary, Letters(1500, 'a'));
    TFailingFileClass failing(PosixFileClass());
    TFileClassGuard guard(failing);
    TDBF_Data data(m.table->Base(), "r", 0, true, true);
    ASSERT_TRUE(data.IsOpen());
    failing.Reset();
    ASSERT_EQ(data.ReadMemo(1), m.old);
    const uint32_t reads = failing.CallCount(TFileCall::Read);
    for (uint32_t n = 1; n <= reads; ++n) {
      failing.Reset();
      failing.FailNth(TFileCall::Read, n, ".dbt");
      EXPECT_THROW(data.ReadMemo(1), EInOutError) << "read " << n;
    }
  }
}

// A memo file that is there but cannot be written (held by another program,
// read-only for the user) must not drop the text while the edit reports success.
// Only a table without any memo file keeps the block number silently.
TEST(MemoWriteFailure, MemoFileThatIsThereButNotWritableRaises) {
  const TEditedMemo m(false, "old");
  {
    TFile holder;
    ASSERT_TRUE(holder.Open(m.table->MemoPath(), OpenRead));
    TDBF_Data data(m.table->Base(), "rw", 0, true, true);
    ASSERT_TRUE(data.IsOpen());
    EXPECT_THROW(data.SetFieldByIndex(0, Variant("new")), EInOutError);
    EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().end() - 1), "         1");
  }
  OpenForEverybody(m.table->MemoPath().substr(0, m.table->MemoPath().rfind('/')));
  std::filesystem::permissions(m.table->MemoPath(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
  const int result = RunAsOrdinaryUser([&] {
    TDBF_Data data(m.table->Base(), "rw", 0, true, true);
    if (!data.IsOpen()) return 1;
    try {
      data.SetFieldByIndex(0, Variant("new"));
    } catch (const EInOutError&) {
      return 0;
    }
    return 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m.StoredText(), "old");
}

}  // namespace

namespace {

// The record that a caller stores next must not refer to a text that is not yet on
// disk: every memo write flushes, unless its writer flushes the file itself.
TEST(MemoWrite, EveryWriteIsFlushedBeforeItReturnsUnlessTurnedOff) {
  const TEditedMemo m(false, "old");
  TFailingFileClass counting(PosixFileClass());
  TFileClassGuard guard(counting);
  TDBF_Data data(m.table->Base(), "rw", 0, true, true);
  ASSERT_TRUE(data.IsOpen());
  counting.Reset();
  data.WriteMemo(0, "one");
  data.WriteMemo(0, "two");
  EXPECT_EQ(counting.CallCount(TFileCall::Flush), 2u);
  data.FlushMemoWrites = false;
  data.WriteMemo(0, "three");
  EXPECT_EQ(counting.CallCount(TFileCall::Flush), 2u);
}

}  // namespace
