// The parallel ordering core against a plain std::stable_sort over the same keys, and
// its order of equal keys against the exchange pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "operations/BufSortOrder.h"
#include "operations/SortOrder.h"

namespace {

// Checks the order of record positions computed from raw key bytes, for several sizes, key widths
// and thread counts, in both directions. Each case describes a key set that is generated from a
// fixed seed, so a failure can be repeated. StableKeyOrder must agree with std::stable_sort, which
// keeps equal keys in input order, while KeyOrder must leave equal keys where ExchangePassOrder
// puts them. The parameterised tests also watch the reported progress: it may not fall,
// StableKeyOrder stays within half the record count, and KeyOrder ends at the full count. A last
// test covers keys of varying length reached through shuffled entries.
struct TParallelCase {
  const char* Name;
  uint32_t Records;
  uint32_t Distinct;  // keys drawn from this many
  size_t Width;       // bytes per key
  unsigned Threads;
};

// Keys of one width that share long prefixes (as names that begin alike), with
// bytes above 0x7F: drawn from Distinct keys, or each made anew where Distinct is
// not below Records (then they repeat only by chance).
std::vector<uint8_t> RandomKeys(const TParallelCase& c, uint32_t seed) {
  std::mt19937 random(seed);
  const auto makeKey = [&](uint8_t* key) {
    // All but the last two bytes take one of three values, 0xC0 to 0xC2, so many comparisons must
    // go deep into the key. With width 6 that leaves 81 * 65536 = 5308416 possible keys.
    for (size_t k = 0; k < c.Width; ++k) key[k] = k + 2 < c.Width ? uint8_t(0xC0 + random() % 3) : uint8_t(random());
  };
  std::vector<uint8_t> keys(size_t(c.Records) * c.Width);
  // Making each key directly also avoids building a table of Distinct keys, which would be far
  // larger than the records when Distinct is 1 << 20 or more.
  if (c.Distinct >= c.Records) {
    for (uint32_t r = 0; r < c.Records; ++r) makeKey(keys.data() + size_t(r) * c.Width);
    return keys;
  }
  std::vector<uint8_t> distinct(size_t(c.Distinct) * c.Width);
  for (uint32_t d = 0; d < c.Distinct; ++d) makeKey(distinct.data() + size_t(d) * c.Width);
  for (uint32_t r = 0; r < c.Records; ++r) {
    const size_t from = size_t(random() % c.Distinct) * c.Width;
    std::copy_n(distinct.begin() + std::ptrdiff_t(from), c.Width, keys.begin() + std::ptrdiff_t(size_t(r) * c.Width));
  }
  return keys;
}

class ParallelOrder : public ::testing::TestWithParam<TParallelCase> {};

TEST_P(ParallelOrder, MatchesStableSortOverTheSameKeys) {
  const TParallelCase& c = GetParam();
  const std::vector<uint8_t> keys = RandomKeys(c, c.Records + c.Distinct);
  // The view only points into keys, so keys must stay alive and unchanged while the view is in
  // use.
  TSortKeys view;
  view.Bytes = keys.data();
  view.Width = c.Width;
  view.Count = c.Records;
  for (bool descending : {false, true}) {
    std::vector<uint32_t> expected(c.Records);
    for (uint32_t p = 0; p < c.Records; ++p) expected[p] = p;
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      // With no key bytes the vector is empty and its data pointer may be null, which memcmp must
      // not be given even for a length of 0; all records then count as equal.
      const int cmp =
          c.Width == 0 ? 0 : std::memcmp(keys.data() + size_t(a) * c.Width, keys.data() + size_t(b) * c.Width, c.Width);
      // Descending turns the comparison round instead of reversing the result, so equal keys keep
      // their input order: keys 1, 2, 1 give positions 1, 0, 2, where a reversed ascending order
      // would give 1, 2, 0.
      return descending ? cmp > 0 : cmp < 0;
    });
    uint32_t last = 0;
    const std::vector<uint32_t> order = StableKeyOrder(view, descending, c.Threads, [&](uint32_t value) {
      EXPECT_GE(value, last);
      last = value;
    });
    EXPECT_LE(last, c.Records / 2);
    ASSERT_EQ(order, expected) << (descending ? "descending" : "ascending");
  }
}

// Equal keys end as the exchange pass leaves them: KeyOrder against the pass replayed
// from the ranks of the keys.
TEST_P(ParallelOrder, EqualKeysTakeTheExchangePassOrder) {
  const TParallelCase& c = GetParam();
  const std::vector<uint8_t> keys = RandomKeys(c, c.Records * 3 + 1);
  TSortKeys view;
  view.Bytes = keys.data();
  view.Width = c.Width;
  view.Count = c.Records;
  for (bool descending : {false, true}) {
    // std::string compares its characters as unsigned bytes, so the map's order agrees with memcmp
    // for bytes above 0x7F too.
    std::map<std::string, uint32_t> rankOf;
    for (uint32_t r = 0; r < c.Records; ++r)
      rankOf[std::string(reinterpret_cast<const char*>(keys.data()) + size_t(r) * c.Width, c.Width)] = 0;
    // Ranks are dense and follow the wanted direction: keys a, b, c get 0, 1, 2 ascending and 2,
    // 1, 0 descending. One ascending pass over the ranks thus serves both, and rank ends as the
    // number of distinct keys, which the pass needs.
    uint32_t rank = 0;
    if (descending)
      for (auto it = rankOf.rbegin(); it != rankOf.rend(); ++it) it->second = rank++;
    else
      for (auto& entry : rankOf) entry.second = rank++;
    std::vector<uint32_t> ranks(c.Records);
    for (uint32_t r = 0; r < c.Records; ++r)
      ranks[r] = rankOf[std::string(reinterpret_cast<const char*>(keys.data()) + size_t(r) * c.Width, c.Width)];
    uint32_t last = 0;
    const std::vector<uint32_t> order = KeyOrder(view, descending, c.Threads, [&](uint32_t value) {
      EXPECT_GE(value, last);
      last = value;
    });
    EXPECT_EQ(last, c.Records);
    ASSERT_EQ(order, ExchangePassOrder(ranks, rank, {})) << (descending ? "descending" : "ascending");
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelOrder,
    ::testing::Values(TParallelCase{"OneRecord", 1, 1, 8, 8},
                      TParallelCase{"TwoEqual", 2, 1, 8, 2},
                      TParallelCase{"SmallFewKeysOneThread", 37, 3, 5, 1},
                      TParallelCase{"SmallFewKeysEightThreads", 37, 3, 5, 8},
                      TParallelCase{"ThousandsManyEqualTwoThreads", 5000, 7, 12, 2},
                      TParallelCase{"ThousandsDistinctEightThreads", 5000, 1u << 20, 12, 8},
                      TParallelCase{"HundredThousandManyEqualOneThread", 100000, 50, 16, 1},
                      TParallelCase{"HundredThousandManyEqualTwoThreads", 100000, 50, 16, 2},
                      TParallelCase{"HundredThousandManyEqualEightThreads", 100000, 50, 16, 8},
                      TParallelCase{"HundredThousandMostlyDistinctEightThreads", 100000, 1u << 24, 6, 8},
                      TParallelCase{"NoKeyBytesEightThreads", 70000, 1, 0, 8}),
    [](const ::testing::TestParamInfo<TParallelCase>& info) { return std::string(info.param.Name); });

// Keys of any length (the entries a caller adds), through an order of entries that
// is no longer the load order.
TEST(ParallelOrderKeys, KeysOfAnyLengthThroughReorderedEntriesMatchStableSort) {
  std::mt19937 random(3);
  for (unsigned threads : {1u, 2u, 8u}) {
    const uint32_t n = 40000;
    std::string bytes;
    // Holds n + 1 offsets: key k runs from starts[k] up to starts[k + 1], and two equal neighbours
    // mark an empty key.
    std::vector<uint64_t> starts{0};
    for (uint32_t k = 0; k < n; ++k) {
      // Lengths 0 to 3 over four letters allow only 1 + 4 + 16 + 64 = 85 different keys, so 40000
      // entries hold many equal ones.
      const size_t length = random() % 4;
      for (size_t b = 0; b < length; ++b) bytes += "ab\xC0\xE0"[random() % 4];
      starts.push_back(bytes.size());
    }
    std::vector<uint32_t> entries(n);
    for (uint32_t k = 0; k < n; ++k) entries[k] = k;
    std::shuffle(entries.begin(), entries.end(), random);
    // The pointers are taken only once bytes and starts are complete, since growing either could
    // move its storage.
    TSortKeys view;
    view.Bytes = reinterpret_cast<const uint8_t*>(bytes.data());
    view.Starts = starts.data();
    view.Entries = entries.data();
    view.Count = n;
    for (bool descending : {false, true}) {
      std::vector<uint32_t> expected(n);
      // These are positions in the shuffled order, not entry numbers, so equal keys must stay as
      // the shuffle left them.
      for (uint32_t p = 0; p < n; ++p) expected[p] = p;
      std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
        const int cmp = view.Key(a).compare(view.Key(b));
        return descending ? cmp > 0 : cmp < 0;
      });
      ASSERT_EQ(StableKeyOrder(view, descending, threads), expected) << threads << " threads";
    }
  }
}

}  // namespace
