// A memo file read whole at open: the same bytes as the file, kept readable after
// Close as a snapshot with the lock released (also by reads at a position), writes
// refused; other files untouched.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/MemoReadAhead.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

std::string Numbered(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
  return bytes;
}

std::string ReadAt(TFileHandle& file, int64_t position, int32_t count) {
  std::string bytes(size_t(count), '\0');
  if (file.Seek64(position, SeekFromStart) != position) return "seek failed";
  const int32_t got = file.Read(bytes.data(), count);
  bytes.resize(size_t(std::max(got, 0)));
  return bytes;
}

// The bytes a read at the position gives, without a seek.
std::string ReadAtPosition(TFileHandle& file, int64_t position, int32_t count) {
  std::string bytes(size_t(count), '\0');
  const int32_t got = file.ReadAt(bytes.data(), count, position);
  if (got < 0) return "read failed";
  bytes.resize(size_t(got));
  return bytes;
}

TEST(MemoReadAhead, ReadsTheMemoFileAsItWasAtOpenAlsoAfterClose) {
  TTempDir dir;
  const std::string path = dir.Path("NOTES.DBT");
  const std::string bytes = Numbered(70000);  // more than one buffer of the file layer
  WriteFileBytes(path, bytes);
  TMemoReadAhead file(TFileHandle::NewFile());
  ASSERT_TRUE(file.Open(path, OpenRead));
  EXPECT_EQ(file.Size(), 70000);
  EXPECT_EQ(ReadAt(file, 69990, 100), bytes.substr(69990));
  EXPECT_EQ(ReadAt(file, 512, 1024), bytes.substr(512, 1024));
  EXPECT_EQ(ReadAt(file, 80000, 10), "");
  EXPECT_EQ(file.Seek64(-1, SeekFromStart), -1);
  EXPECT_EQ(file.Seek64(-10, SeekFromEnd), 69990);
  EXPECT_EQ(file.Write("x", 1), -1);
  EXPECT_FALSE(file.Flush());

  file.Close();
  // The lock is gone: the file opens for writing and changes, the snapshot does not.
  auto other = TFileHandle::NewFile();
  ASSERT_TRUE(other->Open(path, OpenReadWrite));
  ASSERT_EQ(other->Write("changed", 7), 7);
  other->Close();
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(ReadAt(file, 0, 16), bytes.substr(0, 16));
  EXPECT_TRUE(file.ReadsConcurrently());
  EXPECT_EQ(ReadAtPosition(file, 0, 16), bytes.substr(0, 16));
  EXPECT_EQ(ReadAtPosition(file, 69990, 100), bytes.substr(69990));
  EXPECT_EQ(ReadAtPosition(file, 80000, 10), "");
  EXPECT_EQ(ReadAtPosition(file, -1, 10), "read failed");
  // Opened again, it reads the file as it is now.
  ASSERT_TRUE(file.Open(path, OpenRead));
  EXPECT_EQ(ReadAt(file, 0, 7), "changed");
}

TEST(MemoReadAhead, LargeMemoFileIsReadWholeByThreadsOrNotAtAllWhenAReadFails) {
  TTempDir dir;
  const std::string path = dir.Path("big.dbt");
  constexpr size_t Size = size_t(40) << 20;  // enough to be read by several threads
  const std::string bytes = Numbered(Size);
  WriteFileBytes(path, bytes);
  {
    TMemoReadAhead file(TFileHandle::NewFile());
    ASSERT_TRUE(file.Open(path, OpenRead));
    EXPECT_EQ(file.Size(), int64_t(Size));
    std::string all(Size, '\0');
    ASSERT_EQ(file.ReadAt(all.data(), int32_t(Size), 0), int32_t(Size));
    EXPECT_TRUE(all == bytes);
  }
  // A failed read anywhere leaves the snapshot empty, as the one request a file
  // of that size is read with leaves it: its memos read as empty texts.
  for (const int64_t failingFrom : {int64_t(0), int64_t(Size / 2), int64_t(Size) - 5}) {
    TFailingFileClass failing(PosixFileClass());
    failing.FailReadsAtFrom(failingFrom, ".dbt");
    TMemoReadAhead file(failing.NewFile());
    ASSERT_TRUE(file.Open(path, OpenRead));
    EXPECT_EQ(file.Size(), 0) << failingFrom;
  }
}

TEST(MemoReadAhead, LeavesOtherFilesAndModesToTheInnerObject) {
  TTempDir dir;
  for (const auto& [name, mode] : {std::pair{std::string("table.dbf"), int(OpenRead)},
                                  std::pair{std::string("table.dbt"), int(OpenReadWrite)}}) {
    const std::string path = dir.Path(name);
    WriteFileBytes(path, "abcdef");
    {
      TMemoReadAhead file(TFileHandle::NewFile());
      ASSERT_TRUE(file.Open(path, mode)) << name;
      EXPECT_TRUE(file.ReadsConcurrently()) << name;
      EXPECT_EQ(ReadAtPosition(file, 2, 10), "cdef") << name;
      EXPECT_EQ(file.Write("X", 1), mode == OpenRead ? -1 : 1) << name;
      file.Close();
      EXPECT_FALSE(file.IsOpen()) << name;
    }
    EXPECT_EQ(ReadFileBytes(path), mode == OpenRead ? "abcdef" : "Xbcdef") << name;
  }
}

TEST(MemoReadAhead, ClosedTableReadsItsMemosFromTheSnapshot) {
  TTempDir dir;
  const std::string base = dir.Path("memo");
  TDBF_Fields fields;
  AddField(fields, "NOTE", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, fields, false);
  uint32_t block = 0;
  {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    block = table.WriteMemo(0, "first text");
    table.Close();
  }
  const std::unique_ptr<TDBF_Data> table = NewTableReadingMemosAhead();
  ASSERT_TRUE(table->Open(base, "r", 0, true, true));
  table->Close();
  EXPECT_FALSE(table->IsOpen());
  {
    // Another program changes the text in place after the snapshot was taken.
    std::fstream memo(base + ".dbt", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(memo.is_open());
    memo.seekp(std::streamoff(block) * 512);
    memo.write("other\x1A\x1A", 7);
    ASSERT_TRUE(memo.good());
  }
  EXPECT_EQ(table->ReadMemo(block), "first text");
}

}  // namespace
