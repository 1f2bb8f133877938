// The fast sort against the literal double exchange pass.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "operations/BufSort.h"
#include "operations/BufSortOrder.h"

namespace {

// Appends an entry whose record bytes name it, so that entries can be told apart
// after a sort.
void AddEntry(CBufSort& sort, std::initializer_list<std::string_view> parts, uint32_t id) {
  const uint8_t record[3] = {' ', uint8_t(id), uint8_t(id >> 8)};
  sort.Entries.Add(std::data(parts), record);
  sort.Count = sort.Entries.Count();
}

CBufSort MakeSort(const std::vector<std::string>& keys) {
  CBufSort sort;
  sort.Entries.Reset(1, 3);
  for (uint32_t k = 0; k < keys.size(); ++k) AddEntry(sort, {keys[k]}, k);
  return sort;
}

// The sort as the loop states it, through the object's own Compare and Swap.
void LiteralSort(CBufSort& sort, bool descending) {
  for (uint32_t i = 0; i < sort.Count; ++i) {
    for (uint32_t j = 0; j < sort.Count; ++j) {
      if (j == i) continue;
      const int c = CBufSort::Compare(sort.Key(i), sort.Key(j));
      if (descending ? c > 0 : c < 0) sort.Swap(i, j);
    }
  }
}

std::vector<ar_buf> Records(const CBufSort& sort) {
  std::vector<ar_buf> records;
  for (uint32_t i = 0; i < sort.Count; ++i) records.emplace_back(sort.Rec(i).begin(), sort.Rec(i).end());
  return records;
}

std::string Letters(const CBufSort& sort) {
  std::string letters;
  for (uint32_t i = 0; i < sort.Count; ++i) letters += char('A' + sort.Rec(i)[1]);
  return letters;
}

std::vector<uint32_t> LiteralOrder(const std::vector<uint32_t>& ranks) {
  std::vector<uint32_t> order(ranks.size());
  for (uint32_t p = 0; p < order.size(); ++p) order[p] = p;
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = 0; j < order.size(); ++j) {
      if (j != i && ranks[order[i]] < ranks[order[j]]) std::swap(order[i], order[j]);
    }
  }
  return order;
}

std::vector<uint32_t> RandomRanks(std::mt19937& random, size_t n, uint32_t rankCount) {
  std::vector<uint32_t> ranks(n);
  for (uint32_t& rank : ranks) rank = uint32_t(random() % rankCount);
  return ranks;
}

TEST(ExchangeOrder, UnstableExampleEndsAsTheLoopLeavesIt) {
  CBufSort sort = MakeSort({"1", "0", "1", "0", "1"});
  sort.Sort(false, nullptr);
  EXPECT_EQ(Letters(sort), "BDCAE");
  CBufSort literal = MakeSort({"1", "0", "1", "0", "1"});
  LiteralSort(literal, false);
  EXPECT_EQ(Letters(literal), "BDCAE");
}

TEST(ExchangeOrder, MatchesLiteralLoopOnRandomRanks) {
  std::mt19937 random(20240501);
  for (int round = 0; round < 6000; ++round) {
    const size_t n = random() % 61;
    // Mostly few distinct keys (where the order of equal keys matters), some with many.
    const uint32_t rankCount = round % 5 == 4 ? 1 + uint32_t(random() % 200) : 1 + round % 5;
    const std::vector<uint32_t> ranks = RandomRanks(random, n, rankCount);
    ASSERT_EQ(ExchangePassOrder(ranks, rankCount, {}), LiteralOrder(ranks))
        << "round " << round << ", n " << n << ", ranks " << rankCount;
  }
}

TEST(ExchangeOrder, MatchesLiteralLoopOnLongInputs) {
  std::mt19937 random(77);
  for (uint32_t rankCount : {1u, 2u, 3u, 7u, 40u, 5000u}) {
    const std::vector<uint32_t> ranks = RandomRanks(random, 1500, rankCount);
    EXPECT_EQ(ExchangePassOrder(ranks, rankCount, {}), LiteralOrder(ranks))
        << "ranks " << rankCount;
  }
}

TEST(ExchangeOrder, MatchesLiteralLoopOnGroupsOfThousands) {
  // Groups of thousands of entries, whose free slots span many words and several
  // levels of the tree over them, of sizes that are no power of two.
  std::mt19937 random(4099);
  for (uint32_t rankCount : {1u, 2u, 3u}) {
    const std::vector<uint32_t> ranks = RandomRanks(random, 5000 + 37 * rankCount, rankCount);
    EXPECT_EQ(ExchangePassOrder(ranks, rankCount, {}), LiteralOrder(ranks))
        << "ranks " << rankCount;
  }
}

TEST(ExchangeOrder, MatchesLiteralLoopOnPresortedAndReversedInputs) {
  for (size_t n : {2u, 3u, 17u, 64u}) {
    for (uint32_t rankCount : {2u, 5u, uint32_t(n)}) {
      std::vector<uint32_t> rising(n), falling(n);
      for (size_t k = 0; k < n; ++k) {
        rising[k] = uint32_t(k * rankCount / n);
        falling[n - 1 - k] = rising[k];
      }
      EXPECT_EQ(ExchangePassOrder(rising, rankCount, {}), LiteralOrder(rising));
      EXPECT_EQ(ExchangePassOrder(falling, rankCount, {}), LiteralOrder(falling));
    }
  }
}

TEST(ExchangeOrder, SortMatchesLiteralLoopOnRandomKeysBothDirections) {
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    const size_t n = random() % 61;
    // Keys of one to three bytes over a small alphabet, with bytes above 0x7F, so
    // that prefixes, unsigned comparison and repeated keys all occur.
    const std::string alphabet = round % 2 ? "aB\xC0\xE0" : "ab";
    std::vector<std::string> keys(n);
    for (std::string& key : keys) {
      const size_t length = random() % 4;
      for (size_t k = 0; k < length; ++k) key += alphabet[random() % alphabet.size()];
    }
    for (bool descending : {false, true}) {
      CBufSort fast = MakeSort(keys);
      CBufSort literal = MakeSort(keys);
      fast.Sort(descending, nullptr);
      LiteralSort(literal, descending);
      ASSERT_EQ(Records(fast), Records(literal))
          << "round " << round << (descending ? " descending" : " ascending");
    }
  }
}

TEST(ExchangeOrder, KeysJoinedAlikeFromOtherPartsSortAsEqualAndKeepTheirParts) {
  // "ab"+"c" and "a"+"bc" join to the same key: held apart (each keeps its parts),
  // they still compare equal, as the literal loop sees them.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"ab", "c"}, {"b", ""}, {"a", "bc"}, {"abc", ""}, {"a", "a"}, {"ab", "c"}};
  for (bool descending : {false, true}) {
    CBufSort fast, literal;
    for (CBufSort* sort : {&fast, &literal}) {
      sort->Entries.Reset(2, 3);
      for (uint32_t k = 0; k < parts.size(); ++k) AddEntry(*sort, {parts[k].first, parts[k].second}, k);
    }
    fast.Sort(descending, nullptr);
    LiteralSort(literal, descending);
    ASSERT_EQ(Letters(fast), Letters(literal)) << (descending ? "descending" : "ascending");
    for (uint32_t i = 0; i < fast.Count; ++i) {
      const auto& original = parts[fast.Rec(i)[1]];
      EXPECT_EQ(fast.Keys(i, 0), original.first);
      EXPECT_EQ(fast.Keys(i, 1), original.second);
      EXPECT_EQ(fast.Key(i), original.first + original.second);
    }
  }
}

// A sort of entries that are no longer in load order (exchanged, or sorted before
// in the other direction) starts from the order they are in, as the loop does.
TEST(ExchangeOrder, SortOfReorderedEntriesMatchesLiteralLoop) {
  std::mt19937 random(11);
  for (int round = 0; round < 500; ++round) {
    const size_t n = 2 + random() % 40;
    std::vector<std::string> keys(n);
    for (std::string& key : keys) key = std::string(1, char('a' + random() % 4));
    CBufSort fast = MakeSort(keys);
    CBufSort literal = MakeSort(keys);
    for (int k = 0; k < 5; ++k) {
      const uint32_t i = uint32_t(random() % n), j = uint32_t(random() % n);
      fast.Swap(i, j);
      literal.Swap(i, j);
    }
    fast.Sort(true, nullptr);
    LiteralSort(literal, true);
    fast.Sort(false, nullptr);
    LiteralSort(literal, false);
    ASSERT_EQ(Records(fast), Records(literal)) << "round " << round;
  }
}

TEST(ExchangeOrder, DescendingExampleMatchesLiteralLoop) {
  const std::vector<std::string> keys = {"0", "1", "0", "1", "0", "2", "1"};
  CBufSort fast = MakeSort(keys);
  CBufSort literal = MakeSort(keys);
  fast.Sort(true, nullptr);
  LiteralSort(literal, true);
  EXPECT_EQ(Letters(fast), Letters(literal));
  std::string sortedKeys;
  for (uint32_t i = 0; i < fast.Count; ++i) sortedKeys += fast.Key(i);
  EXPECT_EQ(sortedKeys, "2111000");
}

TEST(ExchangeOrder, CompareIsUnsignedBytewiseWithShorterPrefixFirst) {
  const struct {
    std::string a, b;
    int expected;
  } cases[] = {
      {"a", "b", -1},      {"b", "a", 1},          {"ab", "ab", 0},      {"ab", "abc", -1},
      {"", "a", -1},       {"\xE0", "z", 1},       {"Z", "a", -1},       {"a\x01", "a", 1},
      {"", "", 0},         {"\xFF", "\x80", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CBufSort::Compare(c.a, c.b), c.expected)
        << c.a << " vs " << c.b;
  }
}

TEST(ExchangeOrder, SwapExchangesWholeEntries) {
  CBufSort sort;
  sort.Entries.Reset(2, 3);
  AddEntry(sort, {"x", "second"}, 0);
  AddEntry(sort, {"y", ""}, 1);
  sort.Swap(0, 1);
  EXPECT_EQ(sort.Key(0), "y");
  EXPECT_EQ(sort.Key(1), "xsecond");
  EXPECT_EQ(sort.Keys(1, 1), "second");
  EXPECT_EQ(sort.Rec(1)[1], 0);
  sort.Swap(0, 2);  // outside the entries: nothing
  EXPECT_EQ(sort.Key(0), "y");
}

TEST(ExchangeOrder, SortOfNoEntriesDoesNothing) {
  CBufSort sort;
  sort.Sort(false, nullptr);
  EXPECT_EQ(sort.Count, 0u);
  EXPECT_TRUE(ExchangePassOrder({}, 0, {}).empty());
}

}  // namespace
