// A table object whose file objects wrap those of the file class in use: the memo
// readers that serve a table's memo reads from memory (TMemoReadAhead,
// TMemoReadWindow) are given to a table this way, and share their seek rule.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "engine/DBF_File.h"
#include "foundation/unitUtils.h"

// True for a memo file's name: ending in ".dbt" or ".fpt" in any letter case.
inline bool IsMemoFileName(const std::string& fileName) {
  for (const std::string extension : {".dbt", ".fpt"}) {
    if (fileName.size() < extension.size()) continue;
    if (std::equal(extension.begin(), extension.end(), fileName.end() - extension.size(),
                   [](char e, char c) { return e == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }))
      return true;
  }
  return false;
}

// The position a seek of a file held in memory reaches from position in a file of
// size bytes (TSeekOrigin origin); -1 for an unknown origin, an overflow or a place
// before the start.
inline int64_t SoughtPosition(int64_t position, int64_t size, int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case SeekFromStart: base = 0; break;
    case SeekFromCurrent: base = position; break;
    case SeekFromEnd: base = size; break;
    default: return -1;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  return target;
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
