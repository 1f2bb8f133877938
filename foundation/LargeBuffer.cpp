// Large buffers on huge pages where the system offers them (Linux: madvise), and
// pages prepared for them ahead of their use.
#include "foundation/LargeBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t SmallPage = 4096;
// Smaller buffers fault in fast enough not to be worth a thread.
constexpr std::size_t PrepareFrom = std::size_t(16) << 20;
// Two threads fault in pages at about the memory's speed while the program's own
// start goes on beside them.
constexpr unsigned MaxPrepareThreads = 2;

// Huge pages for size bytes; 0 when the size cannot be rounded.
std::size_t RoundedToHugePages(std::size_t size) {
  const std::size_t rounded = (size + HugePage - 1) / HugePage * HugePage;
  return rounded < size ? 0 : rounded;
}

uint8_t* AllocateHugeAligned(std::size_t rounded) {
  auto* data = static_cast<uint8_t*>(std::aligned_alloc(HugePage, rounded));
#ifdef MADV_HUGEPAGE
  // Only advice: without huge pages the buffer works as any other.
  if (data) madvise(data, rounded, MADV_HUGEPAGE);
#endif
  return data;
}

// Memory whose pages threads are faulting in; taking or dropping it stops them at
// the page they are at.
class TPreparedPages {
public:
  TPreparedPages(uint8_t* data, std::size_t rounded) : data_(data), rounded_(rounded) {}
  ~TPreparedPages() {
    Stop();
    std::free(data_);
  }
  TPreparedPages(const TPreparedPages&) = delete;
  TPreparedPages& operator=(const TPreparedPages&) = delete;

  // Starts the threads; false when none could be started.
  bool Start() {
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 2u);
    const unsigned count = std::min(cores - 1, MaxPrepareThreads);
    const std::size_t share = RoundedToHugePages((rounded_ + count - 1) / count);
    for (std::size_t from = 0; from < rounded_; from += share) {
      try {
        threads_.emplace_back(&TPreparedPages::Touch, this, from, std::min(rounded_, from + share));
      } catch (const std::system_error&) {
        break;
      }
    }
    return !threads_.empty();
  }
  bool Fits(std::size_t rounded) const { return rounded <= rounded_ && rounded_ - rounded <= HugePage; }
  // The memory, for the caller to free; the threads are stopped.
  uint8_t* Take() {
    Stop();
    return std::exchange(data_, nullptr);
  }

private:
  // One write per small page: the first write of a huge page faults it in whole.
  void Touch(std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to && !stop_.load(std::memory_order_relaxed); at += SmallPage)
      static_cast<volatile uint8_t*>(data_)[at] = 0;
  }
  void Stop() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  uint8_t* data_;
  std::size_t rounded_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

std::mutex PreparedLock;

std::vector<std::unique_ptr<TPreparedPages>>& Prepared() {
  static std::vector<std::unique_ptr<TPreparedPages>> prepared;
  return prepared;
}

// Prepared pages for a buffer of the rounded size, or null.
uint8_t* TakePrepared(std::size_t rounded) {
  const std::lock_guard<std::mutex> lock(PreparedLock);
  auto& prepared = Prepared();
  const auto fit = std::find_if(prepared.begin(), prepared.end(),
                                [rounded](const auto& pages) { return pages->Fits(rounded); });
  if (fit == prepared.end()) return nullptr;
  uint8_t* data = (*fit)->Take();
  prepared.erase(fit);
  return data;
}

}  // namespace

TLargeBuffer::TLargeBuffer(std::size_t size) : size_(size) {
  if (size == 0) return;
  if (size < HugePage) {
    data_ = static_cast<uint8_t*>(std::malloc(size));
  } else if (const std::size_t rounded = RoundedToHugePages(size); rounded != 0) {
    data_ = TakePrepared(rounded);
    if (!data_) data_ = AllocateHugeAligned(rounded);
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

void PrepareLargeBuffer(std::size_t size) {
  const std::size_t rounded = RoundedToHugePages(size);
  if (size < PrepareFrom || rounded == 0) return;
  uint8_t* data = AllocateHugeAligned(rounded);
  if (!data) return;
  std::unique_ptr<TPreparedPages> pages;
  try {
    pages = std::make_unique<TPreparedPages>(data, rounded);
  } catch (const std::bad_alloc&) {
    std::free(data);
    return;
  }
  if (!pages->Start()) return;
  try {
    const std::lock_guard<std::mutex> lock(PreparedLock);
    Prepared().push_back(std::move(pages));
  } catch (const std::bad_alloc&) {
    // The pages are freed with their owner.
  }
}

void DropPreparedLargeBuffers() {
  std::vector<std::unique_ptr<TPreparedPages>> dropped;
  {
    const std::lock_guard<std::mutex> lock(PreparedLock);
    dropped.swap(Prepared());
  }
}
