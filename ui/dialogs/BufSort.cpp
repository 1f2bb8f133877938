// Sort engine of the sort dialog: entries, key comparison, the sort itself.
#include "ui/dialogs/BufSort.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "ui/dialogs/BufSortOrder.h"

namespace {

// The first eight key bytes as a big-endian number (zero-filled): comparing these
// first keeps most comparisons of the key sort inside one compact array.
uint64_t KeyPrefix(const std::string& key) {
  uint64_t prefix = 0;
  for (size_t k = 0; k < 8; ++k) {
    prefix <<= 8;
    if (k < key.size()) prefix |= static_cast<unsigned char>(key[k]);
  }
  return prefix;
}

// The distinct keys of entries 0..n-1: distinct[e] numbers entry e's key in the order
// of first appearance; the result holds one entry index per distinct key. Tables
// often repeat keys a great deal, so the keys are sorted only once each.
std::vector<uint32_t> DistinctKeys(const ABufSort& buf, uint32_t n, std::vector<uint32_t>& distinct) {
  constexpr uint32_t kFree = UINT32_MAX;
  size_t capacity = 16;
  while (capacity < size_t(n) * 2) capacity *= 2;
  const size_t mask = capacity - 1;
  std::vector<uint32_t> slots(capacity, kFree);  // distinct number per slot
  std::vector<uint32_t> firstEntry;
  std::vector<size_t> hashes;  // per distinct number
  const std::hash<std::string_view> hasher;
  distinct.resize(n);
  for (uint32_t e = 0; e < n; ++e) {
    const std::string& key = buf[e].Key;
    const size_t hash = hasher(key);
    size_t slot = hash & mask;
    while (slots[slot] != kFree &&
           (hashes[slots[slot]] != hash || buf[firstEntry[slots[slot]]].Key != key)) {
      slot = (slot + 1) & mask;
    }
    if (slots[slot] == kFree) {
      slots[slot] = uint32_t(firstEntry.size());
      firstEntry.push_back(e);
      hashes.push_back(hash);
    }
    distinct[e] = slots[slot];
  }
  return firstEntry;
}

// Rank of each entry's key among the distinct keys, in the sort direction; the
// number of distinct keys in rankCount.
std::vector<uint32_t> KeyRanks(const ABufSort& buf, uint32_t n, bool descending,
                               uint32_t& rankCount) {
  std::vector<uint32_t> ranks;
  const std::vector<uint32_t> firstEntry = DistinctKeys(buf, n, ranks);
  rankCount = uint32_t(firstEntry.size());
  std::vector<std::pair<uint64_t, uint32_t>> byKey(rankCount);
  for (uint32_t d = 0; d < rankCount; ++d) byKey[d] = {KeyPrefix(buf[firstEntry[d]].Key), d};
  std::sort(byKey.begin(), byKey.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return CBufSort::Compare(buf[firstEntry[a.second]], buf[firstEntry[b.second]]) < 0;
  });
  std::vector<uint32_t> rankOfDistinct(rankCount);
  for (uint32_t k = 0; k < rankCount; ++k) {
    rankOfDistinct[byKey[k].second] = descending ? rankCount - 1 - k : k;
  }
  for (uint32_t& rank : ranks) rank = rankOfDistinct[rank];
  return ranks;
}

// Puts entry order[p] at position p, moving each entry once along the cycles of the
// permutation.
void Permute(ABufSort& buf, std::vector<uint32_t>& order) {
  // The entries of a cycle lie anywhere in memory: asking for them a few steps
  // ahead hides most of the waiting for them.
  constexpr int kLookAhead = 8;
  for (uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    RBufSort held = std::move(buf[start]);
    uint32_t position = start;
    uint32_t ahead = start;
    for (int k = 0; k < kLookAhead && order[ahead] != start; ++k) ahead = order[ahead];
    while (order[position] != start) {
      if (order[ahead] != start) {
        ahead = order[ahead];
        __builtin_prefetch(&buf[ahead]);
        __builtin_prefetch(reinterpret_cast<const char*>(&buf[ahead]) + 64);
        __builtin_prefetch(reinterpret_cast<const char*>(&buf[ahead]) + 128);
      }
      const uint32_t next = order[position];
      buf[position] = std::move(buf[next]);
      order[position] = position;
      position = next;
    }
    buf[position] = std::move(held);
    order[position] = position;
  }
}

}  // namespace

CBufSort::CBufSort() { Clear(); }

void CBufSort::Clear() {
  Buf.clear();
  Buf.shrink_to_fit();
  Count = 0;
  for (std::string& name : KeyFields) name.clear();
}

int CBufSort::Compare(const RBufSort& a, const RBufSort& b) {
  // std::string compares its bytes as unsigned char.
  const int c = a.Key.compare(b.Key);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CBufSort::Swap(uint32_t i, uint32_t j) {
  if (i < Buf.size() && j < Buf.size()) std::swap(Buf[i], Buf[j]);
}

void CBufSort::Sort(bool descending, TProgressGauge* gauge) {
  const uint32_t n = uint32_t(std::min<size_t>(Count, Buf.size()));
  if (n == 0) return;
  if (gauge) {
    gauge->SetProgress(0);
    gauge->SetMaxValue(n);
  }
  uint32_t rankCount = 0;
  const std::vector<uint32_t> ranks = KeyRanks(Buf, n, descending, rankCount);
  std::function<void(uint32_t)> progress;
  if (gauge) progress = [gauge](uint32_t passes) { gauge->SetProgress(passes); };
  std::vector<uint32_t> order = ExchangePassOrder(ranks, rankCount, progress);
  Permute(Buf, order);
}
