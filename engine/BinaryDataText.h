// The text that stands for binary data (pictures, objects, blobs, varbinary) where a
// value is shown: "<двоичные данные, N байт>", in the program's code page 1251.
#pragma once

#include <cstdint>
#include <string>

inline std::string BinaryDataText(uint64_t bytes) {
  return "<\xE4\xE2\xEE\xE8\xF7\xED\xFB\xE5 \xE4\xE0\xED\xED\xFB\xE5, " + std::to_string(bytes) +
         " \xE1\xE0\xE9\xF2>";
}
