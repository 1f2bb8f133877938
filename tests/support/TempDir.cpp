/*
 * Makes and removes a test's folder and moves whole files to and from strings. Both file helpers
 * open in binary mode and throw when the file cannot be opened.
 */
#include "tests/support/TempDir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

TTempDir::TTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the name it made over the X's in pattern, so dir_ is set from it afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ignored;  // a leftover folder must not fail the test that made it
  std::filesystem::remove_all(dir_, ignored);
}

std::string TTempDir::Path(const std::string& name) const { return (dir_ / name).string(); }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  // The stream closes on return, so the bytes can be read back at once.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
