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
// Fields are short and seldom hold a zero byte: all their words, the last one ending
// at the field's end, are tested in a loop of the same length for every record, and
// the bytes are scanned only when one holds it.
inline size_t TextLength(const uint8_t* data, size_t size) {
  if (size >= 8) {
    const auto zeroIn = [data](size_t at) {
      uint64_t word;
      std::memcpy(&word, data + at, 8);
      return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
    };
    uint64_t zeros = zeroIn(size - 8);
    for (size_t at = 0; at + 8 <= size; at += 8) zeros |= zeroIn(at);
    if (zeros == 0) return size;
  }
  size_t i = 0;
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
