// Reading through a file object in tests: up to count bytes from the current
// position, as a string of what was read (empty after a failed read).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/unitUtils.h"

inline std::string ReadAll(TFileHandle& file, int32_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  const int32_t n = file.Read(bytes.data(), count);
  bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return bytes;
}
