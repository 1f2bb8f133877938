// Sort engine of the sort dialog: entries, key comparison, the sort itself.
#include "ui/dialogs/BufSort.h"

#include <algorithm>
#include <utility>

#include "ui/dialogs/BufSortOrder.h"

namespace {

// The first eight key bytes as a big-endian number (zero-filled): comparing these
// first keeps the key sort inside one compact array for most comparisons.
uint64_t KeyPrefix(const std::string& key) {
  uint64_t prefix = 0;
  for (size_t k = 0; k < 8; ++k) {
    prefix <<= 8;
    if (k < key.size()) prefix |= static_cast<unsigned char>(key[k]);
  }
  return prefix;
}

// Rank of each entry's key among the distinct keys, in the sort direction; the
// number of distinct keys in rankCount.
std::vector<uint32_t> KeyRanks(const ABufSort& buf, uint32_t n, bool descending,
                               uint32_t& rankCount) {
  std::vector<std::pair<uint64_t, uint32_t>> byKey(n);
  for (uint32_t e = 0; e < n; ++e) byKey[e] = {KeyPrefix(buf[e].Key), e};
  std::sort(byKey.begin(), byKey.end(), [&buf](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return CBufSort::Compare(buf[a.second], buf[b.second]) < 0;
  });
  std::vector<uint32_t> ranks(n);
  rankCount = 0;
  for (uint32_t k = 0; k < n; ++k) {
    if (k == 0 || CBufSort::Compare(buf[byKey[k - 1].second], buf[byKey[k].second]) != 0) {
      ++rankCount;
    }
    ranks[byKey[k].second] = rankCount - 1;
  }
  if (descending) {
    for (uint32_t& rank : ranks) rank = rankCount - 1 - rank;
  }
  return ranks;
}

// Puts entry order[p] at position p, moving each entry once along the cycles of the
// permutation.
void Permute(ABufSort& buf, std::vector<uint32_t>& order) {
  for (uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    RBufSort held = std::move(buf[start]);
    uint32_t position = start;
    while (order[position] != start) {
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
