// The bytes of a table's data and memo files, kept so that a sweep can put the table
// back as it was before each of its runs.
#pragma once

#include <string>

struct TSavedTable {
  std::string Data;  // base path + ".dbf"
  std::string Memo;  // base path + ".dbt"

  // Reads both files of basePath; throws std::runtime_error when one cannot be read.
  static TSavedTable Of(const std::string& basePath);
  // Writes both files at basePath: the saved table again, or a copy under another name.
  void WriteTo(const std::string& basePath) const;
};
