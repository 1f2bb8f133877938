// The copies a repair keeps: made on the disk directly, beside the table.
#include "operations/TableBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "foundation/Errors.h"
#include "foundation/PathCase.h"

namespace {

// Closes a descriptor when it goes out of scope.
class TDescriptor {
public:
  explicit TDescriptor(int fd) : fd_(fd) {}
  ~TDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return fd_; }

private:
  int fd_;
};

void CopyBytes(int from, int to, const std::string& source, const std::string& target) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseFileError("read", source);
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) RaiseFileError("write", target);
      done += put;
    }
  }
}

// The copy of source under target, which must not exist: false when it does.
bool CopyUnderNewName(const std::string& source, const std::string& target) {
  errno = 0;
  const TDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.Get() < 0) RaiseFileError("open", source);
  struct stat info {};
  if (::fstat(from.Get(), &info) != 0) RaiseFileError("measure", source);
  const mode_t mode = info.st_mode & 0777;
  errno = 0;
  const TDescriptor to(::open(target.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode));
  if (to.Get() < 0 && errno == EEXIST) return false;
  if (to.Get() < 0) RaiseFileError("create copy", target);
  CopyBytes(from.Get(), to.Get(), source, target);
  errno = 0;
  if (::fsync(to.Get()) != 0) RaiseFileError("flush", target);
  SyncFolderOf(target);
  return true;
}

// "/d/T.DBF" -> "/d/T" and ".DBF".
void SplitExtension(const std::string& path, std::string& stem, std::string& extension) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    stem = path;
    extension.clear();
  } else {
    stem = path.substr(0, dot);
    extension = path.substr(dot);
  }
}

}  // namespace

std::vector<std::string> KeepOriginalCopies(const std::string& basePath) {
  std::vector<std::string> sources = {ResolveExistingName(basePath + ".dbf")};
  const std::string memo = ResolveExistingName(basePath + ".dbt");
  if (FileExistsInAnyCase(memo)) sources.push_back(memo);
  for (unsigned number = 1;; ++number) {
    const std::string suffix = number == 1 ? ".orig" : ".orig." + std::to_string(number);
    std::vector<std::string> targets;
    bool taken = false;
    for (const std::string& source : sources) {
      std::string stem, extension;
      SplitExtension(source, stem, extension);
      targets.push_back(stem + suffix + extension);
      taken = taken || FileExistsInAnyCase(targets.back());
    }
    if (taken) continue;
    std::vector<std::string> made;
    for (size_t i = 0; i < sources.size(); ++i) {
      // Taken in between (another program): the copies made so far stay, the pair
      // goes on under the next number.
      if (!CopyUnderNewName(sources[i], targets[i])) break;
      made.push_back(targets[i]);
    }
    if (made.size() == sources.size()) return made;
  }
}
