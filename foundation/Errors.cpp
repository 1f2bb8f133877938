/*
 * Builds the messages of the input/output errors: the derived classes pass their own wording to
 * EInOutError, whose constructor joins operation, path and system text for what() and keeps the
 * three parts for handlers.
 */
#include "foundation/Errors.h"

#include <system_error>
#include <utility>

// The base's message is joined first, while the strings are whole; only then are they moved into
// the members.
EInOutError::EInOutError(std::string operation, std::string path, std::string systemText)
    : EDbfError(operation + " " + path + ": " + systemText),
      operation_(std::move(operation)),
      path_(std::move(path)),
      systemText_(std::move(systemText)) {}

ELogAfterWriteError::ELogAfterWriteError(uint32_t record, std::string path, std::string systemText)
    : EInOutError("record " + std::to_string(record) + " is stored, but write change log", std::move(path),
                  std::move(systemText)),
      record_(record) {}

std::string SystemErrorText(int errorNumber) { return std::generic_category().message(errorNumber); }

ETableChangedError::ETableChangedError(std::string operation, std::string path)
    : EInOutError(std::move(operation), std::move(path),
                  "the table was changed since it was read; nothing was written") {}
