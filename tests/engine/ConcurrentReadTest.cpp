// How many threads a whole-file read starts: never more than the cores the process
// may run on.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/ConcurrentRead.h"

#if defined(__linux__)
#include <sched.h>

namespace {

// Limits the process's threads to the first of the cores it may use, for the scope.
class TOneCoreOnly {
public:
  TOneCoreOnly() {
    CPU_ZERO(&saved_);
    limited_ = sched_getaffinity(0, sizeof(saved_), &saved_) == 0;
    if (!limited_) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &one);
        break;
      }
    limited_ = sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  ~TOneCoreOnly() {
    if (limited_) sched_setaffinity(0, sizeof(saved_), &saved_);
  }
  bool Limited() const { return limited_; }

private:
  cpu_set_t saved_;
  bool limited_ = false;
};

TEST(ConcurrentReadThreads, AreNoMoreThanTheCoresTheProcessMayRunOn) {
  constexpr int64_t OneGiB = int64_t(1) << 30;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  const unsigned cores = static_cast<unsigned>(CPU_COUNT(&allowed));
  EXPECT_EQ(ConcurrentReadThreads(OneGiB), std::min(cores, 4u));
  {
    const TOneCoreOnly oneCore;
    ASSERT_TRUE(oneCore.Limited());
    EXPECT_EQ(ConcurrentReadThreads(OneGiB), 1u);
  }
  EXPECT_EQ(ConcurrentReadThreads(OneGiB), std::min(cores, 4u));
  // Below a few tens of megabytes the caller's thread reads alone.
  EXPECT_EQ(ConcurrentReadThreads(int64_t(1) << 20), 1u);
}

}  // namespace
#endif
