// TFile: the POSIX file object with an exclusive flock and record lock, a read
// buffer and a write-behind buffer for runs of back-to-back writes.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/PathCase.h"
#include "foundation/unitUtils.h"

// The bytes of one window of the file, read with one pread. Only this object
// writes the file while it is open (the lock keeps every other open out), so the
// window stays valid as long as this object's writes are copied into it.
struct TFile::TReadBuffer {
  static constexpr int64_t Capacity = 64 * 1024;
  std::vector<char> bytes = std::vector<char>(Capacity);
  int64_t start = 0;
  int64_t length = 0;  // 0: empty

  void Clear() { length = 0; }
  bool Holds(int64_t position) const { return position >= start && position < start + length; }
};

// Bytes written back to back after a first write that went to the file: a run of
// records (a sort writing the table back) becomes a few large writes. The first
// write of a run is never held, so whoever writes at a new place (the header at
// close, a memo header) learns of a failure of the held bytes before its own write.
// Held bytes that fail to reach the file leave their error behind (failedError):
// from then on every read, write, Size and Flush fails with it until Close, so no
// later call can succeed as if they had been written, nor read the file without them.
struct TFile::TWriteBuffer {
  static constexpr int64_t Capacity = 64 * 1024;
  std::vector<char> bytes = std::vector<char>(Capacity);
  int64_t start = 0;
  int64_t length = 0;    // held bytes at start
  int64_t runEnd = -1;   // where the last write ended; -1 when no run
  int failedError = 0;   // errno of held bytes that did not reach the file

  bool Continues(int64_t position, int64_t count) const {
    return position == runEnd && length + count <= Capacity && (length == 0 || start + length == position);
  }
};

namespace {

std::string FileNamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// pread that goes on after interruptions; -1 on error.
ssize_t PositionalRead(int fd, char* destination, size_t count, int64_t position) {
  ssize_t result;
  do {
    result = pread(fd, destination, count, static_cast<off_t>(position));
  } while (result < 0 && errno == EINTR);
  return result;
}

// A record lock over the whole file beside the flock, so that programs that lock
// with fcntl or lockf are kept out too (flock and POSIX locks do not see each
// other). An open file description lock belongs to the open file like flock, so a
// second open in this process fails as well. A read-only descriptor cannot hold a
// write lock: it takes a read lock, which still keeps every writer out.
bool LockRecords(int fd, int flags) {
  struct flock range {};
  range.l_type = (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;  // to the end of the file, however it grows
  return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Why a file that is not a regular file cannot be a table's file.
int NotRegularFileError(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return ESPIPE;
  return ENODEV;
}

constexpr int NameRaceAttempts = 100;
constexpr int NameRaceLost = -2;

// Opens name and takes both locks: the descriptor, -1 on failure (errno set), or
// NameRaceLost when the name no longer leads to the locked file.
int OpenLockedFile(const std::string& name, int flags) {
  int fd;
  do {
    // A created file gets the rights the user's umask leaves of read and write for
    // all. O_NONBLOCK: the open of a FIFO must not wait for a writer; it is refused
    // below, as is every file that is not a regular file.
    fd = open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (fd == 0) {
    // Handle 0 means closed: move a descriptor that got number 0 (stdin closed).
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    if (moved < 0) return -1;
    fd = moved;
  }
  const auto fail = [fd](int cause) {
    close(fd);
    errno = cause;
    return -1;
  };
  struct stat info {};
  if (fstat(fd, &info) != 0) return fail(errno);
  if (!S_ISREG(info.st_mode)) return fail(NotRegularFileError(info.st_mode));
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return fail(errno);
  // The locks are what make the open exclusive: without them the open fails.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !LockRecords(fd, flags)) return fail(errno);
  // The lock must be on the file that has the name: a file renamed over the name
  // since the open (a pack of another program) is the table now.
  struct stat named {};
  if (stat(name.c_str(), &named) != 0) return fail(errno);
  if (named.st_dev != info.st_dev || named.st_ino != info.st_ino) {
    close(fd);
    return NameRaceLost;
  }
  // A created file is emptied only once the locks are held, as O_TRUNC would empty a
  // file that another object holds open.
  if ((flags & O_CREAT) != 0 && (flags & O_EXCL) == 0 && ftruncate(fd, 0) != 0) return fail(errno);
  return fd;
}

}  // namespace

TFile::TFile()
    : readBuffer_(std::make_unique<TReadBuffer>()), writeBuffer_(std::make_unique<TWriteBuffer>()) {}

TFile::~TFile() { Close(); }

bool TFile::OpenDescriptor(const std::string& fileName, int flags, bool exact) {
  Close();
  Path = fileName;
  Name = FileNamePart(fileName);
  if (flags < 0) return false;  // not an open mode
  // Another program may rename a new file over the name between the open and the
  // lock; the next attempt opens the file that has the name then.
  for (int attempt = 0; attempt < NameRaceAttempts; ++attempt) {
    const std::string name = exact ? fileName : ResolveExistingName(fileName);
    const int fd = OpenLockedFile(name, flags);
    if (fd == NameRaceLost) continue;
    if (fd < 0) return false;
    Handle = fd;
    position_ = 0;
    readBuffer_->Clear();
    writeBuffer_->length = 0;
    writeBuffer_->runEnd = -1;
    writeBuffer_->failedError = 0;
    return true;
  }
  errno = EAGAIN;
  return false;
}

bool TFile::Open(const std::string& fileName, int mode) {
  switch (mode) {
    case OpenRead: return OpenDescriptor(fileName, O_RDONLY);
    case OpenWrite: return OpenDescriptor(fileName, O_WRONLY);
    case OpenReadWrite: return OpenDescriptor(fileName, O_RDWR);
    default: return OpenDescriptor(fileName, -1);
  }
}

bool TFile::IsOpen() const { return Handle > 0; }

bool TFile::CreateNew(const std::string& fileName) { return OpenDescriptor(fileName, O_RDWR | O_CREAT); }

bool TFile::CreateExclusive(const std::string& fileName) {
  return OpenDescriptor(fileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, true);
}

int32_t TFile::Read(void* buffer, int32_t count) {
  if (!IsOpen() || count < 0 || !WriteHeldBytes()) return -1;
  auto* destination = static_cast<char*>(buffer);
  int64_t done = 0;
  TReadBuffer& window = *readBuffer_;
  while (done < count) {
    const int64_t at = position_ + done;
    if (!window.Holds(at)) {
      const int64_t wanted = count - done;
      if (wanted >= TReadBuffer::Capacity) {
        // A large read goes straight to the caller's buffer.
        const ssize_t n = PositionalRead(Handle, destination + done, static_cast<size_t>(wanted), at);
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
        continue;
      }
      const ssize_t n = PositionalRead(Handle, window.bytes.data(), TReadBuffer::Capacity, at);
      if (n < 0) {
        window.Clear();
        return -1;
      }
      window.start = at;
      window.length = n;
      if (n == 0) break;  // end of the file
    }
    const int64_t n = std::min<int64_t>(count - done, window.start + window.length - at);
    std::memcpy(destination + done, window.bytes.data() + (at - window.start), static_cast<size_t>(n));
    done += n;
  }
  position_ += done;
  return static_cast<int32_t>(done);
}

bool TFile::WriteHeldBytes() {
  TWriteBuffer& held = *writeBuffer_;
  if (held.failedError == 0 && held.length > 0) {
    const int64_t length = held.length;
    held.length = 0;
    errno = 0;
    // A short write without an error code means the storage is full.
    if (WriteAt(held.bytes.data(), length, held.start) != length) held.failedError = errno != 0 ? errno : ENOSPC;
  }
  if (held.failedError == 0) return true;
  errno = held.failedError;
  return false;
}

int64_t TFile::WriteAt(const char* source, int64_t count, int64_t position) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = pwrite(Handle, source + done, static_cast<size_t>(count - done),
                             static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

int32_t TFile::Write(const void* buffer, int32_t count) {
  if (!IsOpen() || count < 0) return -1;
  const auto* source = static_cast<const char*>(buffer);
  TWriteBuffer& held = *writeBuffer_;
  if (held.failedError != 0) {
    errno = held.failedError;
    return -1;
  }
  int64_t done;
  if (count > 0 && held.Continues(position_, count)) {
    if (held.length == 0) held.start = position_;
    std::memcpy(held.bytes.data() + held.length, source, static_cast<size_t>(count));
    held.length += count;
    done = count;
  } else {
    // Bytes held from the run before go first; their failure is this write's failure.
    if (!WriteHeldBytes()) {
      held.runEnd = -1;
      return -1;
    }
    done = WriteAt(source, count, position_);
  }
  held.runEnd = position_ + done;
  // Keep the read window equal to the file where the written bytes overlap it.
  TReadBuffer& window = *readBuffer_;
  const int64_t from = std::max(position_, window.start);
  const int64_t to = std::min(position_ + done, window.start + window.length);
  if (from < to) {
    std::memcpy(window.bytes.data() + (from - window.start), source + (from - position_), static_cast<size_t>(to - from));
  }
  if (done == 0 && count > 0) return -1;
  position_ += done;
  return static_cast<int32_t>(done);
}

int64_t TFile::Seek64(int64_t offset, int origin) {
  if (!IsOpen()) return -1;
  int64_t base;
  switch (origin) {
    case SeekFromStart: base = 0; break;
    case SeekFromCurrent: base = position_; break;
    case SeekFromEnd: base = Size(); break;
    default: return -1;
  }
  int64_t target;
  if (base < 0 || __builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  position_ = target;
  return target;
}

int32_t TFile::Seek(int32_t offset, int origin) { return SeekThrough64(offset, origin); }

bool TFile::Flush() { return IsOpen() && WriteHeldBytes() && fsync(Handle) == 0; }

void TFile::Close() {
  if (Handle > 0) {
    // Held bytes remain only when neither a write at another place, nor Size or
    // Flush, followed them: a caller that must know they arrived asks one of those
    // first (the table object writes its header, the packs flush).
    WriteHeldBytes();
    close(Handle);  // closing the descriptor releases the locks
  }
  Handle = 0;
  position_ = 0;
  readBuffer_->Clear();
  writeBuffer_->length = 0;
  writeBuffer_->runEnd = -1;
  writeBuffer_->failedError = 0;
  Path.clear();
  Name.clear();
}

int64_t TFile::Size() {
  struct stat info {};
  if (!IsOpen() || !WriteHeldBytes() || fstat(Handle, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool TFile::ReadsConcurrently() const {
  return IsOpen() && writeBuffer_->length == 0 && writeBuffer_->failedError == 0;
}

int32_t TFile::ReadAt(void* buffer, int32_t count, int64_t position) {
  if (!ReadsConcurrently() || count < 0 || position < 0) {
    errno = EBADF;
    return -1;
  }
  auto* destination = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n =
        PositionalRead(Handle, destination + done, static_cast<size_t>(count - done), position + done);
    if (n < 0) return -1;
    if (n == 0) break;  // end of the file
    done += n;
  }
  return static_cast<int32_t>(done);
}
