// The record cache: one read per block, no file access for cached records, blocks
// past the end filled with zero bytes, and writes that go through to the file.
#include <gtest/gtest.h>

#include <string>

#include "engine/DBF_File.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TableImage.h"

namespace {

const std::string kBase = "/mem/t";

// Right-aligns n in the field's width of four. It holds for at most four digits: with five, the
// unsigned 4 - text.size() would wrap to a huge length.
std::string RecordText(uint32_t n) {
  std::string text = std::to_string(n);
  return std::string(4 - text.size(), ' ') + text;
}

// Keeps a table of 25 records in memory and opens it with cache blocks of ten. A record is a mark
// byte and its own number in four places, so record 12 reads as "   12". The counting file class
// shows which reads reached the file.
class RecordCache : public ::testing::Test {
protected:
  void SetUp() override {
    image_.Field("N", 'N', 4);
    for (uint32_t n = 1; n <= 25; ++n) image_.Record(RecordText(n));
    image_.WriteTo(files_, kBase);
    table_.CacheBlock = 10;
    ASSERT_TRUE(table_.Open(kBase, "rw", 0, false, true));
    // The open reads the file too; from here on the counts belong to the test.
    counting_.Reset();
  }
  // Reads record n (counted from 1) through the cache.
  std::string Read(uint32_t n) {
    uint8_t buffer[6] = {};
    table_.SeekRecord(n);
    table_.ReadRecord(buffer, true);
    return std::string(reinterpret_cast<char*>(buffer), 5);
  }

  // The order counts: counting_ refers to files_, and table_, declared last, is destroyed first,
  // while the file classes and the guard still exist.
  TMemoryFileClass files_;
  TFailingFileClass counting_{files_};
  TFileClassGuard guard_{counting_};
  TTableImage image_;
  TDBF_Data table_;
};

TEST_F(RecordCache, LoadsOneBlockPerReadAndServesCachedRecordsWithoutTheFile) {
  EXPECT_EQ(table_.CacheFind(11), -1);
  // CacheFind counts from 0: record 12 is index 11, which loads indexes 10 to 19 into slot 0.
  // Record 20 is index 19 and still hits; record 25, index 24, needs the block 20 to 29, slot 1.
  EXPECT_EQ(Read(12), "   12");
  EXPECT_EQ(counting_.CallCount(TFileCall::Read), 1u);
  for (uint32_t index = 10; index < 20; ++index) EXPECT_EQ(table_.CacheFind(index), 0) << index;
  EXPECT_EQ(table_.CacheFind(9), -1);
  EXPECT_EQ(table_.CacheFind(20), -1);

  EXPECT_EQ(Read(15), "   15");
  EXPECT_EQ(Read(11), "   11");
  EXPECT_EQ(Read(20), "   20");
  EXPECT_EQ(counting_.CallCount(TFileCall::Read), 1u);

  EXPECT_EQ(Read(25), "   25");
  EXPECT_EQ(counting_.CallCount(TFileCall::Read), 2u);
  EXPECT_EQ(table_.CacheFind(29), 1);
  // Behind the last record: the end byte, unchanged, then zero bytes.
  uint8_t buffer[5];
  table_.CacheLoad(25, buffer, true);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), std::string("\x1A\0\0\0\0", 5));
  table_.CacheLoad(29, buffer, true);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), std::string(5, '\0'));
  EXPECT_EQ(counting_.CallCount(TFileCall::Read), 2u);
}

TEST_F(RecordCache, CachedRecordsAreNotRefreshedFromTheFile) {
  EXPECT_EQ(Read(3), "    3");
  std::string changed = files_.FileBytes(kBase + ".dbf");
  // Byte 0 of a record is its mark, so offset 4 is the last digit: the file now says 9 instead of
  // 3.
  changed[image_.RecordOffset(3) + 4] = '9';
  files_.SetFile(kBase + ".dbf", changed);  // the open object keeps its own bytes
  EXPECT_EQ(Read(3), "    3");
}

TEST_F(RecordCache, WriteUpdatesCachedEntryAndFile) {
  EXPECT_EQ(Read(3), "    3");
  const std::string record = "*  33";
  table_.SeekRecord(3);
  table_.WriteRecord(reinterpret_cast<const uint8_t*>(record.data()), true);
  EXPECT_EQ(table_.RecNo(), 3u);
  const uint32_t reads = counting_.CallCount(TFileCall::Read);
  EXPECT_EQ(Read(3), "*  33");
  EXPECT_EQ(counting_.CallCount(TFileCall::Read), reads);
  EXPECT_EQ(files_.FileBytes(kBase + ".dbf").substr(image_.RecordOffset(3), 5), "*  33");
}

TEST_F(RecordCache, WriteOfUncachedRecordLoadsItsBlockFirst) {
  const std::string record = " 777";
  table_.SeekRecord(17);
  // Loading just this record would not do: record 18 is read from the same block below without a
  // second file read.
  table_.WriteRecord(reinterpret_cast<const uint8_t*>(record.data()), false);
  EXPECT_EQ(table_.RecNo(), 18u);
  EXPECT_EQ(table_.CacheFind(16), 0);
  EXPECT_EQ(Read(17).substr(0, 4), " 777");
  EXPECT_EQ(Read(18), "   18");
  EXPECT_EQ(counting_.CallCount(TFileCall::Read), 1u);
}

TEST_F(RecordCache, AppendWritesRecordAndEndByteBehindTheLast) {
  table_.Append(false);
  ASSERT_EQ(table_.RecNo(), 26u);
  const std::string record = "   26";
  table_.WriteRecord(reinterpret_cast<const uint8_t*>(record.data()), true);
  EXPECT_EQ(table_.RecordCount(), 26u);
  table_.Close();
  const std::string bytes = files_.FileBytes(kBase + ".dbf");
  EXPECT_EQ(bytes.substr(image_.RecordOffset(25)), std::string("   25   26\x1A"));
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 26);
}

TEST_F(RecordCache, ChangedBlockSizeStartsTheCacheAfresh) {
  EXPECT_EQ(Read(12), "   12");
  table_.CacheBlock = 4;
  EXPECT_EQ(Read(12), "   12");
  // Index 11 now lies in the block 8 to 11. Slot 0 shows that the old blocks are gone, as does the
  // miss for index 12, which the block of ten had held.
  EXPECT_EQ(table_.CacheFind(8), 0);
  EXPECT_EQ(table_.CacheFind(12), -1);
}

}  // namespace
