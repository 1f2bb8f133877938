// Reading a table's records whole (ReadRecordRun): the bytes, cursor and errors of a
// block-by-block read with ReadRecordBlock, also where several threads share the
// read and where the file changes or fails under it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// Large enough (40 MB) to be read by several threads at once.
constexpr uint32_t Records = 40000;
constexpr uint32_t EveryNthEndMark = 97;

// Records that tell each other apart, with deletion marks of both kinds (0x1A reads
// as a space) spread over the table and at its ends.
TTableImage BigTable() {
  TTableImage image;
  image.Fields({{"A", 'C', 250}, {"B", 'C', 250}, {"C", 'C', 250}, {"D", 'C', 250}});
  for (uint32_t i = 1; i <= Records; ++i) {
    const std::string number = std::to_string(i);
    const char mark = i == 1 || i == Records || i % EveryNthEndMark == 0 ? char(EndOfData)
                      : i % 5 == 0                                       ? '*'
                                                                         : ' ';
    image.Record(number + std::string(250 - number.size(), '.') + std::string(500, char('a' + i % 26)) + number,
                 mark);
  }
  return image;
}

// What a read of the records from the cursor on gave: the bytes of the records
// reported read, the cursor and the next record by the file's position; or the
// error (where it stopped may differ: the file layer's read buffer can serve the
// first records of a block-by-block read from before a change).
struct TRunResult {
  std::string Bytes;
  uint32_t Cursor = 0;
  std::string NextRecord;
  std::optional<std::string> Error;

  bool operator==(const TRunResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TRunResult& r) {
  return out << r.Bytes.size() << " bytes, cursor " << r.Cursor << ", error "
             << r.Error.value_or("none");
}

enum class TReadWay { Blocks, Run };

// Opens the table, puts the cursor on record start, lets change act on the files,
// then reads count records the way given.
TRunResult ReadRecords(const std::string& base, TReadWay way, uint32_t start, uint32_t count,
                       const std::function<void()>& change = {}) {
  TDBF_Data table;
  EXPECT_TRUE(table.Open(base, "r", 0, true, true));
  const uint16_t size = table.RecordSize();
  TRunResult result;
  std::vector<uint8_t> bytes(std::size_t(count) * size);
  table.GoToRecord(start);
  if (change) change();
  uint32_t got = 0;
  try {
    if (way == TReadWay::Run) {
      got = table.ReadRecordRun(bytes.data(), count);
    } else {
      while (got < count) {
        const uint32_t n = table.ReadRecordBlock(bytes.data() + std::size_t(got) * size,
                                                 std::min<uint32_t>(count - got, 500));
        if (n == 0) break;
        got += n;
      }
    }
  } catch (const EInOutError& e) {
    result.Error = e.Operation();
  }
  if (result.Error) return result;
  result.Cursor = table.RecNo();
  result.Bytes.assign(bytes.begin(), bytes.begin() + std::size_t(got) * size);
  std::vector<uint8_t> next(size);
  if (table.ReadRecordBlock(next.data(), 1) == 1) result.NextRecord.assign(next.begin(), next.end());
  return result;
}

class RecordRun : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TTempDir("dbf-run");
    image_ = new TTableImage(BigTable());
    image_->WriteTo(Base());
  }
  static void TearDownTestSuite() {
    delete image_;
    delete folder_;
  }
  static std::string Base() { return folder_->Path("big"); }
  static std::string DataFile() { return Base() + ".dbf"; }
  // The table as written, for the tests that change it.
  void TearDown() override { image_->WriteTo(Base()); }

  static TTempDir* folder_;
  static TTableImage* image_;
};

TTempDir* RecordRun::folder_ = nullptr;
TTableImage* RecordRun::image_ = nullptr;

TEST_F(RecordRun, GivesTheBytesAndCursorOfABlockByBlockRead) {
  struct TCase {
    uint32_t start, count;
  } cases[] = {{1, Records}, {1, Records + 10}, {2, Records - 5}, {Records, 5}, {Records / 2, Records}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " +" + std::to_string(c.count));
    const TRunResult blocks = ReadRecords(Base(), TReadWay::Blocks, c.start, c.count);
    EXPECT_FALSE(blocks.Error);
    EXPECT_EQ(ReadRecords(Base(), TReadWay::Run, c.start, c.count), blocks);
  }
  // The deletion bytes 0x1A read as spaces, the other marks as they are.
  const TRunResult all = ReadRecords(Base(), TReadWay::Run, 1, Records);
  const uint16_t size = image_->RecordSize();
  ASSERT_EQ(all.Bytes.size(), std::size_t(Records) * size);
  for (uint32_t i : {1u, EveryNthEndMark, 5u, Records})
    EXPECT_EQ(all.Bytes[std::size_t(i - 1) * size], i == 5 ? '*' : ' ') << i;
}

TEST_F(RecordRun, ReadOfTheFileClassWithoutConcurrentReadsIsTheSame) {
  TMemoryFileClass files;
  TFileClassGuard guard(files);
  image_->WriteTo(files, "/mem/big");
  EXPECT_EQ(ReadRecords("/mem/big", TReadWay::Run, 3, Records),
            ReadRecords("/mem/big", TReadWay::Blocks, 3, Records));
}

TEST_F(RecordRun, FileShortenedAfterTheOpenEndsTheReadAsABlockByBlockRead) {
  const uint16_t size = image_->RecordSize();
  const std::size_t dataEnd = image_->RecordOffset(Records) + size;
  struct TCase {
    const char* name;
    std::size_t length;
    bool raises;
  } cases[] = {
      {"inside the last record: its rest reads as spaces", dataEnd - 4, false},
      {"the end byte gone", dataEnd, false},
      {"in the first quarter", image_->RecordOffset(Records / 4) + 17, true},
      {"in the last quarter", image_->RecordOffset(Records - Records / 4), true},
      {"behind the header", image_->HeaderSize(), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cut = [&] { std::filesystem::resize_file(DataFile(), c.length); };
    const TRunResult blocks = ReadRecords(Base(), TReadWay::Blocks, 1, Records, cut);
    image_->WriteTo(Base());
    EXPECT_EQ(blocks.Error.has_value(), c.raises);
    EXPECT_EQ(ReadRecords(Base(), TReadWay::Run, 1, Records, cut), blocks);
    image_->WriteTo(Base());
  }
}

TEST_F(RecordRun, FailedReadRaisesAtTheRecordItsBlockStartsWith) {
  for (uint32_t record : {1u, Records / 3, Records - 1}) {
    SCOPED_TRACE(record);
    TFailingFileClass failing(PosixFileClass());
    failing.FailReadsAtFrom(static_cast<int64_t>(image_->RecordOffset(record)) + 3, ".dbf");
    TFileClassGuard guard(failing);
    const TRunResult run = ReadRecords(Base(), TReadWay::Run, 1, Records);
    ASSERT_TRUE(run.Error);
    const uint32_t at = std::stoul(run.Error->substr(run.Error->rfind(' ') + 1));
    // The error names the first record of the read that failed: at or before the
    // record, and within one read's reach (half a MiB) of it.
    EXPECT_EQ(run.Error->substr(0, 12), "read record ");
    EXPECT_LE(at, record);
    EXPECT_LT(record - at, (512u << 10) / image_->RecordSize() + 1);
  }
}

}  // namespace
