// The class reference and TFileHandle's class-level operations, which forward to it.
#include "foundation/unitUtils.h"

#include <cerrno>
#include <limits>

// Forwards the class-level operations to whatever object FileClass points at during the call, so a
// swap like the one in NewTableWithWrappedFiles affects later calls, not handles already made.
const TFileClass* FileClass = &PosixFileClass();

std::unique_ptr<TFileHandle> TFileHandle::NewFile() { return FileClass->NewFile(); }

bool TFileHandle::Exists(const std::string& fileName) { return FileClass->Exists(fileName); }

bool TFileHandle::Rename(const std::string& oldName, const std::string& newName) {
  return FileClass->Rename(oldName, newName);
}

bool TFileHandle::Delete(const std::string& fileName) { return FileClass->Delete(fileName); }

int64_t TFileHandle::SizeByName(const std::string& fileName) { return FileClass->SizeByName(fileName); }

TEntryKind TFileHandle::EntryKind(const std::string& fileName) { return FileClass->EntryKind(fileName); }

bool TFileHandle::RenameExactly(const std::string& oldName, const std::string& newName) {
  return FileClass->RenameExactly(oldName, newName);
}

bool TFileHandle::DeleteExactly(const std::string& fileName) { return FileClass->DeleteExactly(fileName); }

int32_t TFileHandle::SeekThrough64(int32_t offset, int origin) {
  const int64_t saved = Seek64(0, SeekFromCurrent);
  const int64_t target = Seek64(offset, origin);
  // Seek64 has already moved by now, so a target of 2147483648, one past the 32-bit maximum, is
  // undone through saved before -1 is returned.
  if (target > std::numeric_limits<int32_t>::max()) {
    Seek64(saved, SeekFromStart);
    return -1;
  }
  // A failed Seek64 gives -1, which passes the check above and is returned unchanged.
  return static_cast<int32_t>(target);
}

// Fails every call with ENOTSUP and leaves the buffer untouched; TFile has its own version built
// on pread.
int32_t TFileHandle::ReadAt(void*, int32_t, int64_t) {
  errno = ENOTSUP;
  return -1;
}
