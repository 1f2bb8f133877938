// Why a file cannot be opened for writing at this moment.
#include "foundation/WriteRefusal.h"

#include <cerrno>

#include "foundation/unitUtils.h"

TWriteRefusal WriteRefusalOf(const std::string& fileName) {
  const auto file = TFileHandle::NewFile();
  errno = 0;
  if (file->Open(fileName, OpenReadWrite)) return TWriteRefusal::None;
  // The open leaves the errno of the call that failed: open() for the rights, flock or
  // the record lock for a file held by another open (EAGAIN is EWOULDBLOCK on Linux).
  switch (errno) {
    case ENOENT: return TWriteRefusal::Missing;
    case EACCES:
    case EPERM:
    case EROFS: return TWriteRefusal::ReadOnly;
    case EWOULDBLOCK: return TWriteRefusal::InUse;
    default: return TWriteRefusal::Other;
  }
}
