// The in-memory and the failing file classes that engine tests build on.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/unitUtils.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/ReadAll.h"
#include "tests/support/TempDir.h"

namespace {

TEST(MemoryFileClassTest, BehavesLikeTFile) {
  TMemoryFileClass memory;
  auto a = memory.NewFile();
  auto b = memory.NewFile();
  // A refused open still records the name that was tried, as TFile does.
  EXPECT_FALSE(a->Open("dir/t.dbf", OpenRead));
  EXPECT_EQ(a->Path, "dir/t.dbf");
  EXPECT_EQ(a->Name, "t.dbf");
  EXPECT_FALSE(memory.Exists("dir/t.dbf")) << "Open created a file";

  // The new file stays open in a, which is why b can neither open nor create it.
  ASSERT_TRUE(a->CreateNew("dir/t.dbf"));
  EXPECT_FALSE(b->Open("dir/t.dbf", OpenReadWrite)) << "opens are exclusive";
  EXPECT_FALSE(b->CreateNew("dir/t.dbf"));
  // The position goes past the end of an empty file; the write of two bytes then gives 3 + 2 = 5,
  // with zeros in front.
  EXPECT_EQ(a->Seek(3, SeekFromStart), 3);
  EXPECT_EQ(a->Write("xy", 2), 2);
  EXPECT_EQ(a->Size(), 5);
  EXPECT_EQ(a->Seek(-2, SeekFromCurrent), 3);
  EXPECT_EQ(ReadAll(*a, 10), "xy") << "short read at the end";
  EXPECT_EQ(ReadAll(*a, 10), "");
  // 5 - 6 would be -1, before the start, so the seek is refused.
  EXPECT_EQ(a->Seek(-6, SeekFromEnd), -1);
  EXPECT_EQ(a->Seek(0, SeekFromCurrent), 5) << "a failed seek moved the position";
  // Destroying the object closes its file, which frees it for b.
  a.reset();

  EXPECT_EQ(memory.FileBytes("dir/t.dbf"), std::string("\0\0\0xy", 5));
  ASSERT_TRUE(b->Open("dir/t.dbf", OpenRead));
  EXPECT_TRUE(memory.IsFileOpen("dir/t.dbf"));
  EXPECT_EQ(b->Write("z", 1), -1) << "read-only";
  b->Close();
  EXPECT_FALSE(memory.IsFileOpen("dir/t.dbf"));
  EXPECT_EQ(b->Path, "");
}

TEST(MemoryFileClassTest, OperationsByName) {
  TMemoryFileClass memory;
  memory.SetFile("a.dbf", "abc");
  memory.SetFile("b.dbf", "b");
  EXPECT_EQ(memory.SizeByName("a.dbf"), 3);
  EXPECT_EQ(memory.SizeByName("c.dbf"), -1);
  EXPECT_TRUE(memory.Rename("a.dbf", "b.dbf")) << "replaces the target";
  // One name is left: the old b.dbf was replaced and a.dbf is gone, so renaming a.dbf again fails.
  EXPECT_EQ(memory.FileNames(), std::vector<std::string>{"b.dbf"});
  EXPECT_EQ(memory.FileBytes("b.dbf"), "abc");
  EXPECT_FALSE(memory.Rename("a.dbf", "c.dbf"));
  EXPECT_TRUE(memory.Delete("b.dbf"));
  EXPECT_FALSE(memory.Delete("b.dbf"));
  // Asking for the bytes of a missing file throws, so a wrong name in a test cannot pass for an
  // empty file.
  EXPECT_THROW(memory.FileBytes("b.dbf"), std::out_of_range);
}

TEST(FailingFileClassTest, FailsTheChosenCallOnly) {
  TMemoryFileClass memory;
  // Calls that no rule picks go through to memory, where the test can inspect what really
  // happened.
  TFailingFileClass failing(memory);
  failing.FailNth(TFileCall::Write, 2);
  // While the guard lives, TFileHandle::NewFile makes its files through the failing class, as the
  // call counts below show.
  TFileClassGuard guard(failing);
  auto file = TFileHandle::NewFile();
  ASSERT_TRUE(file->CreateNew("t.dbf"));
  EXPECT_EQ(file->Write("a", 1), 1);
  EXPECT_EQ(file->Write("b", 1), -1);
  // Lands right after "a": the failed write moved neither the data nor the position.
  EXPECT_EQ(file->Write("c", 1), 1);
  file->Close();
  EXPECT_EQ(memory.FileBytes("t.dbf"), "ac") << "the failed write must do nothing";
  // The failed call is counted as well, so the counts give 3 calls and 1 failure.
  EXPECT_EQ(failing.CallCount(TFileCall::Write), 3u);
  EXPECT_EQ(failing.FailureCount(), 1u);
}

TEST(FailingFileClassTest, RulesNarrowByNameAndCanStick) {
  TMemoryFileClass memory;
  memory.SetFile("t.dbf", "data");
  memory.SetFile("t.dbt", "memo");
  TFailingFileClass failing(memory);
  // Matches seeks on names with ".dbt" and fails from the second one on; the final true makes it
  // sticky. The FailNth rules below fail one call each.
  failing.AddRule({TFileCall::Seek, 2, ".dbt", true});
  failing.FailNth(TFileCall::Open, 1, ".log");
  failing.FailNth(TFileCall::Rename, 1, "t.dbf");
  failing.FailNth(TFileCall::Delete, 1);
  failing.FailNth(TFileCall::Flush, 1);
  failing.FailNth(TFileCall::CreateNew, 1);

  auto data = failing.NewFile();
  auto memo = failing.NewFile();
  ASSERT_TRUE(data->Open("t.dbf", OpenReadWrite));
  ASSERT_TRUE(memo->Open("t.dbt", OpenReadWrite));
  EXPECT_EQ(memo->Seek(1, SeekFromStart), 1);
  // The seeks of the table file do not advance the count for ".dbt".
  EXPECT_EQ(data->Seek(1, SeekFromStart), 1);
  // Seek64 counts as a Seek, so this is the second one on the memo file.
  EXPECT_EQ(memo->Seek64(2, SeekFromStart), -1);
  EXPECT_EQ(memo->Seek(3, SeekFromStart), -1) << "sticky";
  EXPECT_EQ(data->Seek(2, SeekFromStart), 2);
  EXPECT_FALSE(data->Flush());
  EXPECT_TRUE(data->Flush());

  auto log = failing.NewFile();
  // Put straight into memory so that the file exists: the open that follows can fail only through
  // its rule.
  memory.SetFile("t.log", "");
  EXPECT_FALSE(log->Open("t.log", OpenWrite));
  EXPECT_FALSE(log->IsOpen());
  EXPECT_EQ(log->Name, "t.log");
  EXPECT_FALSE(log->CreateNew("new.dbf"));
  EXPECT_FALSE(memory.Exists("new.dbf")) << "a failed create must create nothing";

  data->Close();
  memory.SetFile("t_tmp.dbf", "packed");
  // The source name t_tmp.dbf does not contain "t.dbf"; the rule fires on the new name.
  EXPECT_FALSE(failing.Rename("t_tmp.dbf", "t.dbf")) << "a rename matches by its target too";
  EXPECT_EQ(memory.FileBytes("t.dbf"), "data");
  EXPECT_TRUE(failing.Rename("t_tmp.dbf", "t.dbf"));
  EXPECT_EQ(memory.FileBytes("t.dbf"), "packed");
  EXPECT_FALSE(failing.Delete("t.dbt"));
  EXPECT_TRUE(failing.Exists("t.dbt"));
  EXPECT_EQ(failing.SizeByName("t.dbt"), 4);
  // Starts the counts over and the old rule for the first Delete no longer fires: the next one
  // succeeds and is counted as 1.
  failing.Reset();
  EXPECT_TRUE(failing.Delete("t.dbt"));
  EXPECT_EQ(failing.CallCount(TFileCall::Delete), 1u);
}

// Interruptions by a storage error: the kinds are counted together, the interrupted
// write writes its first half and the call leaves the error in errno.
TEST(FailingFileClassTest, InterruptsTheNthOfSeveralKindsWithAnError) {
  for (int error : {ENOSPC, EIO}) {
    SCOPED_TRACE(error);
    TMemoryFileClass memory;
    TFailingFileClass failing(memory);
    const TFileCalls swept = {TFileCall::Write, TFileCall::Flush, TFileCall::Rename};
    // The calls below count as write 1, flush 2, write 3, write 4, write 5, rename 6. Calls 3 and
    // 5 are interrupted; CreateNew is not in the set and does not count.
    failing.InterruptNth(swept, 3, error);
    failing.InterruptNth(swept, 5, error);
    auto file = failing.NewFile();
    ASSERT_TRUE(file->CreateNew("t.dbf"));
    EXPECT_EQ(file->Write("abcd", 4), 4);
    EXPECT_TRUE(file->Flush());
    // Cleared first so that the value checked afterwards must come from this call.
    errno = 0;
    EXPECT_EQ(file->Write("efgh", 4), 2) << "the first half reaches the file";
    EXPECT_EQ(errno, error);
    // Continues after the two bytes that did arrive, which gives "abcd" + "ef" + "ij".
    EXPECT_EQ(file->Write("ij", 2), 2);
    errno = 0;
    EXPECT_EQ(file->Write("k", 1), -1) << "one byte has no half";
    EXPECT_EQ(errno, error);
    file->Close();
    EXPECT_EQ(memory.FileBytes("t.dbf"), "abcdefij");
    EXPECT_TRUE(failing.Rename("t.dbf", "u.dbf")) << "not the nth";
    EXPECT_EQ(failing.CallCount(swept), 6u);
    EXPECT_EQ(failing.CallCount(TFileCall::Write), 4u);
    EXPECT_EQ(failing.CallCount(TFileCall::CreateNew), 1u);
    EXPECT_EQ(failing.FailureCount(), 2u);
  }
}

// An interruption by a kill ends the process at the call; a write leaves its first
// half on the disk, a rename is not made.
TEST(FailingFileClassTest, InterruptsTheNthCallByAKill) {
  TTempDir dir;
  const std::string path = dir.Path("t.dbf");
  // The kill ends a whole process, so it happens in a child. Real files are used because memory
  // contents would vanish with it.
  const int killedInWrite = RunInChild([&] {
    TFailingFileClass killing(PosixFileClass());
    // The error 0 asks for a kill. The second counted call is the write of "efgh", of which "ef"
    // reaches the disk.
    killing.InterruptNth({TFileCall::Write, TFileCall::Rename}, 2, 0);
    auto file = killing.NewFile();
    // A result of 1 means the preparation failed, and 2 that the process outlived the call that
    // should have ended it.
    if (!file->CreateNew(path) || file->Write("abcd", 4) != 4) return 1;
    file->Write("efgh", 4);
    return 2;
  });
  EXPECT_EQ(killedInWrite, KilledExitCode);
  EXPECT_EQ(ReadFileBytes(path), "abcdef");

  const int killedInRename = RunInChild([&] {
    TFailingFileClass killing(PosixFileClass());
    // A new object counts from the start, so the rename is call 1 here.
    killing.InterruptNth({TFileCall::Write, TFileCall::Rename}, 1, 0);
    killing.Rename(path, path + ".new");
    return 2;
  });
  EXPECT_EQ(killedInRename, KilledExitCode);
  EXPECT_EQ(ReadFileBytes(path), "abcdef") << "the rename was made";
}

}  // namespace
