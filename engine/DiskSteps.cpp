// Disk steps beside the file class: link targets, file access rights, folder sync.
#include "engine/DiskSteps.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "engine/FileSteps.h"
#include "foundation/PathCase.h"

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathIn(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string CanonicalFolder(const std::string& folder) {
  const std::unique_ptr<char, void (*)(void*)> resolved(realpath(folder.c_str(), nullptr), free);
  return resolved ? std::string(resolved.get()) : folder;
}

std::string LinkTarget(const std::string& path) {
  const std::string name = ResolveExistingName(path);
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  const std::unique_ptr<char, void (*)(void*)> target(realpath(name.c_str(), nullptr), free);
  // A dangling link names no file to replace: the caller's open has failed already.
  return target ? std::string(target.get()) : name;
}

void CopyFileAccess(const std::string& original, const std::string& replacement) {
  struct stat from {};
  struct stat to {};
  if (stat(original.c_str(), &from) != 0 || stat(replacement.c_str(), &to) != 0) return;
  // Owner and group first: chown may clear set-id bits that chmod then restores.
  const bool otherOwner = from.st_uid != to.st_uid || from.st_gid != to.st_gid;
  if (otherOwner && chown(replacement.c_str(), from.st_uid, from.st_gid) != 0 &&
      chown(replacement.c_str(), uid_t(-1), from.st_gid) != 0) {
    // Only the superuser may give a file away, and only a member may give it the
    // group: otherwise the replacement belongs to the user who rewrites the table,
    // as every file that user makes does, and the mode below still applies.
  }
  errno = 0;
  if (chmod(replacement.c_str(), from.st_mode & 07777) != 0)
    RaiseFileError("set access rights", replacement);
}

void SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  errno = 0;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    RaiseFileError("open folder", folder);
  }
  errno = 0;
  const bool synced = fsync(fd) == 0;
  const int cause = errno;
  close(fd);
  errno = cause;
  if (!synced) RaiseFileError("flush folder", folder);
}
