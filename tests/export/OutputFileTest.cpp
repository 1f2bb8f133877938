// The replacing output file: OUT changes only at the commit, keeps its rights and
// its symbolic link, a read-only OUT is refused, and nothing is left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Errors.h"
#include "operations/export/OutputFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Counts the folder's direct entries, hidden ones included, so a forgotten temporary file raises
// the number.
size_t FilesIn(const TTempDir& dir) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Dir())) ++count;
  return count;
}

// Append may only buffer; Drain hands the bytes to the descriptor, so they are in the temporary
// file before the caller commits or gives up.
void WriteThrough(TReplacingFile& file, const std::string& bytes) {
  TOutputStream stream(file.Descriptor(), file.TemporaryPath());
  stream.Append(bytes);
  stream.Drain();
}

TEST(ReplacingFileTest, ReplacesOutOnlyAtTheCommitKeepingItsRights) {
  TTempDir dir;
  const std::string out = dir.Path("out.csv");
  WriteFileBytes(out, "old");
  // Differs from the 0644 a new file gets under the common umask 022, so rights that were not
  // carried over would show.
  chmod(out.c_str(), 0640);
  {
    TReplacingFile file(out);
    // rfind with position 0 tests for a prefix: the temporary file must sit beside OUT, since a
    // rename cannot cross file systems.
    EXPECT_EQ(file.TemporaryPath().rfind(dir.Path(".out.csv."), 0), 0u) << file.TemporaryPath();
    WriteThrough(file, "new");
    EXPECT_EQ(ReadFileBytes(out), "old");
    file.Commit();
  }
  EXPECT_EQ(ReadFileBytes(out), "new");
  struct stat info {};
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(FilesIn(dir), 1u);
}

TEST(ReplacingFileTest, LeavesOutAsItWasWithoutACommit) {
  TTempDir dir;
  const std::string out = dir.Path("out.csv");
  WriteFileBytes(out, "old");
  {
    TReplacingFile file(out);
    WriteThrough(file, "half");
  }
  // The inner scope ended without a commit, so the destructor has to remove the temporary file and
  // leave OUT alone.
  EXPECT_EQ(ReadFileBytes(out), "old");
  EXPECT_EQ(FilesIn(dir), 1u);
  {
    TReplacingFile file(dir.Path("new.csv"));
    WriteThrough(file, "half");
  }
  // Still one entry: new.csv never appeared, nor did its temporary file stay.
  EXPECT_EQ(FilesIn(dir), 1u);
}

TEST(ReplacingFileTest, KeepsASymbolicLinkAndReplacesWhereItLeads) {
  TTempDir dir;
  std::filesystem::create_directory(dir.Path("real"));
  WriteFileBytes(dir.Path("real/out.csv"), "old");
  // The target is relative, so it has to be resolved from the link's folder and not from the
  // working directory.
  std::filesystem::create_symlink("real/out.csv", dir.Path("out.csv"));
  TReplacingFile file(dir.Path("out.csv"));
  WriteThrough(file, "new");
  file.Commit();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("out.csv")));
  EXPECT_EQ(ReadFileBytes(dir.Path("real/out.csv")), "new");
}

// A read-only OUT is the user's protection: refused as the permissions would refuse
// an overwrite, also for root (checked as nobody), although the folder would allow
// the rename.
TEST(ReplacingFileTest, RefusesAReadOnlyOut) {
  TTempDir dir;
  const std::string out = dir.Path("out.csv");
  WriteFileBytes(out, "old");
  chmod(out.c_str(), 0444);
  OpenForEverybody(dir.Dir().string());
  // Set again so that OUT is read-only whatever the call before did to the folder's contents.
  chmod(out.c_str(), 0444);
  EXPECT_EQ(RefusedToOrdinaryUser<EInOutError>([&] { TReplacingFile file(out); }), 0);
  EXPECT_EQ(ReadFileBytes(out), "old");
  EXPECT_EQ(FilesIn(dir), 1u);
}

TEST(ReplacingFileTest, RefusesAFolderThatIsNotThere) {
  TTempDir dir;
  EXPECT_THROW(TReplacingFile(dir.Path("none/out.csv")), EInOutError);
  // A folder given as OUT itself is refused too.
  EXPECT_THROW(TReplacingFile(dir.Dir().string()), EInOutError);
}

TEST(OutputStreamTest, ReportsAFullDisk) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  TOutputStream stream(fd, "/dev/full");
  // Every write to /dev/full fails with a disk-full error; Append must not throw here, so the
  // error has to surface in Drain.
  stream.Append("bytes");
  EXPECT_THROW(stream.Drain(), EInOutError);
  ::close(fd);
}

}  // namespace
