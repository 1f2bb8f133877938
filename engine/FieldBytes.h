// The bytes of one field in the record buffer, bounded by the record, and the memo
// block number of a text-format memo field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/DBF_File.h"
#include "engine/ValueParse.h"

struct TFieldBytes {
  uint8_t* Data = nullptr;
  size_t Size = 0;  // fewer than asked when the field reaches past the record
};

// width bytes at offset, cut to the record (the buffer's last byte lies beyond it);
// no bytes (at a valid address) for a field that begins behind the record.
inline TFieldBytes FieldBytesOf(ar_buf& buffer, size_t offset, size_t width) {
  static uint8_t none = 0;
  if (buffer.size() < 2 || offset >= buffer.size() - 1) return TFieldBytes{&none, 0};
  const size_t record = buffer.size() - 1;
  return TFieldBytes{buffer.data() + offset, std::min(width, record - offset)};
}

// Length of the text of the size bytes at data: up to the first zero byte.
// Fields are short and seldom hold a zero byte: all their words are tested in a loop
// of the same length for every record, and the bytes scanned only when one holds it.
inline size_t TextLength(const uint8_t* data, size_t size) {
  size_t i = 0;
  uint64_t zeros = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    zeros |= (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
  }
  if (zeros != 0) i = 0;
  while (i < size && data[i] != 0) ++i;
  return i;
}

// Length of the field's text: up to the first zero byte.
inline size_t TextLength(const TFieldBytes& bytes) { return TextLength(bytes.Data, bytes.Size); }

// The block number written in a text-format memo field: its trimmed decimal text, 0
// when that is not a whole number of 32 bits.
inline uint32_t MemoBlockNumber(std::string_view stored) {
  size_t first = 0, last = stored.size();
  while (first < last && uint8_t(stored[first]) <= 32) ++first;
  while (last > first && uint8_t(stored[last - 1]) <= 32) --last;
  int64_t number = 0;
  if (!ParseWholeNumber(stored.substr(first, last - first), number) || number < 0 ||
      number > int64_t(UINT32_MAX))
    return 0;
  return uint32_t(number);
}
