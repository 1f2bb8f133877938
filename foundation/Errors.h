// Typed errors raised by the foundation and the engine. The engine shows nothing:
// callers (the user interface) catch these and show their text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Base of every error raised by the engine.
class EDbfError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A value that cannot be converted: a date that does not exist, a text that is not a
// boolean. Raised before any byte of the field changes.
class EConvertError : public EDbfError {
public:
  using EDbfError::EDbfError;
};

// FloatToFixed of a value whose integer part does not fit in 64 bits.
class EInvalidOp : public EDbfError {
public:
  using EDbfError::EDbfError;
};

// An input/output failure that must not pass silently (a log write, a record write
// that did not happen, a pack step that failed). Carries the operation, the path and
// the system's error text; what() joins them.
class EInOutError : public EDbfError {
public:
  EInOutError(std::string operation, std::string path, std::string systemText);
  const std::string& Operation() const { return operation_; }
  const std::string& Path() const { return path_; }
  const std::string& SystemText() const { return systemText_; }

private:
  std::string operation_;
  std::string path_;
  std::string systemText_;
};

// The change log could not be written after record Record() was stored: the
// change is in the table, only its log lines are missing. Repeating the change
// would make it twice (an append would store a second record).
class ELogAfterWriteError : public EInOutError {
public:
  ELogAfterWriteError(uint32_t record, std::string path, std::string systemText);
  uint32_t Record() const { return record_; }

private:
  uint32_t record_;
};

// The table's records are no longer those read before (another window or program
// changed it), so a command that rewrites the table from what it read refuses and
// writes nothing.
class ETableChangedError : public EInOutError {
public:
  ETableChangedError(std::string operation, std::string path);
};

// The table's files refuse the command as they are (a header that does not fit the
// file, a memo file that is missing, a file that is no table): nothing was written.
// what() is the reason for the user, in code page 1251.
class ETableRefusedError : public EDbfError {
public:
  using EDbfError::EDbfError;
};

// The text of errno (strerror) for EInOutError.
std::string SystemErrorText(int errorNumber);
