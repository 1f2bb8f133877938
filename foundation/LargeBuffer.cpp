// Large buffers on huge pages where the system offers them (Linux: madvise).
#include "foundation/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

}  // namespace

TLargeBuffer::TLargeBuffer(std::size_t size) : size_(size) {
  if (size == 0) return;
  if (size < HugePage) {
    data_ = static_cast<uint8_t*>(std::malloc(size));
  } else {
    const std::size_t rounded = (size + HugePage - 1) / HugePage * HugePage;
    data_ = rounded < size ? nullptr : static_cast<uint8_t*>(std::aligned_alloc(HugePage, rounded));
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the buffer works as any other.
    if (data_) madvise(data_, rounded, MADV_HUGEPAGE);
#endif
  }
  if (!data_) throw std::bad_alloc();
}

TLargeBuffer::~TLargeBuffer() { std::free(data_); }

TLargeBuffer::TLargeBuffer(TLargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TLargeBuffer& TLargeBuffer::operator=(TLargeBuffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}
