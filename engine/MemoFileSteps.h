// The checked file steps that every memo layout's reader and writer share: the
// error of a failed memo file call, a write of bytes at a place, and the end of a
// memo write (flushed to the storage, or at least handed to the file).
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

#include "foundation/Errors.h"
#include "foundation/unitUtils.h"

[[noreturn]] inline void RaiseMemoError(const std::string& operation, const TFileHandle& file) {
  throw EInOutError(operation, file.Path, SystemErrorText(errno != 0 ? errno : EIO));
}

// A memo byte that did not reach the file would leave the record pointing at garbage:
// the caller has not changed the record yet, so it is reported.
inline void WriteMemoBytesAt(TFileHandle& file, uint64_t offset, const void* bytes, size_t count) {
  errno = 0;
  if (file.Seek64(int64_t(offset), SeekFromStart) != int64_t(offset) ||
      file.Write(bytes, int32_t(count)) != int32_t(count))
    throw EInOutError("write memo", file.Path, SystemErrorText(errno != 0 ? errno : ENOSPC));
}

// With flush the text is on the storage when this returns; without it, it still
// reaches the file here, and a failure of that raises here: measuring the file
// writes what the file object holds back.
inline void FinishMemoWrite(TFileHandle& file, bool flush) {
  errno = 0;
  if (flush) {
    if (!file.Flush()) RaiseMemoError("flush memo file", file);
  } else if (file.Size() < 0) {
    RaiseMemoError("measure memo file", file);
  }
}
