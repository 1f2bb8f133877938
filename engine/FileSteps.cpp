// Checked file steps of the whole-file operations.
#include "engine/FileSteps.h"

#include <cerrno>
#include <memory>

#include "engine/DBF_File.h"
#include "engine/MemoLayout.h"
#include "foundation/Errors.h"

void RaiseFileError(const std::string& operation, const std::string& path) {
  // The file layer reports failure by its results only; errno is the best account
  // of the cause that is left, and EIO stands in when it holds nothing.
  const int cause = errno != 0 ? errno : EIO;
  throw EInOutError(operation, path, SystemErrorText(cause));
}

void WriteAllBytes(TFileHandle& file, const std::string& path, const void* bytes, size_t count) {
  errno = 0;
  if (file.Write(bytes, static_cast<int32_t>(count)) != static_cast<int32_t>(count))
    RaiseFileError("write", path);
}

void ReadAllBytes(TFileHandle& file, const std::string& path, void* bytes, size_t count) {
  errno = 0;
  if (file.Read(bytes, static_cast<int32_t>(count)) != static_cast<int32_t>(count))
    RaiseFileError("read", path);
}

void WriteNewFile(const std::string& path, const std::string& bytes) {
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  errno = 0;
  if (!file->CreateExclusive(path)) RaiseFileError("create", path);
  WriteAllBytes(*file, path, bytes.data(), bytes.size());
  errno = 0;
  if (!file->Flush()) RaiseFileError("flush", path);
}

void CreateEmptyMemoFile(const std::string& path) {
  std::unique_ptr<TFileHandle> memo = TFileHandle::NewFile();
  errno = 0;
  if (!memo->CreateExclusive(path)) RaiseFileError("create memo file", path);
  const uint8_t header[MemoBlockSize] = {};
  WriteAllBytes(*memo, path, header, sizeof header);
  errno = 0;
  if (!memo->Flush()) RaiseFileError("flush", path);
}

void OpenTableOrRaise(TDBF_Data& table, const std::string& basePath, const std::string& mode,
                      uint8_t retryKind) {
  errno = 0;
  if (table.Open(basePath, mode, retryKind, true, true)) return;
  // A table that is not there is the file error it always was (ENOENT, with its path).
  if (!table.RefusalReason().empty() && TFileHandle::Exists(basePath + ".dbf"))
    throw ETableRefusedError(table.RefusalReason());
  if (!TFileHandle::Exists(basePath + ".dbf")) errno = ENOENT;
  RaiseFileError(mode == "r" ? "open table for reading" : "open table for writing",
                   basePath + ".dbf");
}
