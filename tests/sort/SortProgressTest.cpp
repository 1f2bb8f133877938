// What the sort tells its gauge.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/dialogs/BufSort.h"

namespace {

class TRecordingGauge : public TProgressGauge {
public:
  void SetMaxValue(uint32_t maxValue) override { Calls.push_back({'M', maxValue}); }
  void SetProgress(uint32_t value) override { Calls.push_back({'P', value}); }
  std::vector<std::pair<char, uint32_t>> Calls;
};

CBufSort MakeSort(uint32_t n) {
  CBufSort sort;
  sort.Entries.Reset(1, 1);
  const uint8_t record = ' ';
  for (uint32_t k = 0; k < n; ++k) {
    const std::string key = std::to_string((k * 7919u) % 13u);
    const std::string_view parts[] = {key};
    sort.Entries.Add(parts, &record);
  }
  sort.Count = n;
  return sort;
}

TEST(SortProgress, RisesFromZeroToCountWithMaximumCount) {
  for (uint32_t n : {1u, 2u, 255u, 256u, 257u, 5000u}) {
    for (bool descending : {false, true}) {
      CBufSort sort = MakeSort(n);
      TRecordingGauge gauge;
      sort.Sort(descending, &gauge);
      ASSERT_GE(gauge.Calls.size(), 3u) << n;
      EXPECT_EQ(gauge.Calls[0], std::make_pair('P', 0u));
      EXPECT_EQ(gauge.Calls[1], std::make_pair('M', n));
      uint32_t last = 0;
      for (size_t k = 2; k < gauge.Calls.size(); ++k) {
        EXPECT_EQ(gauge.Calls[k].first, 'P');
        EXPECT_GT(gauge.Calls[k].second, last) << "n " << n << ", call " << k;
        last = gauge.Calls[k].second;
      }
      EXPECT_EQ(last, n);
      EXPECT_LE(gauge.Calls.size(), 2u + 256u);
    }
  }
}

TEST(SortProgress, NoEntriesLeaveTheGaugeUntouched) {
  CBufSort sort;
  TRecordingGauge gauge;
  sort.Sort(false, &gauge);
  EXPECT_TRUE(gauge.Calls.empty());
}

}  // namespace
