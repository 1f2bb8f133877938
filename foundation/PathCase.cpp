/*
 * Finds a file whose name may differ in ASCII letter case: the exact path is tried first, and only
 * if that fails is the folder listed and compared entry by entry. The existence test works on the
 * name so found.
 */
#include "foundation/PathCase.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace {

bool SameIgnoringAsciiCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return a[i] == '\0' && i == b.size();
}

}  // namespace

std::string ResolveExistingName(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a link with a missing target counts as an existing name.
  if (path.empty() || lstat(path.c_str(), &info) == 0) return path;
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return path;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return path;
  while (const dirent* entry = readdir(dir.get())) {
    if (SameIgnoringAsciiCase(entry->d_name, name)) {
      return slash == std::string::npos ? std::string(entry->d_name) : folder + entry->d_name;
    }
  }
  return path;
}

bool FileExistsInAnyCase(const std::string& path) {
  struct stat info {};
  // stat follows links: one to a folder or to nothing gives false.
  return stat(ResolveExistingName(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}
