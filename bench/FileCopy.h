// Copying a benchmark table through a 1 MiB buffer.
#pragma once

#include <string>

// Copies from to to (created or emptied, mode 0644); with sync, fsyncs the copy.
// False on any failure.
bool CopyFile(const std::string& from, const std::string& to, bool sync);
