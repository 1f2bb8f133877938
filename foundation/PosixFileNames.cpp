// TFile's class-level operations (by file name) and the class reference of TFile.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/PathCase.h"
#include "foundation/unitUtils.h"

bool TFile::ExistsByName(const std::string& fileName) { return FileExistsInAnyCase(fileName); }

bool TFile::RenameByName(const std::string& oldName, const std::string& newName) {
  const std::string source = ResolveExistingName(oldName);
  // A target that exists in another letter case is replaced under its own name
  // (x_tmp.dbf over DATA.dbf replaces DATA.DBF). When the target resolves to the
  // source itself, the caller is changing the letter case: use the name as given.
  std::string target = ResolveExistingName(newName);
  if (target == source) target = newName;
  return rename(source.c_str(), target.c_str()) == 0;
}

bool TFile::DeleteByName(const std::string& fileName) {
  return unlink(ResolveExistingName(fileName).c_str()) == 0;
}

int64_t TFile::SizeOfName(const std::string& fileName) {
  struct stat info {};
  if (stat(ResolveExistingName(fileName).c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

TEntryKind TFile::EntryKindOfName(const std::string& fileName) {
  struct stat info {};
  if (lstat(fileName.c_str(), &info) != 0) return TEntryKind::None;
  return S_ISREG(info.st_mode) ? TEntryKind::File : TEntryKind::Other;
}

namespace {

class TPosixFileClass final : public TFileClass {
public:
  std::unique_ptr<TFileHandle> NewFile() const override { return std::make_unique<TFile>(); }
  bool Exists(const std::string& fileName) const override { return TFile::ExistsByName(fileName); }
  bool Rename(const std::string& oldName, const std::string& newName) const override {
    return TFile::RenameByName(oldName, newName);
  }
  bool Delete(const std::string& fileName) const override { return TFile::DeleteByName(fileName); }
  int64_t SizeByName(const std::string& fileName) const override { return TFile::SizeOfName(fileName); }
  TEntryKind EntryKind(const std::string& fileName) const override { return TFile::EntryKindOfName(fileName); }
  bool RenameExactly(const std::string& oldName, const std::string& newName) const override {
    return rename(oldName.c_str(), newName.c_str()) == 0;
  }
  bool DeleteExactly(const std::string& fileName) const override { return unlink(fileName.c_str()) == 0; }
};

}  // namespace

const TFileClass& PosixFileClass() {
  static const TPosixFileClass instance;
  return instance;
}
