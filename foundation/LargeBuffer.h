// Uninitialised bytes for a whole file's worth of data (a table's data area, a memo
// file read whole). Filling a fresh buffer of that size costs a page fault per page;
// a large buffer is placed on huge-page boundaries and, where the system offers huge
// pages, advised to use them, so that it costs one fault per 2 MiB instead.
#pragma once

#include <cstddef>
#include <cstdint>

class TLargeBuffer {
public:
  TLargeBuffer() = default;
  // size bytes, not initialised. Throws std::bad_alloc when they cannot be had.
  explicit TLargeBuffer(std::size_t size);
  ~TLargeBuffer();
  TLargeBuffer(TLargeBuffer&& other) noexcept;
  TLargeBuffer& operator=(TLargeBuffer&& other) noexcept;
  TLargeBuffer(const TLargeBuffer&) = delete;
  TLargeBuffer& operator=(const TLargeBuffer&) = delete;

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

private:
  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};
