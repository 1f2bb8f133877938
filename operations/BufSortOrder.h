// The order that the sort engine's full double exchange pass produces, computed in
// O(n log n) from integer key ranks. Needs no Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// ranks[e] is the rank of entry e's key in the sort direction (0 sorts first), each
// below rankCount. Returns order: position p of the result holds entry order[p],
// exactly as the literal pass leaves the entries:
//   for i in 0..n-1: for j in 0..n-1, j != i: if rank at i < rank at j, exchange i, j.
// progress (may be empty) receives rising pass counts, at most 256 times, the
// last one being n; it is not called for n = 0. The ranks' storage becomes the
// order's, so that a large sort needs no fresh block for it.
std::vector<uint32_t> ExchangePassOrder(std::vector<uint32_t> ranks, uint32_t rankCount,
                                        const std::function<void(uint32_t)>& progress);
