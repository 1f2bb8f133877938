// A file class whose files live in memory, for tests of the engine without a disk.
//
// Files are named byte strings; names are compared exactly (no letter-case lookup).
// File objects behave as TFile does: Open never creates, every open is exclusive (a
// second open of a file that an object holds open fails until that object closes),
// reads at the end give fewer bytes or 0, writes past the end extend the file (a gap
// is filled with zero bytes), seeks to a negative position fail. Delete and Rename
// work also on a file that is open, as on POSIX: an open object keeps its bytes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/unitUtils.h"

class TMemoryFileClass final : public TFileClass {
public:
  TMemoryFileClass();

  std::unique_ptr<TFileHandle> NewFile() const override;
  bool Exists(const std::string& fileName) const override;
  bool Rename(const std::string& oldName, const std::string& newName) const override;
  bool Delete(const std::string& fileName) const override;
  int64_t SizeByName(const std::string& fileName) const override;
  // Memory files have exact names only and no links: the plain operations.
  TEntryKind EntryKind(const std::string& fileName) const override {
    return Exists(fileName) ? TEntryKind::File : TEntryKind::None;
  }
  bool RenameExactly(const std::string& oldName, const std::string& newName) const override {
    return Rename(oldName, newName);
  }
  bool DeleteExactly(const std::string& fileName) const override { return Delete(fileName); }

  // Creates or replaces a file with the bytes.
  void SetFile(const std::string& fileName, const std::string& bytes);
  // The bytes of a file; throws std::out_of_range when there is none.
  std::string FileBytes(const std::string& fileName) const;
  // The names of all files, sorted.
  std::vector<std::string> FileNames() const;
  // True while some file object holds the file open.
  bool IsFileOpen(const std::string& fileName) const;

  // One file's storage, shared by its name entry and the objects that opened it.
  struct TStorage {
    std::string bytes;
    bool open = false;
  };
  using TFiles = std::map<std::string, std::shared_ptr<TStorage>>;

private:
  std::shared_ptr<TFiles> files_;
};
