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
// prefix count over ranks (Fenwick tree). The insertion indexes are computed first,
// grouped by rank as they are made; each cut cycle is then rebuilt from them backwards (the element inserted last sits
// at its index among the free slots: free bits, with a Fenwick tree over their words) and
// unrolled from its first element.
#include "operations/BufSortOrder.h"

#include <bit>
#include <utility>

namespace {

// Counts at positions 0..size-1: add, prefix sums, take one by prefix sum.
class TFenwick {
public:
  explicit TFenwick(uint32_t size) : tree_(size + 1, 0) { FindTopStep(); }
  // Makes it counts.size() positions holding those counts (reusing the storage).
  void Fill(const std::vector<uint32_t>& counts) {
    tree_.assign(counts.size() + 1, 0);
    FindTopStep();
    for (size_t k = 1; k < tree_.size(); ++k) {
      tree_[k] += counts[k - 1];
      const size_t parent = k + (k & (0 - k));
      if (parent < tree_.size()) tree_[parent] += tree_[k];
    }
  }
  void Add(uint32_t position, uint32_t delta) {
    for (size_t k = size_t(position) + 1; k < tree_.size(); k += k & (0 - k)) tree_[k] += delta;
  }
  // Sum of positions 0..count-1.
  uint32_t PrefixSum(uint32_t count) const {
    uint32_t sum = 0;
    for (size_t k = count; k > 0; k -= k & (0 - k)) sum += tree_[k];
    return sum;
  }
  // The position at which the prefix sum first exceeds rank (the caller guarantees
  // that the total exceeds rank), which loses one of its count; rank becomes what is
  // left of it at that position. The nodes that the search does not pass over are
  // the ones that hold the position, so the removal needs no second walk.
  uint32_t TakeNth(uint32_t& rank) {
    size_t position = 0;
    // Written without branches on the counts: which way the search goes is
    // unpredictable.
    for (size_t step = topStep_; step > 0; step /= 2) {
      const size_t next = position + step;
      if (next >= tree_.size()) continue;
      const uint32_t count = tree_[next];
      const bool forward = count <= rank;
      tree_[next] -= forward ? 0 : 1;
      position = forward ? next : position;
      rank -= forward ? count : 0;
    }
    return uint32_t(position);
  }

private:
  // The largest power of two below the tree's size: where TakeNth begins.
  void FindTopStep() {
    topStep_ = 1;
    while (topStep_ * 2 < tree_.size()) topStep_ *= 2;
  }

  std::vector<uint32_t> tree_;
  size_t topStep_ = 1;
};

// Slots 0..size-1, each free or taken: a bit per slot in words of 64, and the free
// counts of the words in a Fenwick tree, which is 64 times smaller than one over
// the slots and so stays in the fastest cache for large groups.
class TFreeSlots {
public:
  // Makes it size slots, all free (reusing the storage).
  void FillFree(uint32_t size) {
    const size_t words = (size_t(size) + 63) / 64;
    bits_.assign(words, ~uint64_t(0));
    if (size % 64 != 0) bits_.back() = (uint64_t(1) << (size % 64)) - 1;
    counts_.assign(words, 64);
    if (size % 64 != 0) counts_.back() = size % 64;
    words_.Fill(counts_);
  }
  // Takes the free slot with rank free slots before it (the caller guarantees that
  // more are free) and gives its number.
  uint32_t TakeNth(uint32_t rank) {
    const uint32_t word = words_.TakeNth(rank);
    const uint32_t bit = NthSetBit(bits_[word], rank);
    bits_[word] &= ~(uint64_t(1) << bit);
    return word * 64 + bit;
  }

private:
  // The place of set bit number rank (from 0, lowest first) of a word that has more,
  // by word arithmetic (no branch on the data, no bit count instruction needed):
  // the byte that holds it from the running bit counts of the bytes, then the bit
  // within that byte.
  static uint32_t NthSetBit(uint64_t bits, uint32_t rank) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    uint64_t counts = bits - ((bits >> 1) & 0x5555555555555555ull);
    counts = (counts & 0x3333333333333333ull) + ((counts >> 2) & 0x3333333333333333ull);
    counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    const uint64_t running = counts * kOnes;  // byte b: the set bits of bytes 0..b
    // A high bit for each byte whose running count is at most rank (a prefix of them).
    const uint64_t before = ((rank * kOnes | kHighs) - running) & kHighs;
    const uint32_t byte = uint32_t(((before >> 7) * kOnes) >> 56);
    const uint32_t skipped = uint32_t((running << 8) >> (8 * byte)) & 0xFF;
    uint32_t inByte = uint32_t(bits >> (8 * byte)) & 0xFF;
    for (uint32_t left = rank - skipped; left > 0; --left) inByte &= inByte - 1;
    return 8 * byte + uint32_t(std::countr_zero(inByte));
  }

  std::vector<uint64_t> bits_;
  std::vector<uint32_t> counts_;
  TFenwick words_{0};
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
    // Usually fewer rotations are owed than the group has elements: no division.
    uint64_t first = uint64_t(group.First) + (lowerInsertions - group.Applied);
    if (first >= group.Size) first %= group.Size;
    group.First = uint32_t(first);
  }
  group.Applied = lowerInsertions;
}

// Reports pass counts in at most 256 steps, the last one always.
class TPassReporter {
public:
  TPassReporter(uint32_t total, const std::function<void(uint32_t)>& progress)
      : total_(total), step_(uint32_t((uint64_t(total) + 255) / 256)), next_(step_),
        progress_(progress) {}
  // Counted against the next multiple of the step, without a division per pass.
  void PassDone(uint32_t passes) {
    if (passes < next_) return;
    next_ += step_;
    if (progress_ && passes < total_) progress_(passes);
  }
  void Finish() {
    if (progress_) progress_(total_);
  }

private:
  uint32_t total_;
  uint32_t step_;
  uint32_t next_;
  const std::function<void(uint32_t)>& progress_;
};

}  // namespace

std::vector<uint32_t> ExchangePassOrder(std::vector<uint32_t> ranks, uint32_t rankCount,
                                        const std::function<void(uint32_t)>& progress) {
  const uint32_t n = uint32_t(ranks.size());
  if (n == 0) return {};
  TPassReporter reporter(n, progress);

  // Outer pass 0 as it is: each new strict maximum is exchanged with position 0, so
  // the order after it differs from the load order only at position 0 and at the
  // positions of those maxima (at most rankCount), which are kept as exceptions
  // instead of a whole order. Afterwards outer pass i inserts the entry at i.
  uint32_t atZero = 0;
  std::vector<std::pair<uint32_t, uint32_t>> moved;  // (position, entry), rising positions
  for (uint32_t j = 1; j < n; ++j) {
    if (ranks[atZero] < ranks[j]) {
      moved.push_back({j, atZero});
      atZero = j;
    }
  }

  // Each group's insertions go straight to its place among the groups, in rank
  // order, so the sizes of the groups are counted first.
  std::vector<uint32_t> groupStart(rankCount, 0);
  for (const uint32_t rank : ranks) ++groupStart[rank];
  uint32_t start = 0;
  for (uint32_t& size : groupStart) start += std::exchange(size, start);
  struct TInsertion {
    uint32_t Index;  // in the cut cycle at the time of insertion
    uint32_t Entry;
  };
  std::vector<TInsertion> byGroup(n);
  std::vector<TGroup> groups(rankCount);
  {
    std::vector<uint32_t> filled(groupStart);
    TFenwick inserted(rankCount);
    size_t nextMoved = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t entry = i;
      if (i == 0) {
        entry = atZero;
      } else if (nextMoved < moved.size() && moved[nextMoved].first == i) {
        entry = moved[nextMoved++].second;
      }
      const uint32_t rank = ranks[entry];
      TGroup& group = groups[rank];
      ApplyRotations(group, inserted.PrefixSum(rank));
      // Before the first element of the cycle; when that is index 0, at the cut's
      // end, which keeps the first element at index 0.
      uint32_t index = group.Size;
      if (group.First != 0) index = group.First++;
      ++group.Size;
      byGroup[filled[rank]++] = {index, entry};
      inserted.Add(rank, 1);
      reporter.PassDone(i + 1);
    }
    for (uint32_t rank = 0; rank < rankCount; ++rank)
      ApplyRotations(groups[rank], inserted.PrefixSum(rank));
  }

  // Rebuilt one group at a time, so that the slot counts of a group stay together.
  // The ranks are read no more: every position of their storage is placed once.
  std::vector<uint32_t> order(std::move(ranks));
  TFreeSlots freeSlots;
  for (uint32_t rank = 0; rank < rankCount; ++rank) {
    const TGroup& group = groups[rank];
    const TInsertion* insertions = byGroup.data() + groupStart[rank];
    uint32_t* placed = order.data() + groupStart[rank];
    freeSlots.FillFree(group.Size);
    for (uint32_t k = group.Size; k-- > 0;) {
      const uint32_t cycleIndex = freeSlots.TakeNth(insertions[k].Index);
      // Unrolled from the group's first element.
      uint32_t position = cycleIndex + (group.Size - group.First);
      if (position >= group.Size) position -= group.Size;
      placed[position] = insertions[k].Entry;
    }
  }
  reporter.Finish();
  return order;
}
