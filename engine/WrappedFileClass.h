// A table object whose file objects wrap those of the file class in use: the memo
// readers that serve a table's memo reads from memory (TMemoReadAhead,
// TMemoReadWindow) are given to a table this way.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "engine/DBF_File.h"
#include "foundation/unitUtils.h"

// True for a memo file's name: ending in ".dbt" in any letter case.
inline bool IsMemoFileName(const std::string& fileName) {
  static const std::string extension = ".dbt";
  if (fileName.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), fileName.end() - extension.size(),
                    [](char e, char c) { return e == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
}

// Makes THandle objects over the files of another class; the rest forwards.
template <class THandle>
class TWrappedFileClass final : public TFileClass {
public:
  explicit TWrappedFileClass(const TFileClass& inner) : inner_(inner) {}
  std::unique_ptr<TFileHandle> NewFile() const override { return std::make_unique<THandle>(inner_.NewFile()); }
  bool Exists(const std::string& fileName) const override { return inner_.Exists(fileName); }
  bool Rename(const std::string& oldName, const std::string& newName) const override {
    return inner_.Rename(oldName, newName);
  }
  bool Delete(const std::string& fileName) const override { return inner_.Delete(fileName); }
  int64_t SizeByName(const std::string& fileName) const override { return inner_.SizeByName(fileName); }
  TEntryKind EntryKind(const std::string& fileName) const override { return inner_.EntryKind(fileName); }
  bool RenameExactly(const std::string& oldName, const std::string& newName) const override {
    return inner_.RenameExactly(oldName, newName);
  }
  bool DeleteExactly(const std::string& fileName) const override { return inner_.DeleteExactly(fileName); }

private:
  const TFileClass& inner_;
};

// A closed table object whose file objects are THandle objects over those of the
// file class in use. The table object makes its file objects when it is made: the
// wrapping class is in use for that alone.
template <class THandle>
std::unique_ptr<TDBF_Data> NewTableWithWrappedFiles() {
  const TWrappedFileClass<THandle> wrapped(*FileClass);
  const TFileClass* previous = FileClass;
  FileClass = &wrapped;
  try {
    auto table = std::make_unique<TDBF_Data>();
    FileClass = previous;
    return table;
  } catch (...) {
    FileClass = previous;
    throw;
  }
}
