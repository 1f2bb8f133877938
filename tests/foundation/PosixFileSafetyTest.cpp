// TFile against failing storage and other programs: held writes that cannot reach
// the file, record locks of other processes, the rights of created files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/unitUtils.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Files may grow to limit bytes in this process from now on; a write beyond gets
// EFBIG, as a full disk gives ENOSPC (the signal that would end the process is off).
void LimitFileSize(rlim_t limit) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit bytes{limit, limit};
  setrlimit(RLIMIT_FSIZE, &bytes);
}

// Held bytes that cannot be written must never be passed over: the call that tried
// reports it, and so does every later call that reads, writes, measures or flushes,
// until Close. The run of writes is held because it continues the first write; the
// storage takes only 100 bytes.
TEST(HeldWrites, FailureStaysReportedUntilClose) {
  TTempDir dir;
  const std::string path = dir.Path("t.dbf");
  const int result = RunInChild([&] {
    LimitFileSize(100);
    TFile file;
    if (!file.CreateNew(path)) return 1;
    const std::string bytes(60, 'x');
    if (file.Write(bytes.data(), 60) != 60) return 2;  // goes to the file
    if (file.Write(bytes.data(), 60) != 60) return 3;  // held
    char byte;
    if (file.Read(&byte, 1) != -1 || errno != EFBIG) return 4;
    if (file.Read(&byte, 1) != -1) return 5;
    if (file.Seek(0, SeekFromStart) != 0 || file.Write("y", 1) != -1) return 6;
    if (file.Size() != -1 || file.Flush()) return 7;
    file.Close();
    if (!file.Open(path, OpenReadWrite) || file.Write("y", 1) != 1) return 8;  // a new open starts clean
    return 0;
  });
  EXPECT_EQ(result, 0);
}

// The writer of the injected-error test below: it runs only when that test starts
// this program again under strace, with the file to write in DBF_HELD_WRITE_FILE.
// Its first write goes to the file (pwrite 1), the second is held; the flush of
// the held bytes is pwrite 2, which strace fails with EIO.
TEST(HeldWritesUnderStrace, DISABLED_WriterSeesTheInjectedError) {
  const char* path = std::getenv("DBF_HELD_WRITE_FILE");
  ASSERT_NE(path, nullptr);
  TFile file;
  ASSERT_TRUE(file.CreateNew(path));
  const std::string bytes(60, 'x');
  ASSERT_EQ(file.Write(bytes.data(), 60), 60);
  ASSERT_EQ(file.Write(bytes.data(), 60), 60);
  EXPECT_FALSE(file.Flush());
  EXPECT_EQ(errno, EIO);
  char byte;
  EXPECT_EQ(file.Read(&byte, 1), -1);
  EXPECT_EQ(file.Seek(0, SeekFromStart), 0);
  EXPECT_EQ(file.Write("y", 1), -1);
  EXPECT_EQ(file.Size(), -1);
}

TEST(HeldWrites, InjectedIoErrorOfHeldBytesIsReported) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  TTempDir dir;
  const std::string path = dir.Path("t.dbf");
  // The leak checker of a sanitizer build cannot run under ptrace: off in the child.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 DBF_HELD_WRITE_FILE='" + path +
                              "' strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:error=EIO:when=2 "
                              "/proc/" + std::to_string(getpid()) +
                              "/exe --gtest_also_run_disabled_tests "
                              "--gtest_filter=HeldWritesUnderStrace.DISABLED_WriterSeesTheInjectedError > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !std::filesystem::exists(path))
    GTEST_SKIP() << "strace cannot trace here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer passed over the injected error";
}

// A process that holds a lock on path until it is destroyed (killed).
class TLockHolder {
public:
  enum TKind { Flock, RecordWriteLock, RecordReadLock };
  TLockHolder(const std::string& path, TKind kind) {
    int ready[2];
    if (pipe(ready) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      const int fd = open(path.c_str(), kind == RecordReadLock ? O_RDONLY : O_RDWR);
      struct flock range {};
      range.l_type = kind == RecordReadLock ? F_RDLCK : F_WRLCK;
      range.l_whence = SEEK_SET;
      const bool locked = fd >= 0 && (kind == Flock ? flock(fd, LOCK_EX) == 0 : fcntl(fd, F_SETLK, &range) == 0);
      const char answer = locked ? 'y' : 'n';
      if (write(ready[1], &answer, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char answer = 'n';
    locked_ = child_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~TLockHolder() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  bool Locked() const { return locked_; }

private:
  pid_t child_ = -1;
  bool locked_ = false;
};

TEST(Locks, OtherProcessesLockKeepsEveryConflictingOpenOut) {
  struct TCase {
    const char* what;
    TLockHolder::TKind kind;
    std::vector<int> refused;
    std::vector<int> admitted;
  };
  const std::vector<TCase> cases = {
      {"flock -x", TLockHolder::Flock, {OpenRead, OpenWrite, OpenReadWrite}, {}},
      {"fcntl/lockf write lock", TLockHolder::RecordWriteLock, {OpenRead, OpenWrite, OpenReadWrite}, {}},
      // A shared record lock keeps writers out and lets readers in.
      {"fcntl/lockf read lock", TLockHolder::RecordReadLock, {OpenWrite, OpenReadWrite}, {OpenRead}},
  };
  TTempDir dir;
  const std::string path = dir.Path("t.dbf");
  WriteFileBytes(path, "0123456789");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLockHolder holder(path, c.kind);
    ASSERT_TRUE(holder.Locked());
    TFile file;
    for (int mode : c.refused) EXPECT_FALSE(file.Open(path, mode)) << "mode " << mode;
    EXPECT_FALSE(file.CreateNew(path));
    for (int mode : c.admitted) EXPECT_TRUE(file.Open(path, mode)) << "mode " << mode;
  }
  EXPECT_EQ(ReadFileBytes(path), "0123456789") << "a refused CreateNew emptied the file";
}

// The other way round: while a TFile holds the file, a program that asks for a
// record lock is refused.
TEST(Locks, OpenFileRefusesOtherProcessesRecordLocks) {
  TTempDir dir;
  const std::string path = dir.Path("t.dbf");
  WriteFileBytes(path, "0123456789");
  for (int mode : {OpenReadWrite, OpenRead}) {
    SCOPED_TRACE(mode);
    TFile file;
    ASSERT_TRUE(file.Open(path, mode));
    const int result = RunInChild([&] {
      const int fd = open(path.c_str(), O_RDWR);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      return fd >= 0 && fcntl(fd, F_SETLK, &range) == 0 ? 1 : 0;
    });
    EXPECT_EQ(result, 0) << "another process took a write lock on an open table";
  }
}

TEST(CreatedFiles, GetReadAndWriteForAllLessTheUmask) {
  TTempDir dir;
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(027)}) {
    SCOPED_TRACE(mask);
    const std::string path = dir.Path("t" + std::to_string(mask) + ".dbf");
    const mode_t saved = umask(mask);
    TFile file;
    const bool created = file.CreateNew(path);
    umask(saved);
    ASSERT_TRUE(created);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  }
}

}  // namespace
