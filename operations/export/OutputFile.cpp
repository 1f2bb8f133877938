// The crash-safe output of an export: a temporary file beside OUT, renamed over it
// once written and flushed.
#include "operations/export/OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Errors.h"

namespace {

[[noreturn]] void Raise(const std::string& operation, const std::string& path, int error) {
  throw EInOutError(operation, path, SystemErrorText(error == 0 ? EIO : error));
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that OUT names: through a chain of symbolic links to the file they lead
// to (which need not exist yet), so that the link stays a link.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    char target[PATH_MAX];
    const ssize_t size = readlink(path.c_str(), target, sizeof target - 1);
    if (size < 0) return path;
    const std::string link(target, size_t(size));
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  return path;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // A folder that cannot be flushed still holds the renamed file; the rename is
  // what makes the switch, the flush only hastens it to the storage.
  (void)fsync(fd);
  ::close(fd);
}

}  // namespace

TReplacingFile::TReplacingFile(const std::string& outPath) : targetPath_(FollowLinks(outPath)) {
  mode_t mode = 0666;
  struct stat info {};
  const bool exists = ::stat(targetPath_.c_str(), &info) == 0;
  if (exists) {
    if (S_ISDIR(info.st_mode)) Raise("write the export", targetPath_, EISDIR);
    if (access(targetPath_.c_str(), W_OK) != 0) Raise("write the export", targetPath_, errno);
    mode = info.st_mode & 07777;
  }
  const std::string folder = FolderOf(targetPath_);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporaryPath_ = folder + "/." + NameOf(targetPath_) + "." + std::to_string(random() % 1000000000) + ".tmp";
    fd_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) Raise("create the export file", temporaryPath_, errno);
  }
  if (fd_ < 0) Raise("create the export file", temporaryPath_, EEXIST);
  // The rights of the file replaced; a new file gets those of the umask.
  if (exists && fchmod(fd_, mode) != 0) {
    const int error = errno;
    ::close(fd_);
    ::unlink(temporaryPath_.c_str());
    Raise("set the rights of the export file", temporaryPath_, error);
  }
}

TReplacingFile::~TReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporaryPath_.c_str());
}

void TReplacingFile::CloseForOthers() {
  if (fd_ >= 0 && ::close(fd_) != 0) {
    fd_ = -1;
    Raise("write the export file", temporaryPath_, errno);
  }
  fd_ = -1;
}

void TReplacingFile::Commit() {
  // A library that wrote the file through its own descriptor: it is opened again
  // for the flush.
  const int fd = fd_ >= 0 ? fd_ : ::open(temporaryPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Raise("open the export file", temporaryPath_, errno);
  const bool synced = fsync(fd) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  fd_ = -1;
  if (!synced) Raise("flush the export file", temporaryPath_, syncError);
  if (!closed) Raise("write the export file", temporaryPath_, closeError);
  if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) Raise("rename the export file", targetPath_, errno);
  committed_ = true;
  SyncFolder(FolderOf(targetPath_));
}

TOutputStream::TOutputStream(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), text_(BlockBytes + BlockBytes / 4) {}

void TOutputStream::Drain() {
  Write(std::string_view());
}

void TOutputStream::Write(std::string_view bytes) {
  for (std::string_view part : {std::string_view(text_.data(), text_.size()), bytes}) {
    size_t done = 0;
    while (done < part.size()) {
      const ssize_t written = ::write(fd_, part.data() + done, part.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) Raise("write the export", path_, written < 0 ? errno : ENOSPC);
      done += size_t(written);
    }
    text_.clear();
  }
}
