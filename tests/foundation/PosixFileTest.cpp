// TFile: exclusive open, reads at the end, positions, the read buffer, closed objects.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>

#include "foundation/unitUtils.h"
#include "tests/support/ReadAll.h"
#include "tests/support/TempDir.h"

namespace {

// Exit status of a child process that tries to open path: 0 when the open failed.
int OpenInChild(const std::string& path) {
  // The path is copied into the child with the rest of memory, so both processes try for the same
  // file, each with a TFile of its own.
  const pid_t child = fork();
  if (child == 0) {
    TFile file;
    // _exit skips the exit handlers and stdio buffers copied from the parent; a plain return would
    // let the child carry on with the test run.
    _exit(file.Open(path, OpenRead) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child that ended by a signal gives -1, which matches neither of the results the tests
  // expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PosixFileTest : public ::testing::Test {
protected:
  // Must stay declared before path_, whose initializer calls dir_.Path; members are initialized in
  // order of declaration.
  TTempDir dir_;
  std::string path_ = dir_.Path("data.dbf");
  void SetUp() override { WriteFileBytes(path_, "0123456789"); }
};

TEST_F(PosixFileTest, OpenOfMissingFileFailsStaysClosedAndKeepsNames) {
  TFile file;
  const std::string missing = dir_.Path("missing.dbf");
  // One object goes through all three modes, so a failed open must also leave it fit for the next
  // attempt.
  for (int mode : {OpenRead, OpenWrite, OpenReadWrite}) {
    EXPECT_FALSE(file.Open(missing, mode));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Handle, 0);
    EXPECT_EQ(file.Path, missing);
    EXPECT_EQ(file.Name, "missing.dbf");
  }
  EXPECT_FALSE(TFile::ExistsByName(missing)) << "Open must never create a file";
}

TEST_F(PosixFileTest, RejectsUnknownModeAndFolders) {
  TFile file;
  // The mode is refused although the file exists, and Path still takes the name that was tried.
  EXPECT_FALSE(file.Open(path_, 3));
  EXPECT_EQ(file.Path, path_);
  EXPECT_FALSE(file.Open(dir_.Dir().string(), OpenRead));
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(PosixFileTest, ReopenClosesTheFirstFileAndReleasesItsLock) {
  const std::string other = dir_.Path("other.dbf");
  WriteFileBytes(other, "x");
  TFile file;
  ASSERT_TRUE(file.Open(path_, OpenReadWrite));
  // Opening over an open object stands in for Close: the handle moves to the other file and the
  // lock on path_ has to go with it.
  ASSERT_TRUE(file.Open(other, OpenRead));
  EXPECT_EQ(file.Path, other);
  // Asking for 5 bytes of a one-byte file gives the one byte there is.
  EXPECT_EQ(ReadAll(file, 5), "x");
  TFile second;
  EXPECT_TRUE(second.Open(path_, OpenRead)) << "the first file is still locked";
}

TEST_F(PosixFileTest, SecondOpenFailsInEveryModeUntilTheFirstCloses) {
  // All nine pairs of modes are tried, since even two readers exclude each other.
  for (int first : {OpenRead, OpenWrite, OpenReadWrite}) {
    for (int second : {OpenRead, OpenWrite, OpenReadWrite}) {
      SCOPED_TRACE(testing::Message() << "modes " << first << "/" << second);
      TFile a, b;
      ASSERT_TRUE(a.Open(path_, first));
      EXPECT_FALSE(b.Open(path_, second));
      EXPECT_EQ(b.Path, path_);
      // CreateNew must hold the lock before it empties anything. If it truncated first, the
      // refused call would still wipe the data, which the check after the loops would show.
      EXPECT_FALSE(b.CreateNew(path_));
      a.Close();
      // The object that was refused twice opens the file as soon as the holder lets go.
      EXPECT_TRUE(b.Open(path_, second));
    }
  }
  EXPECT_EQ(ReadFileBytes(path_), "0123456789") << "a refused CreateNew must not empty the file";
}

TEST_F(PosixFileTest, LockHoldsAgainstAnotherProcess) {
  {
    // The holder lives only in this block, so its destructor gives the lock back before the second
    // child runs.
    TFile holder;
    ASSERT_TRUE(holder.Open(path_, OpenRead));
    EXPECT_EQ(OpenInChild(path_), 0) << "the child opened a file this process holds";
  }
  EXPECT_EQ(OpenInChild(path_), 1) << "the lock outlived Close";
}

TEST_F(PosixFileTest, ReadAtAndAcrossTheEnd) {
  TFile file;
  ASSERT_TRUE(file.Open(path_, OpenRead));
  // Seek returns the new position: from 7 only three of the ten bytes are left, so the read is
  // short and ends at 10, where the next read gives nothing.
  ASSERT_EQ(file.Seek(7, SeekFromStart), 7);
  EXPECT_EQ(ReadAll(file, 5), "789");
  EXPECT_EQ(file.Seek(0, SeekFromCurrent), 10);
  EXPECT_EQ(ReadAll(file, 5), "");
  // A position past the end is allowed; reading there returns 0, the end of the file, and not the
  // error value -1.
  EXPECT_EQ(file.Seek(100, SeekFromStart), 100);
  char byte;
  EXPECT_EQ(file.Read(&byte, 1), 0);
  // Offsets from the end are added to the size: 10 - 1 = 9, the last byte.
  EXPECT_EQ(file.Seek(-1, SeekFromEnd), 9);
  EXPECT_EQ(ReadAll(file, 1), "9");
}

TEST_F(PosixFileTest, FailedSeekLeavesPositionUnchanged) {
  TFile file;
  ASSERT_TRUE(file.Open(path_, OpenRead));
  // From 4, a step of -5 would land at -1, and -11 from the end at 10 - 11 = -1; both are refused,
  // as is the unknown origin 7. The last read still finds the byte at 4.
  ASSERT_EQ(file.Seek(4, SeekFromStart), 4);
  EXPECT_EQ(file.Seek(-5, SeekFromCurrent), -1);
  EXPECT_EQ(file.Seek64(-11, SeekFromEnd), -1);
  EXPECT_EQ(file.Seek(0, 7), -1);
  EXPECT_EQ(ReadAll(file, 1), "4");
}

TEST_F(PosixFileTest, SeekBeyond32BitsIsAnErrorOfSeekOnly) {
  TFile file;
  ASSERT_TRUE(file.Open(path_, OpenRead));
  // The largest position that Seek can return. One step further fails and must leave the position
  // where it was, as Seek64 confirms.
  ASSERT_EQ(file.Seek(INT32_MAX, SeekFromStart), INT32_MAX);
  EXPECT_EQ(file.Seek(1, SeekFromCurrent), -1);
  EXPECT_EQ(file.Seek64(0, SeekFromCurrent), INT32_MAX);
  EXPECT_EQ(file.Seek64(5000000000LL, SeekFromStart), 5000000000LL);
  // Even a query of the position fails through Seek once it lies above 32 bits; Seek64 still
  // reports it.
  EXPECT_EQ(file.Seek(0, SeekFromCurrent), -1);
  EXPECT_EQ(file.Seek64(0, SeekFromCurrent), 5000000000LL);
  // 5000000000 + INT64_MAX does not fit in 64 bits, so the sum has to be checked before it is
  // used.
  EXPECT_EQ(file.Seek64(INT64_MAX, SeekFromCurrent), -1) << "overflow of the target";
}

TEST_F(PosixFileTest, ClosedObjectRefusesEveryOperation) {
  TFile file;
  ASSERT_TRUE(file.Open(path_, OpenReadWrite));
  file.Close();
  // Closing twice is allowed and changes nothing.
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Handle, 0);
  EXPECT_EQ(file.Path, "");
  EXPECT_EQ(file.Name, "");
  char byte = 'x';
  // On a closed object the calls that return numbers give -1 and Flush gives false, so a caller
  // can tell this from the 0 of an end of file.
  EXPECT_EQ(file.Read(&byte, 1), -1);
  EXPECT_EQ(file.Write(&byte, 1), -1);
  EXPECT_EQ(file.Seek(0, SeekFromStart), -1);
  EXPECT_EQ(file.Seek64(0, SeekFromStart), -1);
  EXPECT_FALSE(file.Flush());
  EXPECT_EQ(file.Size(), -1);
}

TEST_F(PosixFileTest, ModesLimitReadingAndWriting) {
  TFile file;
  char byte = 'x';
  ASSERT_TRUE(file.Open(path_, OpenWrite));
  EXPECT_EQ(file.Read(&byte, 1), -1);
  EXPECT_EQ(file.Seek(0, SeekFromCurrent), 0) << "a failed read moved the position";
  // The write starts at 0 and replaces "01" only, since opening for writing keeps the old
  // contents: "0123" becomes "ab23".
  EXPECT_EQ(file.Write("ab", 2), 2);
  // Opens the same file over itself, so the object's own lock must not stand in the way.
  ASSERT_TRUE(file.Open(path_, OpenRead));
  EXPECT_EQ(file.Write(&byte, 1), -1);
  EXPECT_EQ(ReadAll(file, 4), "ab23");
}

TEST_F(PosixFileTest, CreateNewEmptiesOrCreatesAndWritesExtend) {
  TFile file;
  ASSERT_TRUE(file.CreateNew(path_));
  EXPECT_EQ(file.Size(), 0);
  // Seeking past the end of the empty file does not extend it. The write of 2 bytes at 4 does: the
  // size becomes 6 and the gap of four bytes reads as zeros.
  EXPECT_EQ(file.Seek(4, SeekFromStart), 4);
  EXPECT_EQ(file.Write("xy", 2), 2);
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(file.Size(), 6);
  EXPECT_EQ(file.Size(), TFile::SizeOfName(path_));
  EXPECT_EQ(file.Seek(0, SeekFromEnd), 6);
  file.Close();
  // The length is given because the text starts with zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(ReadFileBytes(path_), std::string("\0\0\0\0xy", 6));

  const std::string fresh = dir_.Path("fresh.dbt");
  ASSERT_TRUE(file.CreateNew(fresh));
  EXPECT_EQ(file.Name, "fresh.dbt");
  EXPECT_EQ(TFileHandle::SizeByName(fresh), 0);
}

// Reads, writes and relative seeks at random places around the 64 KiB window agree
// with a model of the file kept in memory.
TEST_F(PosixFileTest, BufferedReadsSeeTheFileAsWritten) {
  // The seed is fixed, so a failing step number can be reproduced.
  std::mt19937 random(20240601);
  std::string model(150000, '\0');
  for (char& c : model) c = static_cast<char>(random());
  WriteFileBytes(path_, model);
  TFile file;
  ASSERT_TRUE(file.Open(path_, OpenReadWrite));
  int64_t position = 0;
  for (int step = 0; step < 3000; ++step) {
    // A quarter of the steps seek, a quarter write and half read.
    const int kind = static_cast<int>(random() % 4);
    // About one count in three is drawn from 0 to 69999, so some transfers are longer than the
    // window; the others stay below 40 bytes and mostly fall inside it.
    const auto count = static_cast<int32_t>(random() % 3 == 0 ? random() % 70000 : random() % 40);
    if (kind == 0) {
      // Up to 99 bytes past the end, so that later reads and writes also start beyond it.
      const int64_t target = static_cast<int64_t>(random() % (model.size() + 100));
      // The seek is relative on purpose: if the object counted from where the buffer was filled
      // to, and not from what the caller has consumed, the result would differ from target.
      ASSERT_EQ(file.Seek64(target - position, SeekFromCurrent), target);
      position = target;
    } else if (kind == 1) {
      std::string bytes(static_cast<size_t>(count), '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      ASSERT_EQ(file.Write(bytes.data(), count), count);
      // A write beyond the end leaves a gap that the file fills with zeros, so the model does the
      // same before it takes the bytes.
      if (model.size() < static_cast<size_t>(position) + bytes.size()) model.resize(position + bytes.size(), '\0');
      model.replace(static_cast<size_t>(position), bytes.size(), bytes);
      position += count;
    } else {
      // substr throws for a start past the end, hence the test; it also cuts count at the end, as
      // a short read does.
      const std::string expected =
          static_cast<size_t>(position) < model.size() ? model.substr(static_cast<size_t>(position), count) : "";
      ASSERT_EQ(ReadAll(file, count), expected) << "step " << step << " at " << position;
      // Moves by what was really read, which near the end is less than count.
      position += static_cast<int64_t>(expected.size());
    }
  }
  EXPECT_EQ(file.Size(), static_cast<int64_t>(model.size()));
  file.Close();
  EXPECT_EQ(ReadFileBytes(path_), model);
}

TEST_F(PosixFileTest, DestroyingTheObjectReleasesTheLock) {
  {
    // Close is not called: leaving the block destroys the object, and that alone must free the
    // file.
    auto file = TFileHandle::NewFile();
    ASSERT_TRUE(file->Open(path_, OpenRead));
  }
  TFile again;
  EXPECT_TRUE(again.Open(path_, OpenRead));
}

}  // namespace
