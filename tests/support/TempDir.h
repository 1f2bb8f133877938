// A fresh temporary folder for one test or benchmark, removed with everything in it at
// the end.
#pragma once

#include <filesystem>
#include <string>

class TTempDir {
public:
  // The folder's name is the prefix and six random characters.
  explicit TTempDir(const std::string& prefix = "dbf-test");
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  // The folder joined with a name, as a string (a base path or a file name).
  std::string Path(const std::string& name) const;

private:
  std::filesystem::path dir_;
};

// Whole-file helpers for tests.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
