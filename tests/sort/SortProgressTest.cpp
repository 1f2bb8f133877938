// What the sort tells its gauge.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"
#include "operations/BufSort.h"
#include "operations/BufSortProgress.h"

namespace {

// These tests record each call a sort makes on its progress gauge, in order, and check the
// sequence afterwards. One group sorts entries built in memory. Another runs load, sort and
// write-back on a real table, with one gauge split into phases. Both expect a zero first, then the
// maximum, then strictly rising values that end at that maximum.
class TRecordingGauge : public TProgressGauge {
public:
  void SetMaxValue(uint32_t maxValue) override { Calls.push_back({'M', maxValue}); }
  void SetProgress(uint32_t value) override { Calls.push_back({'P', value}); }
  std::vector<std::pair<char, uint32_t>> Calls;
};

// Bypasses Load: one key part and a one-byte record per entry. 7919 leaves 2 modulo 13, so the
// keys run 0, 2, 4 and so on, with at most 13 distinct texts and many ties.
CBufSort MakeSort(uint32_t n) {
  CBufSort sort;
  sort.Entries.Reset(1, 1);
  const uint8_t record = ' ';
  for (uint32_t k = 0; k < n; ++k) {
    const std::string key = std::to_string((k * 7919u) % 13u);
    const std::string_view parts[] = {key};
    sort.Entries.Add(parts, &record);
  }
  // Set by hand, because adding to Entries directly goes around Load.
  sort.Count = n;
  return sort;
}

TEST(SortProgress, RisesFromZeroToCountWithMaximumCount) {
  for (uint32_t n : {1u, 2u, 255u, 256u, 257u, 5000u}) {
    for (bool descending : {false, true}) {
      CBufSort sort = MakeSort(n);
      TRecordingGauge gauge;
      sort.Sort(descending, &gauge);
      // Must stop the test on failure, since the fixed indexes below need these calls to exist.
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
      // Two opening calls plus at most 256 steps: with n 257 or 5000 the sort cannot report every
      // entry.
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

// A table of count records with a NAME field of few distinct values.
void MakeNameTable(const std::string& basePath, uint32_t count) {
  TDBF_Fields fields;
  AddField(fields, "NAME", 'C', 8, 0, false);
  CreateTableFileWithoutLog(basePath, fields, false);
  TDBF_Data table(basePath, "rw", 0, true, true);
  // A failure here leaves only this helper; the test goes on and stops at its check of Count.
  ASSERT_TRUE(table.IsOpen());
  for (uint32_t k = 0; k < count; ++k) {
    table.Append(true);
    table.SetFieldByName("NAME", Variant(std::to_string((k * 7919u) % 13u)));
    table.WriteCurrent(false, false);
  }
  // Needed before the sort, as WriteBack raises an error while the table is held open elsewhere.
  table.Close();
}

// The sort dialog's command on one gauge: the load, the sort and the write-back
// each fill their own share while they run, the reload the last one; the gauge
// only rises and ends full.
TEST(SortProgress, WholeCommandFillsOneGaugePhaseByPhase) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeNameTable(base, 20000);
  TRecordingGauge gauge;
  CBufSort sort;
  const uint32_t share = TPhasedProgress::StepsPerPhase;
  std::vector<size_t> phaseEnds;  // calls recorded when each phase ended
  {
    TPhasedProgress progress(&gauge, 4);
    sort.Load(base, "NAME", "", "", "", progress.Phase(0));
    phaseEnds.push_back(gauge.Calls.size());
    sort.Sort(false, progress.Phase(1));
    phaseEnds.push_back(gauge.Calls.size());
    sort.WriteBack(base, progress.Phase(2));
    phaseEnds.push_back(gauge.Calls.size());
    // No reload runs here; ending the phase alone must fill its share.
    progress.EndPhase(3);
    phaseEnds.push_back(gauge.Calls.size());
  }
  ASSERT_EQ(sort.Count, 20000u);
  ASSERT_GE(gauge.Calls.size(), 2u);
  EXPECT_EQ(gauge.Calls[0], std::make_pair('P', 0u));
  EXPECT_EQ(gauge.Calls[1], std::make_pair('M', 4 * share));
  size_t begin = 2;
  uint32_t last = 0;
  for (size_t phase = 0; phase < 4; ++phase) {
    // Load, sort and write-back report along the way, not only at their end.
    if (phase < 3) {
      EXPECT_GE(phaseEnds[phase] - begin, 3u) << "phase " << phase;
    }
    // Each phase owns the calls from begin up to its recorded end; last carries over, so a phase
    // may not restart lower.
    for (size_t k = begin; k < phaseEnds[phase]; ++k) {
      EXPECT_EQ(gauge.Calls[k].first, 'P');
      EXPECT_GT(gauge.Calls[k].second, last) << "phase " << phase << ", call " << k;
      last = gauge.Calls[k].second;
    }
    // After the sort, phase 1, the gauge stands at 2 * share.
    EXPECT_EQ(last, (phase + 1) * share) << "phase " << phase;
    begin = phaseEnds[phase];
  }
}

TEST(SortProgress, NoGaugeGivesNoPhaseGauges) {
  TPhasedProgress progress(nullptr, 4);
  EXPECT_EQ(progress.Phase(0), nullptr);
  progress.EndPhase(3);
}

}  // namespace
