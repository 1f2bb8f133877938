// Checked file steps of the whole-file operations (creation, packing): every failure
// raises EInOutError with the operation, the path and the system's error text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/unitUtils.h"

class TDBF_Data;

// Raises EInOutError for operation on path with the text of errno (EIO when errno
// says nothing).
[[noreturn]] void RaiseFileError(const std::string& operation, const std::string& path);
// Writes count bytes at the file's position; raises unless all were written.
void WriteAllBytes(TFileHandle& file, const std::string& path, const void* bytes, size_t count);
// Reads count bytes at the file's position; raises unless all were read.
void ReadAllBytes(TFileHandle& file, const std::string& path, void* bytes, size_t count);
// Creates path, a new file (TFileHandle::CreateExclusive), with bytes, and hands it
// to the storage. Raises when it cannot be created, written or flushed.
void WriteNewFile(const std::string& path, const std::string& bytes);
// Creates path, a new file (TFileHandle::CreateExclusive), as an empty memo file: one 512-byte header block of
// zero bytes, LastBlock 0, flushed to the storage. Raises when it cannot be
// created, written or flushed.
void CreateEmptyMemoFile(const std::string& path);
// The same in the dBase IV layout for blocks of blockBytes: the header block (at
// least 512 bytes) with the next free block behind it and the block size.
void CreateEmptyDbase4MemoFile(const std::string& path, uint32_t blockBytes);
// Opens a table with the retry kind (mode "r" or "rw", make buffer, read fields) or
// raises: a whole-file operation that went on without its table would replace it
// with an empty one, or report work it did not do. A table that refuses the open
// (TDBF_Data::RefusalReason: no table, damaged for writing) raises
// ETableRefusedError with the reason; a table that is not there (ENOENT) and any
// other failure EInOutError.
void OpenTableOrRaise(TDBF_Data& table, const std::string& basePath, const std::string& mode,
                      uint8_t retryKind = 1);
