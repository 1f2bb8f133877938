// The double exchange pass, replayed in O(n log n).
//
// What the literal pass does. Its first outer pass (i = 0) keeps the running maximum at
// position 0 and is run as it is (linear). Afterwards the positions 0..i-1 are sorted
// and position i-1 holds a maximum, so for j > i nothing is exchanged; for j < i the
// element at i is exchanged with the first element of each group of equal ranks above
// it. Net effect of outer pass i: the element at i is inserted after every rank not
// above its own (at the end of its group), and the first element of each non-empty
// group of a higher rank moves to the end of that group.
//
// Replaying it. Groups never mix, so each group is an independent sequence that is
// appended to and rotated left by one. A group is kept as a cycle, cut at a fixed
// place, plus the index of its first element: a rotation by r moves that index by r,
// an append inserts just before it. Rotations are counted lazily: a group of rank g
// owes one rotation for each insertion of a lower rank since it became non-empty, a
// prefix count over ranks (Fenwick tree). The insertion indexes are computed first;
// the cut cycles are then rebuilt from them backwards (the element inserted last sits
// at its index among the free slots), and each is unrolled from its first element.
#include "ui/dialogs/BufSortOrder.h"

#include <utility>

namespace {

// Counts at positions 0..size-1: add, prefix sums, find by prefix sum.
class TFenwick {
public:
  explicit TFenwick(uint32_t size) : tree_(size + 1, 0) {}
  // Every position holding 1.
  static TFenwick Ones(uint32_t size) {
    TFenwick result(size);
    for (uint32_t k = 1; k <= size; ++k) result.tree_[k] = k & (0u - k);
    return result;
  }
  void Add(uint32_t position, uint32_t delta) {
    for (size_t k = size_t(position) + 1; k < tree_.size(); k += k & (0 - k)) tree_[k] += delta;
  }
  void Remove(uint32_t position) {
    for (size_t k = size_t(position) + 1; k < tree_.size(); k += k & (0 - k)) --tree_[k];
  }
  // Sum of positions 0..count-1.
  uint32_t PrefixSum(uint32_t count) const {
    uint32_t sum = 0;
    for (size_t k = count; k > 0; k -= k & (0 - k)) sum += tree_[k];
    return sum;
  }
  // The position at which the prefix sum first exceeds rank (counts of 0 or 1; the
  // caller guarantees that the total exceeds rank).
  uint32_t FindNth(uint32_t rank) const {
    size_t position = 0;
    size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (position + step < tree_.size() && tree_[position + step] <= rank) {
        position += step;
        rank -= tree_[position];
      }
    }
    return uint32_t(position);
  }

private:
  std::vector<uint32_t> tree_;
};

// One group of equal ranks: its size, the cut-cycle index of its first element and
// the rotations already applied (as a count of lower-rank insertions).
struct TGroup {
  uint32_t Size = 0;
  uint32_t First = 0;
  uint32_t Applied = 0;
};

// Moves the group's first element by the rotations owed since the last call.
void ApplyRotations(TGroup& group, uint32_t lowerInsertions) {
  if (group.Size > 0) {
    group.First = uint32_t((uint64_t(group.First) + (lowerInsertions - group.Applied)) % group.Size);
  }
  group.Applied = lowerInsertions;
}

// Reports pass counts in at most 256 steps, the last one always.
class TPassReporter {
public:
  TPassReporter(uint32_t total, const std::function<void(uint32_t)>& progress)
      : total_(total), step_(uint32_t((uint64_t(total) + 255) / 256)), progress_(progress) {}
  void PassDone(uint32_t passes) {
    if (progress_ && passes < total_ && passes % step_ == 0) progress_(passes);
  }
  void Finish() {
    if (progress_) progress_(total_);
  }

private:
  uint32_t total_;
  uint32_t step_;
  const std::function<void(uint32_t)>& progress_;
};

}  // namespace

std::vector<uint32_t> ExchangePassOrder(const std::vector<uint32_t>& ranks, uint32_t rankCount,
                                        const std::function<void(uint32_t)>& progress) {
  const uint32_t n = uint32_t(ranks.size());
  std::vector<uint32_t> passOrder(n);
  for (uint32_t p = 0; p < n; ++p) passOrder[p] = p;
  if (n == 0) return passOrder;
  TPassReporter reporter(n, progress);

  // Outer pass 0 as it is; afterwards outer pass i inserts passOrder[i].
  for (uint32_t j = 1; j < n; ++j) {
    if (ranks[passOrder[0]] < ranks[passOrder[j]]) std::swap(passOrder[0], passOrder[j]);
  }

  std::vector<TGroup> groups(rankCount);
  std::vector<uint32_t> insertIndex(n);
  TFenwick inserted(rankCount);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t rank = ranks[passOrder[i]];
    TGroup& group = groups[rank];
    ApplyRotations(group, inserted.PrefixSum(rank));
    // Before the first element of the cycle; when that is index 0, at the cut's end,
    // which keeps the first element at index 0.
    if (group.First == 0) {
      insertIndex[i] = group.Size;
    } else {
      insertIndex[i] = group.First;
      ++group.First;
    }
    ++group.Size;
    inserted.Add(rank, 1);
    reporter.PassDone(i + 1);
  }

  std::vector<uint32_t> groupStart(rankCount);
  uint32_t start = 0;
  for (uint32_t rank = 0; rank < rankCount; ++rank) {
    ApplyRotations(groups[rank], inserted.PrefixSum(rank));
    groupStart[rank] = start;
    start += groups[rank].Size;
  }

  std::vector<uint32_t> order(n);
  TFenwick freeSlots = TFenwick::Ones(n);
  for (uint32_t i = n; i-- > 0;) {
    const uint32_t entry = passOrder[i];
    const uint32_t rank = ranks[entry];
    const TGroup& group = groups[rank];
    const uint32_t slot = freeSlots.FindNth(freeSlots.PrefixSum(groupStart[rank]) + insertIndex[i]);
    freeSlots.Remove(slot);
    const uint32_t cycleIndex = slot - groupStart[rank];
    order[groupStart[rank] + (cycleIndex + group.Size - group.First) % group.Size] = entry;
  }
  reporter.Finish();
  return order;
}
