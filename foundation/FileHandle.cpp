// The class reference and TFileHandle's class-level operations, which forward to it.
#include "foundation/unitUtils.h"

const TFileClass* FileClass = &PosixFileClass();

std::unique_ptr<TFileHandle> TFileHandle::NewFile() { return FileClass->NewFile(); }

bool TFileHandle::Exists(const std::string& fileName) { return FileClass->Exists(fileName); }

bool TFileHandle::Rename(const std::string& oldName, const std::string& newName) {
  return FileClass->Rename(oldName, newName);
}

bool TFileHandle::Delete(const std::string& fileName) { return FileClass->Delete(fileName); }

int64_t TFileHandle::SizeByName(const std::string& fileName) { return FileClass->SizeByName(fileName); }
