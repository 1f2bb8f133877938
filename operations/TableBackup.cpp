// The copies a repair keeps: made on the disk directly, beside the table.
#include "operations/TableBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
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

// The temporary copies of a backup, hidden beside their final names; those still
// there when it goes out of scope (not yet named, or named and left over) are
// removed.
class TTemporaryCopies {
public:
  TTemporaryCopies() = default;
  ~TTemporaryCopies() { RemoveAll(); }
  TTemporaryCopies(const TTemporaryCopies&) = delete;
  TTemporaryCopies& operator=(const TTemporaryCopies&) = delete;

  // Copies source into a new file beside it, created exclusively under a hidden name
  // no file has, flushed to the storage; gives its path.
  const std::string& Add(const std::string& source) {
    errno = 0;
    const TDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.Get() < 0) RaiseFileError("open", source);
    struct stat info {};
    if (::fstat(from.Get(), &info) != 0) RaiseFileError("measure", source);
    // Joined by appends: GCC 12's Release build takes a literal joined to a temporary
    // string for an overlapping copy.
    std::string hidden(1, '.');
    hidden += FileNameOf(source);
    hidden += '.';
    const std::string stem = PathIn(FolderOf(source), hidden);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string path = stem + std::to_string(random() % 1000000000) + ".tmp";
      errno = 0;
      const TDescriptor to(
          ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777));
      if (to.Get() < 0 && errno == EEXIST) continue;
      if (to.Get() < 0) RaiseFileError("create copy", path);
      paths_.push_back(path);
      CopyBytes(from.Get(), to.Get(), source, path);
      errno = 0;
      if (::fsync(to.Get()) != 0) RaiseFileError("flush", path);
      return paths_.back();
    }
    errno = EEXIST;
    RaiseFileError("create copy", stem + "tmp");
  }

  // Removes the temporary names; the copies named stay under their final names.
  void RemoveAll() {
    for (const std::string& path : paths_) ::unlink(path.c_str());
    paths_.clear();
  }

private:
  std::vector<std::string> paths_;
};

// Gives the complete copy at temporary the name target, which must not exist: false
// when it does. A second name by link (the temporary goes when the copies do); on a
// file system without links, a rename that refuses to replace.
bool NameCopy(const std::string& temporary, const std::string& target) {
  errno = 0;
  if (::link(temporary.c_str(), target.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) RaiseFileError("name copy", target);
  errno = 0;
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  RaiseFileError("name copy", target);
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
  TTemporaryCopies copies;
  std::vector<std::string> temporaries;
  for (const std::string& source : sources) temporaries.push_back(copies.Add(source));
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
      // Taken in between (another program): the copies named so far stay, the pair
      // goes on under the next number.
      if (!NameCopy(temporaries[i], targets[i])) break;
      made.push_back(targets[i]);
    }
    if (made.size() == sources.size()) {
      copies.RemoveAll();
      SyncFolderOf(made.front());
      return made;
    }
  }
}
