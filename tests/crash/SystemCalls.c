// The C library's file calls, defined in the crash test program so that it can count
// them, end the process at one or fail one (SystemCalls.h). Each forwards to the
// kernel with syscall(), so the real call runs whether or not it is watched.
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include "tests/crash/SystemCalls.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

// Puts wrappers in front of the C library's file calls to track work in one watched folder. A
// wrapper that can fail a call first goes through Proceed, which counts it and may end the process
// or refuse it; then the kernel does the work, and changes the replay can follow go to the
// recorder. CallsWatch comes first and CallsStart after it, because CallsWatch switches counting
// off again. Counting and recording are independent: the recorder also gets calls while the mode
// is CallsOff. The state is plain process-wide data without locks, so the numbering holds for one
// thread making file calls.
static char watched[4096];
// Length 0 means that nothing is watched: both InFolder and NameInFolder reject every path then.
static size_t watchedLength;
static enum TCallMode callMode = CallsOff;
static unsigned callKinds;
// Counted from 1. Since the count is raised before it is compared, a target of 0 picks no call.
static unsigned targetCall;
static unsigned countedCalls;
static int failErrno;
// Minus one stands for none, because 0 is a valid descriptor.
static int describeFd = -1;

void CallsWatch(const char* folder) {
  // A folder name that does not fit is not cut short, which could match other folders; the length
  // becomes 0 and watching is off.
  watchedLength = strlen(folder) < sizeof watched ? strlen(folder) : 0;
  memcpy(watched, folder, watchedLength);
  callMode = CallsOff;
}

// The count restarts at zero and covers only kinds in the mask, so a number found in a counting
// run points to the same call later only if the mask and the operation are the same.
void CallsStart(enum TCallMode mode, unsigned kindMask, unsigned nth, int errorNumber) {
  callKinds = kindMask;
  targetCall = nth;
  failErrno = errorNumber;
  countedCalls = 0;
  callMode = mode;
}

// Leaves the count alone, so CallsCounted still gives the result after the stop. The recorder and
// the lock stall stay set too.
void CallsStop(void) { callMode = CallsOff; }

unsigned CallsCounted(void) { return countedCalls; }

void CallsDescribeTo(int fd) { describeFd = fd; }

// Checked for NULL before each use; Record itself calls it without a check.
static TCallRecorder recorder;
static unsigned lockStall;

void CallsRecordTo(TCallRecorder function) { recorder = function; }

void CallsStallBeforeLock(unsigned microseconds) { lockStall = microseconds; }

// The absolute form of a path given relative to the working folder, with "." and
// ".." taken out by name, into absolute; 0 when it does not fit.
static int AbsolutePath(const char* path, char* absolute, size_t size) {
  // strtok_r writes into its input, so the path is split in this copy and the caller's string
  // stays whole.
  char joined[8192];
  if (path[0] == '/') {
    if (strlen(path) >= sizeof joined) return 0;
    strcpy(joined, path);
  } else {
    if (getcwd(joined, sizeof joined) == NULL) return 0;
    const size_t length = strlen(joined);
    if (length + 1 + strlen(path) >= sizeof joined) return 0;
    joined[length] = '/';
    strcpy(joined + length + 1, path);
  }
  size_t out = 0;
  char* rest = NULL;
  for (char* part = strtok_r(joined, "/", &rest); part != NULL; part = strtok_r(NULL, "/", &rest)) {
    if (strcmp(part, ".") == 0) continue;
    if (strcmp(part, "..") == 0) {
      // Steps back over the last part and its slash. With "/a/b" in absolute, out goes from 4 to
      // 2, and a following "c" gives "/a/c". At the root out is 0 and ".." changes nothing.
      while (out > 0 && absolute[--out] != '/') {
      }
      continue;
    }
    const size_t length = strlen(part);
    // The slash and the part must leave one byte for the closing zero.
    if (out + 1 + length >= size) return 0;
    absolute[out++] = '/';
    memcpy(absolute + out, part, length);
    out += length;
  }
  // Nothing left after the dots means the root folder, which needs its slash.
  if (out == 0) absolute[out++] = '/';
  absolute[out] = '\0';
  return 1;
}

// Whether path names the watched folder or a name in it; a relative path counts by
// where it leads from the working folder, so that an operation given its table by a
// relative name is watched as well.
static int InFolder(const char* path) {
  char absolute[4096];
  if (path == NULL || watchedLength == 0) return 0;
  // Only relative paths and those with "/." in them are rewritten; others are compared as they
  // stand, which saves work on every call. Names such as "/.x" pass through the rewriting too and
  // come out the same. If the rewriting does not fit, the path is compared as given.
  if ((path[0] != '/' || strstr(path, "/.") != NULL) && AbsolutePath(path, absolute, sizeof absolute)) path = absolute;
  // The character after the prefix must be a slash or the end; otherwise a watched "/tmp/t" would
  // also take in "/tmp/t2/a".
  return strncmp(path, watched, watchedLength) == 0 && (path[watchedLength] == '/' || path[watchedLength] == '\0');
}

// The path of a watched descriptor into name; 0 when it is not watched.
static int WatchedDescriptor(int fd, char* name, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  // readlink does not end the text with a zero, so one byte is kept back for it.
  const ssize_t n = readlink(link, name, size - 1);
  if (n < 0) return 0;
  name[n] = '\0';
  return InFolder(name);
}

// Shortens paths for the description lines, which then do not depend on where the folder lies.
static const char* FileNamePart(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash != NULL ? slash + 1 : path;
}

// A path directly in the watched folder: its file name; NULL otherwise.
static const char* NameInFolder(const char* path) {
  // Stricter than InFolder: the folder itself and names in its subfolders give NULL, so they may
  // be counted but are not recorded under a name.
  if (path == NULL || watchedLength == 0 || strncmp(path, watched, watchedLength) != 0 || path[watchedLength] != '/')
    return NULL;
  const char* name = path + watchedLength + 1;
  return *name != '\0' && strchr(name, '/') == NULL ? name : NULL;
}

static unsigned long long InodeOf(int fd) {
  struct stat info;
  return syscall(SYS_fstat, fd, &info) == 0 ? (unsigned long long)info.st_ino : 0;
}

// The call structure lives on this stack, and its names and bytes belong to the callers, so a
// recorder must copy whatever it wants to keep after returning.
static void Record(enum TRecordedKind kind, const char* name, const char* other, unsigned long long inode,
                   long long offset, const void* bytes, long long count) {
  const struct TRecordedCall call = {kind, name, other, inode, offset, bytes, count};
  recorder(&call);
}

// Records a change of a watched descriptor's file (writes, sizes, syncs).
static void RecordOnDescriptor(enum TRecordedKind kind, int fd, long long offset, const void* bytes, long long count) {
  char name[4096];
  if (recorder == NULL || !WatchedDescriptor(fd, name, sizeof name)) return;
  if (strcmp(name, watched) == 0) {
    // Syncing the folder is what makes name changes durable, so it gets its own kind; nothing else
    // done through a folder descriptor matters to the replay.
    if (kind == RecordedSync) Record(RecordedSyncFolder, NULL, NULL, 0, 0, NULL, 0);
    return;
  }
  if (NameInFolder(name) == NULL) return;
  Record(kind, NameInFolder(name), NULL, InodeOf(fd), offset, bytes, count);
}

// Records a change of names (rename, link, unlink) of watched paths.
static void RecordOnPath(enum TRecordedKind kind, const char* path, const char* other) {
  if (recorder == NULL || (NameInFolder(path) == NULL && NameInFolder(other) == NULL)) return;
  // A move across the folder's border cannot be told as a change of names inside it, so it is
  // reported as unsupported, with the paths as given. For an unlink other is NULL and only path
  // has to be inside.
  if (NameInFolder(path) == NULL || (other != NULL && NameInFolder(other) == NULL)) {
    Record(RecordedUnsupported, path, other, 0, 0, NULL, 0);
    return;
  }
  Record(kind, NameInFolder(path), NameInFolder(other), 0, 0, NULL, 0);
}

// Counts a watched call of a kind and acts on it. 1: the call goes on; 0: it must
// fail (errno is set).
static int Proceed(enum TCallKind kind, const char* what, const char* path, const char* other,
                   long long a, long long b) {
  // Kinds outside the mask go on without being counted or described.
  if ((callKinds & (unsigned)kind) == 0) return 1;
  ++countedCalls;
  if (describeFd >= 0) {
    char line[640];
    const int n = snprintf(line, sizeof line, "%s %s%s%s %lld+%lld\n", what, FileNamePart(path),
                           other != NULL ? " -> " : "", other != NULL ? FileNamePart(other) : "", a, b);
    // Goes straight to the kernel, as write() here would come back into the counting. snprintf
    // returns the length it wanted, so a text of 700 characters is written as the 639 that fit.
    // The line is out before the process may end below.
    if (n > 0) syscall(SYS_write, describeFd, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
  }
  if (countedCalls != targetCall) return 1;
  // _exit runs no exit handlers and flushes no stdio buffers, so data still held in the process is
  // lost as in a kill. The call itself has not reached the kernel.
  if (callMode == CallsKill) _exit(KilledExitCode);
  if (callMode == CallsFail) {
    errno = failErrno;
    return 0;
  }
  return 1;
}

static int ProceedOnDescriptor(enum TCallKind kind, const char* what, int fd, long long a, long long b) {
  char name[4096];
  // The mode is tested first, which spares the readlink on each call while counting is off.
  if (callMode == CallsOff || !WatchedDescriptor(fd, name, sizeof name)) return 1;
  return Proceed(kind, what, name, NULL, a, b);
}

static int ProceedOnPath(enum TCallKind kind, const char* what, const char* path, const char* other) {
  // One name inside the folder is enough, so moves into it and out of it both count.
  if (callMode == CallsOff || !(InFolder(path) || InFolder(other))) return 1;
  return Proceed(kind, what, InFolder(path) ? path : other, other, 0, 0);
}

// As ProceedOnDescriptor, the call's place being the descriptor's position.
static int ProceedAtPosition(enum TCallKind kind, const char* what, int fd, long long count) {
  char name[4096];
  if (callMode == CallsOff || !WatchedDescriptor(fd, name, sizeof name)) return 1;
  return Proceed(kind, what, name, NULL, (long long)lseek(fd, 0, SEEK_CUR), count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (!ProceedAtPosition(CallWrite, "write", fd, (long long)count)) return -1;
  // Has to run before the recording, which works back from the new position: 16 bytes that end at
  // 528 were written at 512.
  const ssize_t written = syscall(SYS_write, fd, buffer, count);
  // Where the bytes went: behind them stands the position (also in append mode).
  if (written > 0) RecordOnDescriptor(RecordedWrite, fd, (long long)syscall(SYS_lseek, fd, 0, SEEK_CUR) - written, buffer, written);
  return written;
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (!ProceedOnDescriptor(CallWrite, "pwrite", fd, (long long)offset, (long long)count)) return -1;
  const ssize_t written = syscall(SYS_pwrite64, fd, buffer, count, offset);
  // Records what the kernel took, which may be less than count.
  if (written > 0) RecordOnDescriptor(RecordedWrite, fd, (long long)offset, buffer, written);
  return written;
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  // The 64-bit names forward to the plain wrappers, so that a call is counted once under either
  // name.
  return pwrite(fd, buffer, count, offset);
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
  // The count described here is the number of buffers, not of bytes.
  if (!ProceedAtPosition(CallWrite, "writev", fd, count)) return -1;
  RecordOnDescriptor(RecordedUnsupported, fd, 0, NULL, 0);
  return syscall(SYS_writev, fd, vector, count);
}

ssize_t pwritev(int fd, const struct iovec* vector, int count, off_t offset) {
  if (!ProceedOnDescriptor(CallWrite, "pwritev", fd, (long long)offset, count)) return -1;
  RecordOnDescriptor(RecordedUnsupported, fd, 0, NULL, 0);
  // The kernel takes the offset as a low and a high half; with a 64-bit long the low one holds it
  // all.
  return syscall(SYS_pwritev, fd, vector, count, (long)offset, 0L);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
  // The output decides whether the call counts; the input is only read.
  if (!ProceedAtPosition(CallWrite, "sendfile", out, (long long)count)) return -1;
  return syscall(SYS_sendfile, out, in, offset, count);
}

ssize_t sendfile64(int out, int in, off_t* offset, size_t count) { return sendfile(out, in, offset, count); }

ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t count, unsigned flags) {
  // Without outOffset the kernel writes at the descriptor's position, so the place to describe
  // comes from there.
  const int proceed = outOffset != NULL
                        ? ProceedOnDescriptor(CallWrite, "copy_file_range", out, (long long)*outOffset, (long long)count)
                        : ProceedAtPosition(CallWrite, "copy_file_range", out, (long long)count);
  if (!proceed) return -1;
  return syscall(SYS_copy_file_range, in, inOffset, out, outOffset, count, flags);
}

ssize_t read(int fd, void* buffer, size_t count) {
  if (!ProceedAtPosition(CallRead, "read", fd, (long long)count)) return -1;
  return syscall(SYS_read, fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (!ProceedOnDescriptor(CallRead, "pread", fd, (long long)offset, (long long)count)) return -1;
  return syscall(SYS_pread64, fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) { return pread(fd, buffer, count, offset); }

ssize_t readv(int fd, const struct iovec* vector, int count) {
  if (!ProceedAtPosition(CallRead, "readv", fd, count)) return -1;
  return syscall(SYS_readv, fd, vector, count);
}

static int OpenFile(int dirfd, const char* path, int flags, mode_t mode, const char* what) {
  if (callMode != CallsOff && InFolder(path)) {
    // O_CREAT makes it a create call even if the file is already there; the recording below looks
    // closer.
    const enum TCallKind kind = (flags & (O_CREAT | O_TRUNC)) != 0 ? CallCreate : CallOpen;
    if (!Proceed(kind, what, path, NULL, flags, 0)) return -1;
  }
  struct stat before;
  // Must be asked before the open, since afterwards the file exists either way.
  const int existed = recorder != NULL && NameInFolder(path) != NULL &&
                      syscall(SYS_newfstatat, dirfd, path, &before, AT_SYMLINK_NOFOLLOW) == 0;
  const int fd = (int)syscall(SYS_openat, dirfd, path, flags, mode);
  if (fd >= 0 && recorder != NULL && NameInFolder(path) != NULL) {
    // A new file is recorded as created, even with O_TRUNC. An existing one is recorded only if
    // O_TRUNC emptied it, as a truncation to size 0; O_CREAT alone changed nothing there.
    if (!existed && (flags & O_CREAT) != 0) Record(RecordedCreate, NameInFolder(path), NULL, InodeOf(fd), 0, NULL, 0);
    else if ((flags & O_TRUNC) != 0) Record(RecordedTruncate, NameInFolder(path), NULL, InodeOf(fd), 0, NULL, 0);
  }
  return fd;
}

static mode_t ModeArgument(int flags, va_list arguments) {
  // The mode may be read only when the caller had to pass one. O_TMPFILE also contains the
  // O_DIRECTORY bit, so testing for it whole would match plain folder opens; hence the inner flag.
  return (flags & (O_CREAT | __O_TMPFILE)) != 0 ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenFile(AT_FDCWD, path, flags, mode, "open");
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenFile(AT_FDCWD, path, flags, mode, "open");
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenFile(dirfd, path, flags, mode, "openat");
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenFile(dirfd, path, flags, mode, "openat");
}

// glibc headers send open calls without a mode here when built with _FORTIFY_SOURCE; without these
// two, such calls would go uncounted.
int __open_2(const char* path, int flags) { return OpenFile(AT_FDCWD, path, flags, 0, "open"); }
int __open64_2(const char* path, int flags) { return OpenFile(AT_FDCWD, path, flags, 0, "open"); }

int creat(const char* path, mode_t mode) {
  return OpenFile(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, "creat");
}

int creat64(const char* path, mode_t mode) { return creat(path, mode); }

int rename(const char* oldName, const char* newName) {
  if (!ProceedOnPath(CallRename, "rename", oldName, newName)) return -1;
  const int result = (int)syscall(SYS_renameat, AT_FDCWD, oldName, AT_FDCWD, newName);
  // A failed rename left the names as they were, so only success is recorded.
  if (result == 0) RecordOnPath(RecordedRename, oldName, newName);
  return result;
}

int renameat(int oldDir, const char* oldName, int newDir, const char* newName) {
  if (!ProceedOnPath(CallRename, "renameat", oldName, newName)) return -1;
  const int result = (int)syscall(SYS_renameat, oldDir, oldName, newDir, newName);
  if (result == 0) RecordOnPath(RecordedRename, oldName, newName);
  return result;
}

int renameat2(int oldDir, const char* oldName, int newDir, const char* newName, unsigned flags) {
  if (!ProceedOnPath(CallRename, "renameat2", oldName, newName)) return -1;
  const int result = (int)syscall(SYS_renameat2, oldDir, oldName, newDir, newName, flags);
  if (result == 0) RecordOnPath(RecordedRename, oldName, newName);
  return result;
}

int link(const char* oldName, const char* newName) {
  // Shares the rename kind in the mask, but is recorded as a link, because the old name stays.
  if (!ProceedOnPath(CallRename, "link", oldName, newName)) return -1;
  const int result = (int)syscall(SYS_linkat, AT_FDCWD, oldName, AT_FDCWD, newName, 0);
  if (result == 0) RecordOnPath(RecordedLink, oldName, newName);
  return result;
}

int linkat(int oldDir, const char* oldName, int newDir, const char* newName, int flags) {
  if (!ProceedOnPath(CallRename, "linkat", oldName, newName)) return -1;
  const int result = (int)syscall(SYS_linkat, oldDir, oldName, newDir, newName, flags);
  if (result == 0) RecordOnPath(RecordedLink, oldName, newName);
  return result;
}

int unlink(const char* path) {
  if (!ProceedOnPath(CallDelete, "unlink", path, NULL)) return -1;
  const int result = (int)syscall(SYS_unlinkat, AT_FDCWD, path, 0);
  if (result == 0) RecordOnPath(RecordedUnlink, path, NULL);
  return result;
}

int unlinkat(int dirfd, const char* path, int flags) {
  if (!ProceedOnPath(CallDelete, "unlinkat", path, NULL)) return -1;
  const int result = (int)syscall(SYS_unlinkat, dirfd, path, flags);
  if (result == 0) RecordOnPath(RecordedUnlink, path, NULL);
  return result;
}

// remove() deletes a file or an empty folder.
int remove(const char* path) {
  if (!ProceedOnPath(CallDelete, "remove", path, NULL)) return -1;
  const long result = syscall(SYS_unlinkat, AT_FDCWD, path, 0);
  if (result == 0) RecordOnPath(RecordedUnlink, path, NULL);
  // Linux answers EISDIR when a folder is unlinked as a file; only then is it removed as a folder.
  // Both attempts count as one call, and a removed folder is not recorded.
  if (result == 0 || errno != EISDIR) return (int)result;
  return (int)syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR);
}

int ftruncate(int fd, off_t length) {
  if (!ProceedOnDescriptor(CallTruncate, "ftruncate", fd, (long long)length, 0)) return -1;
  const int result = (int)syscall(SYS_ftruncate, fd, length);
  // The offset field carries the new size.
  if (result == 0) RecordOnDescriptor(RecordedTruncate, fd, (long long)length, NULL, 0);
  return result;
}

int ftruncate64(int fd, off_t length) { return ftruncate(fd, length); }

int truncate(const char* path, off_t length) {
  if (!ProceedOnPath(CallTruncate, "truncate", path, NULL)) return -1;
  RecordOnPath(RecordedUnsupported, path, NULL);
  return (int)syscall(SYS_truncate, path, length);
}

int truncate64(const char* path, off_t length) { return truncate(path, length); }

int fallocate(int fd, int mode, off_t offset, off_t length) {
  if (!ProceedOnDescriptor(CallTruncate, "fallocate", fd, (long long)offset, (long long)length)) return -1;
  RecordOnDescriptor(RecordedUnsupported, fd, 0, NULL, 0);
  return (int)syscall(SYS_fallocate, fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off_t offset, off_t length) { return fallocate(fd, mode, offset, length); }

// posix_fallocate gives the error number instead of setting errno.
int posix_fallocate(int fd, off_t offset, off_t length) {
  // Proceed has put the chosen error into errno, and this function's callers look for it in the
  // result.
  if (!ProceedOnDescriptor(CallTruncate, "posix_fallocate", fd, (long long)offset, (long long)length)) return errno;
  return syscall(SYS_fallocate, fd, 0, offset, length) == 0 ? 0 : errno;
}

int posix_fallocate64(int fd, off_t offset, off_t length) { return posix_fallocate(fd, offset, length); }

int fsync(int fd) {
  if (!ProceedOnDescriptor(CallSync, "fsync", fd, 0, 0)) return -1;
  const int result = (int)syscall(SYS_fsync, fd);
  // Only a successful sync is recorded, since a failed one promises nothing about the earlier
  // writes.
  if (result == 0) RecordOnDescriptor(RecordedSync, fd, 0, NULL, 0);
  return result;
}

int fdatasync(int fd) {
  if (!ProceedOnDescriptor(CallSync, "fdatasync", fd, 0, 0)) return -1;
  const int result = (int)syscall(SYS_fdatasync, fd);
  // Recorded just like fsync: the replay gets the same kind for both.
  if (result == 0) RecordOnDescriptor(RecordedSync, fd, 0, NULL, 0);
  return result;
}

int flock(int fd, int operation) {
  // Sleeps whatever the mode or the folder, and before unlocking too; lock calls are neither
  // counted nor recorded.
  if (lockStall > 0) usleep(lockStall);
  return (int)syscall(SYS_flock, fd, operation);
}
