// Large buffers: every byte of small and huge-page sizes is usable, a move hands the
// bytes over, and pages prepared ahead are handed over whole to the buffer that takes
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "foundation/LargeBuffer.h"

TEST(LargeBuffer, HoldsItsSizeBelowAndAboveAHugePageAndMoves) {
  for (const std::size_t size : {std::size_t(1), std::size_t(4096), (std::size_t(2) << 20) + 3}) {
    TLargeBuffer buffer(size);
    ASSERT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), size);
    std::memset(buffer.Data(), 0xAB, size);
    EXPECT_EQ(buffer.Data()[size - 1], 0xAB);
    TLargeBuffer moved(std::move(buffer));
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(moved.Size(), size);
    EXPECT_EQ(moved.Data()[0], 0xAB);
    buffer = std::move(moved);
    EXPECT_EQ(buffer.Size(), size);
  }
  EXPECT_EQ(TLargeBuffer(0).Data(), nullptr);
}

TEST(LargeBuffer, TakesPreparedPagesOnlyOnceTheirPreparationHasStopped) {
  constexpr std::size_t Prepared = std::size_t(40) << 20;
  constexpr std::size_t HugePage = std::size_t(2) << 20;
  // The sizes that take the prepared pages and one that is too large for them; the
  // preparation is still running when the buffer is made.
  for (const std::size_t size : {Prepared, Prepared - 300, Prepared - HugePage - 5, Prepared + HugePage}) {
    PrepareLargeBuffer(Prepared);
    TLargeBuffer buffer(size);
    std::memset(buffer.Data(), 0xAB, size);
    // No page of the buffer is written by the preparation any more.
    EXPECT_TRUE(std::all_of(buffer.Data(), buffer.Data() + size, [](uint8_t b) { return b == 0xAB; }))
        << size;
    DropPreparedLargeBuffers();
  }
  // Prepared pages that no buffer took are freed; a later buffer gets its own.
  PrepareLargeBuffer(Prepared);
  DropPreparedLargeBuffers();
  TLargeBuffer after(Prepared);
  std::memset(after.Data(), 0xCD, Prepared);
  EXPECT_EQ(after.Data()[Prepared - 1], 0xCD);
}
