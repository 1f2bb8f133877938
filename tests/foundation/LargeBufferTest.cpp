// Large buffers: every byte of small and huge-page sizes is usable, and a move hands
// the bytes over.
#include <gtest/gtest.h>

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
