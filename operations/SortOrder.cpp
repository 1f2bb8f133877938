// The ordering core: a parallel merge sort of positions by key bytes, then the
// exchange pass's order within groups of equal keys.
//
// The positions are sorted in runs that fit the processor's cache (a run's keys are
// read many times), the runs on all threads at once; then runs are merged pairwise,
// round by round, each round cut into pieces of equal output size (by a binary
// search for where a piece's first output comes from in the two runs), so that every
// thread has work also in the last rounds. The comparison is a total order (ties go
// by position), so any correct sort gives the stable order.
#include "operations/SortOrder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/ConcurrentRead.h"
#include "operations/BufSortOrder.h"
#include "operations/ParallelTasks.h"

namespace {

// Positions per run of the first step, and the least output of a merge piece.
constexpr size_t RunPositions = size_t(1) << 15;
constexpr size_t LeastPiece = size_t(1) << 14;

// Strict order of positions: key bytes (reversed when descending), then position.
// Fixed keys of identity entries, the case of every table sort, compare without
// looking up their entry or length.
class TLess {
public:
  TLess(const TSortKeys& keys, bool descending) : keys_(keys), descending_(descending) {}
  int CompareKeys(uint32_t a, uint32_t b) const {
    int c;
    if (!keys_.Starts && !keys_.Entries) {
      c = keys_.Width == 0 ? 0 : std::memcmp(keys_.Bytes + size_t(a) * keys_.Width,
                                             keys_.Bytes + size_t(b) * keys_.Width, keys_.Width);
    } else {
      c = keys_.Key(a).compare(keys_.Key(b));
    }
    return descending_ ? -c : c;
  }
  bool operator()(uint32_t a, uint32_t b) const {
    const int c = CompareKeys(a, b);
    return c < 0 || (c == 0 && a < b);
  }

private:
  const TSortKeys& keys_;
  bool descending_;
};

// How many of the first k outputs of merging a (m) and b (n) come from a.
size_t CoRank(size_t k, const uint32_t* a, size_t m, const uint32_t* b, size_t n, const TLess& less) {
  size_t low = k > n ? k - n : 0, high = std::min(k, m);
  while (low < high) {
    const size_t i = (low + high) / 2;
    if (less(a[i], b[k - i - 1]))
      low = i + 1;
    else
      high = i;
  }
  return low;
}

// Outputs [first, last) of the merge of a and b into out (which receives output first
// at out[0]).
void MergePiece(const uint32_t* a, size_t m, const uint32_t* b, size_t n, size_t first,
                size_t last, uint32_t* out, const TLess& less) {
  size_t i = CoRank(first, a, m, b, n, less), j = first - i;
  const size_t iEnd = CoRank(last, a, m, b, n, less), jEnd = last - iEnd;
  while (i < iEnd && j < jEnd) *out++ = less(b[j], a[i]) ? b[j++] : a[i++];
  while (i < iEnd) *out++ = a[i++];
  while (j < jEnd) *out++ = b[j++];
}

// Keys of a few distinct values (a city, a name of a short list) are sorted once per
// distinct value: the first SampleSize positions tell whether a table is one of
// those, having at most one distinct key in FewKeysShare of them.
constexpr uint32_t SampleSize = 1u << 16;
constexpr uint32_t FewKeysShare = 8;

// The numbers of distinct keys, in the order of first appearance, by hash lookup.
class TDistinctKeys {
public:
  explicit TDistinctKeys(const TSortKeys& keys) : keys_(keys) {}
  // The number of the key of position (a new one when it was not met before).
  uint32_t NumberOf(uint32_t position) {
    if ((size_t(first_.size()) + 1) * 2 > slots_.size()) Grow();
    const std::string_view key = keys_.Key(position);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = std::hash<std::string_view>()(key) & mask;; slot = (slot + 1) & mask) {
      const uint32_t number = slots_[slot];
      if (number == Free) {
        slots_[slot] = uint32_t(first_.size());
        first_.push_back(position);
        return slots_[slot];
      }
      if (keys_.Key(first_[number]) == key) return number;
    }
  }
  uint32_t Count() const { return uint32_t(first_.size()); }
  // The first position that has key number k.
  uint32_t FirstPosition(uint32_t k) const { return first_[k]; }

private:
  static constexpr uint32_t Free = UINT32_MAX;
  void Grow() {
    std::vector<uint32_t>(std::max<size_t>(64, slots_.size() * 2), Free).swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (uint32_t number = 0; number < first_.size(); ++number) {
      size_t slot = std::hash<std::string_view>()(keys_.Key(first_[number])) & mask;
      while (slots_[slot] != Free) slot = (slot + 1) & mask;
      slots_[slot] = number;
    }
  }

  const TSortKeys& keys_;
  std::vector<uint32_t> first_;
  std::vector<uint32_t> slots_;
};

// True when the keys look like a few values repeated.
bool HasFewDistinctKeys(const TSortKeys& keys) {
  const uint32_t sample = std::min(keys.Count, SampleSize);
  TDistinctKeys distinct(keys);
  for (uint32_t p = 0; p < sample; ++p)
    if (distinct.NumberOf(p) >= sample / FewKeysShare + 1) return false;
  return true;
}

// The order of keys of few distinct values: each distinct key is sorted once, the
// positions take its rank, and the exchange pass orders them.
std::vector<uint32_t> FewKeysOrder(const TSortKeys& keys, bool descending,
                                   const TSortProgress& progress) {
  const uint32_t n = keys.Count;
  TDistinctKeys distinct(keys);
  std::vector<uint32_t> ranks(n);
  for (uint32_t p = 0; p < n; ++p) ranks[p] = distinct.NumberOf(p);
  if (progress) progress(n / 4);
  std::vector<uint32_t> byKey(distinct.Count());
  for (uint32_t k = 0; k < byKey.size(); ++k) byKey[k] = k;
  std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) {
    const int c = keys.Key(distinct.FirstPosition(a)).compare(keys.Key(distinct.FirstPosition(b)));
    return descending ? c > 0 : c < 0;
  });
  std::vector<uint32_t> rankOf(byKey.size());
  for (uint32_t r = 0; r < byKey.size(); ++r) rankOf[byKey[r]] = r;
  for (uint32_t& rank : ranks) rank = rankOf[rank];
  if (progress) progress(n / 2);
  std::function<void(uint32_t)> passes;
  if (progress) passes = [&](uint32_t done) { progress(uint32_t(n / 2 + (uint64_t(n) - n / 2) * done / n)); };
  return ExchangePassOrder(std::move(ranks), uint32_t(byKey.size()), passes);
}

struct TPiece {
  size_t Begin;  // of the pair's first run
  size_t Middle;
  size_t End;
  size_t First;  // outputs of the pair, from 0
  size_t Last;
};

}  // namespace

unsigned SortThreads() { return UsableCores(); }

std::vector<uint32_t> StableKeyOrder(const TSortKeys& keys, bool descending, unsigned threads,
                                     const TSortProgress& progress) {
  const size_t n = keys.Count;
  std::vector<uint32_t> order(n);
  for (size_t p = 0; p < n; ++p) order[p] = uint32_t(p);
  if (n < 2) return order;
  threads = std::max(threads, 1u);
  const TLess less(keys, descending);
  // Runs no longer than a thread's share, so that small tables use every thread too.
  const size_t run = std::clamp<size_t>((n + threads - 1) / threads, 16, RunPositions);
  const size_t runs = (n + run - 1) / run;
  RunTasks(threads, runs, [&](size_t k) {
    std::sort(order.data() + k * run, order.data() + std::min(n, (k + 1) * run), less);
  });
  // Progress: the runs count a quarter, the merge rounds share the next quarter.
  size_t rounds = 0;
  for (size_t width = run; width < n; width *= 2) ++rounds;
  if (progress) progress(uint32_t(n / 4));

  std::vector<uint32_t> scratch(n);
  uint32_t* from = order.data();
  uint32_t* to = scratch.data();
  const size_t pieceSize = std::max(LeastPiece, n / (size_t(threads) * 4) + 1);
  size_t round = 0;
  for (size_t width = run; width < n; width *= 2) {
    std::vector<TPiece> pieces;
    for (size_t begin = 0; begin < n; begin += 2 * width) {
      const size_t middle = std::min(n, begin + width), end = std::min(n, begin + 2 * width);
      for (size_t first = 0; first < end - begin; first += pieceSize)
        pieces.push_back({begin, middle, end, first, std::min(end - begin, first + pieceSize)});
    }
    RunTasks(threads, pieces.size(), [&](size_t k) {
      const TPiece& piece = pieces[k];
      MergePiece(from + piece.Begin, piece.Middle - piece.Begin, from + piece.Middle,
                 piece.End - piece.Middle, piece.First, piece.Last, to + piece.Begin + piece.First,
                 less);
    });
    std::swap(from, to);
    ++round;
    if (progress) progress(uint32_t(n / 4 + n / 4 * round / rounds));
  }
  if (from != order.data()) order.swap(scratch);
  return order;
}

std::vector<uint32_t> KeyOrder(const TSortKeys& keys, bool descending, unsigned threads,
                               const TSortProgress& progress) {
  const uint32_t n = keys.Count;
  if (n > 0 && HasFewDistinctKeys(keys)) return FewKeysOrder(keys, descending, progress);
  std::vector<uint32_t> order = StableKeyOrder(keys, descending, threads, progress);
  if (n == 0) return order;
  // The sorted positions that have the key of the one before them, found on every
  // thread: none in a table whose keys all differ, which keeps the sorted order.
  const TLess less(keys, descending);
  const size_t pieceSize = std::max<size_t>(LeastPiece, n / (size_t(std::max(threads, 1u)) * 4) + 1);
  const size_t pieceCount = (n + pieceSize - 1) / pieceSize;
  std::vector<std::vector<uint32_t>> repeats(pieceCount);
  RunTasks(threads, pieceCount, [&](size_t k) {
    for (size_t p = std::max<size_t>(1, k * pieceSize); p < std::min<size_t>(n, (k + 1) * pieceSize); ++p)
      if (less.CompareKeys(order[p - 1], order[p]) == 0) repeats[k].push_back(uint32_t(p));
  });
  bool anyRepeat = false;
  for (const auto& found : repeats) anyRepeat = anyRepeat || !found.empty();
  if (!anyRepeat) {
    if (progress) progress(n);
    return order;
  }
  // Equal keys take the exchange pass's order, which depends on the ranks of all
  // keys: each position gets the rank of its key in the sorted order.
  std::vector<uint32_t> ranks(n);
  uint32_t rank = 0;
  size_t piece = 0, inPiece = 0;
  for (uint32_t p = 0; p < n; ++p) {
    while (piece < pieceCount && inPiece == repeats[piece].size()) ++piece, inPiece = 0;
    const bool repeat = piece < pieceCount && repeats[piece][inPiece] == p;
    if (repeat) ++inPiece;
    if (p > 0 && !repeat) ++rank;
    ranks[order[p]] = rank;
  }
  std::vector<std::vector<uint32_t>>().swap(repeats);
  std::vector<uint32_t>().swap(order);
  std::function<void(uint32_t)> passes;
  if (progress) passes = [&](uint32_t done) { progress(uint32_t(n / 2 + (uint64_t(n) - n / 2) * done / n)); };
  return ExchangePassOrder(std::move(ranks), rank + 1, passes);
}
