// Sort engine of the sort dialog: key comparison and the sort itself.
#include "operations/BufSort.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "operations/BufSortOrder.h"

namespace {

// The first eight key bytes as a big-endian number (zero-filled): comparing these
// first keeps most comparisons of the key sort inside one compact array.
uint64_t KeyPrefix(std::string_view key) {
  uint64_t prefix = 0;
  for (size_t k = 0; k < 8; ++k) {
    prefix <<= 8;
    if (k < key.size()) prefix |= static_cast<unsigned char>(key[k]);
  }
  return prefix;
}

// Rank of each distinct key in the sort direction (equal texts of other parts
// share a rank); the number of ranks in rankCount. Tables often repeat keys a great
// deal, so each distinct key is sorted only once.
std::vector<uint32_t> DistinctKeyRanks(const CBufSortEntries& entries, bool descending,
                                       uint32_t& rankCount) {
  const uint32_t distinct = entries.DistinctCount();
  std::vector<std::pair<uint64_t, uint32_t>> byKey(distinct);
  for (uint32_t d = 0; d < distinct; ++d) byKey[d] = {KeyPrefix(entries.DistinctKey(d)), d};
  std::sort(byKey.begin(), byKey.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return CBufSort::Compare(entries.DistinctKey(a.second), entries.DistinctKey(b.second)) < 0;
  });
  std::vector<uint32_t> rankOf(distinct);
  rankCount = 0;
  for (uint32_t k = 0; k < distinct; ++k) {
    if (k > 0 && (byKey[k].first != byKey[k - 1].first ||
                  entries.DistinctKey(byKey[k].second) != entries.DistinctKey(byKey[k - 1].second)))
      ++rankCount;
    rankOf[byKey[k].second] = rankCount;
  }
  if (distinct > 0) ++rankCount;
  if (descending)
    for (uint32_t& rank : rankOf) rank = rankCount - 1 - rank;
  return rankOf;
}

}  // namespace

CBufSort::CBufSort() { Clear(); }

void CBufSort::Clear() {
  Entries.Reset(0, 0);
  Count = 0;
  for (std::string& name : KeyFields) name.clear();
}

int CBufSort::Compare(std::string_view a, std::string_view b) {
  // std::string_view compares its bytes as unsigned char.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CBufSort::Swap(uint32_t i, uint32_t j) { Entries.Swap(i, j); }

void CBufSort::Sort(bool descending, TProgressGauge* gauge) {
  const uint32_t n = Entries.Count();
  if (Count == 0 || n == 0) return;
  if (gauge) {
    gauge->SetProgress(0);
    gauge->SetMaxValue(n);
  }
  uint32_t rankCount = 0;
  std::vector<uint32_t> ranks;
  {
    const std::vector<uint32_t> rankOf = DistinctKeyRanks(Entries, descending, rankCount);
    ranks.resize(n);
    for (uint32_t p = 0; p < n; ++p) ranks[p] = rankOf[Entries.KeyNumberAt(p)];
  }
  std::function<void(uint32_t)> progress;
  if (gauge) progress = [gauge](uint32_t passes) { gauge->SetProgress(passes); };
  Entries.Reorder(ExchangePassOrder(std::move(ranks), rankCount, progress));
}
