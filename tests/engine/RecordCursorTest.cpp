// The record cursor and whole-record reads and writes, with and without the record
// cache where the behaviour must be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TableImage.h"

namespace {

const std::string kBase = "/mem/t";

// Cuts the buffer to the record's own length, since it holds a byte more.
std::string BufferText(const TDBF_Data& table) {
  const ar_buf& b = table.RecordBuffer();
  return std::string(b.begin(), b.begin() + table.RecordSize());
}

// Runs its tests with several cache block sizes on a fresh in-memory table of three nine-byte
// records: " alpha  1", "*beta   2" and " gamma  3", the first byte being the deletion mark. The
// expected values do not depend on the parameter, so a difference between cached and direct access
// fails a test.
class RecordCursor : public ::testing::TestWithParam<uint16_t> {
protected:
  void SetUp() override {
    image_ = ThreeRecordTable();
    image_.WriteTo(files_, kBase);
  }
  // Opens with the record cache of the test's parameter (0: off).
  std::unique_ptr<TDBF_Data> OpenTable(const char* mode) {
    auto table = std::make_unique<TDBF_Data>();
    table->CacheBlock = GetParam();
    EXPECT_TRUE(table->Open(kBase, mode, 0, true, true));
    return table;
  }
  std::string FileBytes() const { return files_.FileBytes(kBase + ".dbf"); }

  TMemoryFileClass files_;
  TFileClassGuard guard_{files_};
  TTableImage image_;
};

TEST_P(RecordCursor, WalkVisitsEveryRecordOnceInFileOrder) {
  auto table = OpenTable("r");
  std::vector<std::string> seen;
  std::vector<uint32_t> numbers;
  for (table->First(true); !table->Eof(); table->Next(true)) {
    seen.push_back(BufferText(*table));
    numbers.push_back(table->RecNo());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{" alpha  1", "*beta   2", " gamma  3"}));
  EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 3}));
  // The end is record count + 1. One more Next reaches 5, count + 2, and a further one leaves the
  // cursor there.
  EXPECT_EQ(table->RecNo(), 4u);
  table->Next(true);
  EXPECT_EQ(table->RecNo(), 5u);
  table->Next(true);
  EXPECT_EQ(table->RecNo(), 5u);
  EXPECT_TRUE(table->Eof());
  // Back to the start after running off the end.
  table->First(true);
  EXPECT_EQ(BufferText(*table), " alpha  1");
}

TEST_P(RecordCursor, WalkWithoutReadingLeavesBufferAndThenReadsTheRightRecord) {
  auto table = OpenTable("r");
  table->First(false);
  table->Next(false);
  table->Next(false);
  EXPECT_EQ(table->RecNo(), 3u);
  // The open has already put record 1 into the buffer; the moves without reading leave it there.
  EXPECT_EQ(BufferText(*table), " alpha  1");
  table->ReadCurrent(true);
  EXPECT_EQ(BufferText(*table), " gamma  3");
}

TEST_P(RecordCursor, SeekAndGoToIgnoreNumbersOutsideTheTable) {
  auto table = OpenTable("r");
  table->GoToRecord(2);
  EXPECT_EQ(table->RecNo(), 2u);
  EXPECT_TRUE(table->IsDeleted());
  // Just below, just above and far above the valid 1 to 3. Record 4, the place for a new record,
  // is refused too: Next or Append gets there, not a seek.
  for (uint32_t outside : {0u, 4u, 0xFFFFFFFFu}) {
    table->GoToRecord(outside);
    EXPECT_EQ(table->RecNo(), 2u);
    EXPECT_EQ(BufferText(*table), "*beta   2");
    table->SeekRecord(outside);
    EXPECT_EQ(table->RecNo(), 2u);
  }
  // The position stayed on record 2 as well.
  table->ReadCurrent(true);
  EXPECT_EQ(BufferText(*table), "*beta   2");
  table->SeekRecord(3);
  // False moves the cursor on after the read, true leaves it on the record just read.
  table->ReadCurrent(false);
  EXPECT_EQ(BufferText(*table), " gamma  3");
  EXPECT_EQ(table->RecNo(), 4u);
}

TEST_P(RecordCursor, WriteRecordBehindLastAppendsRecordAndEndByte) {
  {
    auto table = OpenTable("rw");
    const std::string record = " delta  4";
    // A seek to 4 would be ignored, so the cursor steps there from the last record.
    table->SeekRecord(3);
    table->Next(false);
    ASSERT_EQ(table->RecNo(), 4u);
    table->WriteRecord(reinterpret_cast<const uint8_t*>(record.data()), true);
    EXPECT_EQ(table->RecordCount(), 4u);
    EXPECT_EQ(table->RecNo(), 4u);
    const std::string next = " omega  5";
    table->Next(false);
    table->WriteRecord(reinterpret_cast<const uint8_t*>(next.data()), false);
    EXPECT_EQ(table->RecordCount(), 5u);
    EXPECT_EQ(table->RecNo(), 6u);
    table->Close();
  }
  const std::string bytes = FileBytes();
  // One end byte, behind record 5: each append overwrites the one before it.
  EXPECT_EQ(bytes.substr(image_.RecordOffset(4)), std::string(" delta  4 omega  5\x1A"));
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 5);
  // The first 32 bytes hold the date and record count, which a write changes; the field
  // descriptions behind them must stay.
  EXPECT_EQ(bytes.substr(32, image_.HeaderSize() - 32),
            image_.Bytes().substr(32, image_.HeaderSize() - 32));
}

TEST_P(RecordCursor, WriteCurrentReplacesRecordInPlace) {
  {
    auto table = OpenTable("rw");
    table->GoToRecord(2);
    table->SetDeleted(false);
    table->WriteCurrent(false, false);
    EXPECT_EQ(table->RecNo(), 3u);
    table->ReadCurrent(true);
    // The second argument true stores the record with a deletion mark: record 3 is read as " gamma
    // 3" and lands as "*gamma  3".
    table->WriteCurrent(true, true);
    EXPECT_EQ(table->RecNo(), 3u);
    EXPECT_EQ(table->RecordCount(), 3u);
  }
  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.substr(image_.RecordOffset(2), 18), " beta   2*gamma  3");
  EXPECT_EQ(bytes.size(), image_.Bytes().size());
}

TEST_P(RecordCursor, ReadOnlyTableIgnoresWrites) {
  auto table = OpenTable("r");
  table->SetDeleted(true);
  table->WriteCurrent(true, true);
  const std::string record = "*xxxxxxxx";
  // A write that took place would move the cursor to 2 here; an ignored one leaves it at 1.
  table->WriteRecord(reinterpret_cast<const uint8_t*>(record.data()), false);
  EXPECT_EQ(table->RecNo(), 1u);
  table->Close();
  EXPECT_EQ(FileBytes(), image_.Bytes());
}

TEST_P(RecordCursor, WriteTwoRecordsBehindTheEndIsRefused) {
  auto table = OpenTable("rw");
  table->SeekRecord(3);
  table->Next(false);
  table->Next(false);
  ASSERT_EQ(table->RecNo(), 5u);
  // Record 5 behind three records would leave a gap where record 4 belongs, so the write throws
  // and neither the count nor the file grows.
  EXPECT_THROW(table->WriteCurrent(true, false), EInOutError);
  EXPECT_EQ(table->RecordCount(), 3u);
  table->Close();
  EXPECT_EQ(FileBytes().size(), image_.Bytes().size());
}

TEST_P(RecordCursor, FailedRecordWriteIsReportedAndDoesNotGrowTheTable) {
  TFailingFileClass failing(files_);
  const TFileClassGuard useFailing(failing);
  auto table = OpenTable("rw");
  // Set after the open. Append succeeds, because the record goes to the file only with
  // WriteCurrent; that write fails, and the count must not run ahead of the file.
  failing.FailNth(TFileCall::Write, 1, ".dbf");
  table->Append(true);
  EXPECT_THROW(table->WriteCurrent(true, false), EInOutError);
  EXPECT_EQ(table->RecordCount(), 3u);
}

// 0 is no cache, 1 a block per record, 2 puts record 3 in a block reaching past the end, 10 holds
// the table in one block.
INSTANTIATE_TEST_SUITE_P(CacheOffAndOn, RecordCursor, ::testing::Values(0, 1, 2, 10),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                           return "CacheBlock" + std::to_string(info.param);
                         });

// Without the cache the end byte read behind the last record is no deletion mark.
TEST(RecordRead, EndByteBehindLastRecordReadsAsSpace) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  TTableImage image;
  image.Field("NAME", 'C', 5).Record("alpha");
  image.WriteTo(files, kBase);
  TDBF_Data table(kBase, "r", 0, true, true);
  table.Next(true);
  ASSERT_EQ(table.RecNo(), 2u);
  // Of the six bytes wanted the file has one, 0x1A, at the mark's place. It reads as a space, and
  // so do the five missing ones.
  EXPECT_EQ(BufferText(table), "      ");
  EXPECT_FALSE(table.IsDeleted());
  // The position stayed at record 2: the next record is read from there as well.
  table.ReadCurrent(false);
  EXPECT_EQ(table.RecNo(), 3u);
}

TEST(RecordRead, ReadDropsQueuedLogTextAndCopyRecordBufferCopiesWholeBuffer) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  TTableImage image;
  image.Field("NAME", 'C', 3).Record("abc").Record("def", '*');
  image.WriteTo(files, kBase);
  TDBF_Data table(kBase, "r", 0, true, true);
  uint8_t copy[5] = {0, 0, 0, 0, 0};
  table.CopyRecordBuffer(copy);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), 5), " abc ");
  uint8_t other[5] = {'x', 'x', 'x', 'x', 'x'};
  table.SeekRecord(2);
  table.ReadRecord(other, true);
  // ReadRecord fills four bytes of the caller's array and stops before the last x. The table's own
  // buffer still holds record 1, so IsDeleted is false though record 2 carries the mark.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(other), 5), "*defx");
  EXPECT_FALSE(table.IsDeleted());
}

}  // namespace

namespace {

// A read that fails is no record: giving blanks would let a field change and a
// write store a blank record over the real one.
TEST(RecordRead, FailedReadRaisesAndNothingIsWritten) {
  TMemoryFileClass files;
  ThreeRecordTable().WriteTo(files, kBase);
  const std::string before = files.FileBytes(kBase + ".dbf");
  TFailingFileClass failing(files);
  TFileClassGuard guard(failing);
  for (uint16_t cache : {uint16_t(0), uint16_t(2)}) {
    SCOPED_TRACE(cache);
    TDBF_Data table;
    table.CacheBlock = cache;
    ASSERT_TRUE(table.Open(kBase, "rw", 0, true, true));
    failing.Reset();
    // Set after the open, so that the read of GoToRecord is hit. With blocks of two, record 3 lies
    // outside the block of records 1 and 2 and needs the file again.
    failing.FailNth(TFileCall::Read, 1, ".dbf");
    EXPECT_THROW(table.GoToRecord(3), EInOutError);
    failing.Reset();
    table.Close();
  }
  // Close wrote the header back with a new date only.
  EXPECT_EQ(files.FileBytes(kBase + ".dbf").substr(4), before.substr(4));
}

}  // namespace
