// The ordering core of the table sort: the order of entries by their key bytes, on
// several threads, with equal keys in the order of the sort's exchange pass. The
// sort dialog's CBufSort, the window's sorted view and the command-line sort share
// it. Needs no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The keys of count entries in their current order, as positions 0..count-1.
// Fixed keys: position p's entry e = Entries[p] (or p when Entries is null) has the
// Width bytes at Bytes + e × Width. Otherwise key e is the bytes [Starts[e],
// Starts[e + 1]) of Bytes.
struct TSortKeys {
  const uint8_t* Bytes = nullptr;
  size_t Width = 0;
  const uint64_t* Starts = nullptr;  // null: fixed keys
  const uint32_t* Entries = nullptr;
  uint32_t Count = 0;

  std::string_view Key(uint32_t position) const {
    const size_t entry = Entries ? Entries[position] : position;
    if (!Starts) return {reinterpret_cast<const char*>(Bytes) + entry * Width, Width};
    return {reinterpret_cast<const char*>(Bytes) + Starts[entry], size_t(Starts[entry + 1] - Starts[entry])};
  }
};

// Rising progress values up to a total (may be empty).
using TSortProgress = std::function<void(uint32_t)>;

// The positions sorted by key (bytes compared unsigned, a shorter key before a longer
// one that begins with it; descending: the reverse), equal keys by position: the
// result of std::stable_sort with that comparison. threads: how many threads may sort
// (at least 1; a thread that cannot be started leaves its work to the others).
// progress receives rising values up to count / 2 (not necessarily reaching it).
std::vector<uint32_t> StableKeyOrder(const TSortKeys& keys, bool descending, unsigned threads,
                                     const TSortProgress& progress = {});

// The order the sort gives the positions: result[p] is the position that goes to p.
// Keys that differ order as StableKeyOrder orders them; equal keys end in exactly the
// order of the full double exchange pass (BufSortOrder.h) over the positions.
// progress receives rising values up to count, the last one count (for count > 0).
std::vector<uint32_t> KeyOrder(const TSortKeys& keys, bool descending, unsigned threads,
                               const TSortProgress& progress = {});

// The threads a sort uses by default: the cores the process may run on.
unsigned SortThreads();
