// The sort engine's entries: the blocks, the distinct-key lookup and the order.
#include "operations/BufSortEntries.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace {

constexpr uint32_t kFreeSlot = UINT32_MAX;

// Hash of a key: its joined text and where its parts end, so that keys with the
// same text but other parts ("ab"+"c", "a"+"bc") are told apart cheaply.
size_t KeyHash(std::string_view joined, const uint32_t* partEnds, size_t endCount) {
  size_t hash = std::hash<std::string_view>()(joined);
  for (size_t k = 0; k < endCount; ++k) hash = hash * 0x9E3779B97F4A7C15ull + partEnds[k];
  return hash;
}

}  // namespace

void CBufSortEntries::Reset(size_t partCount, size_t recordBytes) {
  partCount_ = std::min(partCount, MaxParts);
  recordBytes_ = recordBytes;
  // Swapped with empty ones, so that the memory goes back at once.
  records_ = TLargeBuffer();
  recordsUsed_ = 0;
  std::string().swap(keyText_);
  std::vector<uint64_t>{0}.swap(keyStart_);
  std::vector<uint32_t>().swap(partEnds_);
  std::vector<uint32_t>().swap(keyOf_);
  std::vector<uint32_t>().swap(order_);
  std::vector<uint32_t>().swap(slots_);
  std::string().swap(joined_);
}

void CBufSortEntries::Reserve(uint32_t count) {
  GrowRecords(size_t(count) * recordBytes_);
  keyOf_.reserve(count);
  order_.reserve(count);
}

std::string_view CBufSortEntries::KeyPart(uint32_t position, size_t part) const {
  if (part >= partCount_) return {};
  const uint32_t number = KeyNumberAt(position);
  const std::string_view key = DistinctKey(number);
  const size_t endCount = partCount_ - 1;
  const uint32_t* ends = partEnds_.data() + size_t(number) * endCount;
  const size_t begin = part == 0 ? 0 : ends[part - 1];
  const size_t end = part == endCount ? key.size() : ends[part];
  return key.substr(begin, end - begin);
}

void CBufSortEntries::Add(const std::string_view* parts, const uint8_t* record) {
  uint8_t* bytes = Add(KeyNumberOf(parts));
  if (recordBytes_ > 0) std::memcpy(bytes, record, recordBytes_);
}

uint8_t* CBufSortEntries::Add(uint32_t keyNumber) {
  if (recordsUsed_ + recordBytes_ > records_.Size())
    GrowRecords(std::max(recordsUsed_ + recordBytes_, records_.Size() * 2));
  uint8_t* bytes = records_.Data() + recordsUsed_;
  recordsUsed_ += recordBytes_;
  order_.push_back(uint32_t(keyOf_.size()));
  keyOf_.push_back(keyNumber);
  return bytes;
}

void CBufSortEntries::GrowRecords(size_t bytes) {
  if (bytes <= records_.Size()) return;
  TLargeBuffer grown(bytes);
  if (recordsUsed_ > 0) std::memcpy(grown.Data(), records_.Data(), recordsUsed_);
  records_ = std::move(grown);
}

bool CBufSortEntries::SameKey(uint32_t number, std::string_view joined,
                              const uint32_t* partEnds) const {
  if (DistinctKey(number) != joined) return false;
  const size_t endCount = partCount_ > 0 ? partCount_ - 1 : 0;
  return std::equal(partEnds, partEnds + endCount, partEnds_.data() + size_t(number) * endCount);
}

uint32_t CBufSortEntries::KeyNumberOf(const std::string_view* parts) {
  joined_.clear();
  uint32_t ends[MaxParts] = {};
  for (size_t k = 0; k < partCount_; ++k) {
    joined_.append(parts[k]);
    ends[k] = uint32_t(joined_.size());
  }
  const size_t endCount = partCount_ > 0 ? partCount_ - 1 : 0;
  // Kept at most half full, so that a probe meets a free slot soon.
  if ((size_t(DistinctCount()) + 1) * 2 > slots_.size()) GrowLookup();
  const size_t mask = slots_.size() - 1;
  size_t slot = KeyHash(joined_, ends, endCount) & mask;
  while (slots_[slot] != kFreeSlot) {
    if (SameKey(slots_[slot], joined_, ends)) return slots_[slot];
    slot = (slot + 1) & mask;
  }
  const uint32_t number = DistinctCount();
  slots_[slot] = number;
  keyText_.append(joined_);
  keyStart_.push_back(keyText_.size());
  partEnds_.insert(partEnds_.end(), ends, ends + endCount);
  return number;
}

void CBufSortEntries::GrowLookup() {
  std::vector<uint32_t>(std::max<size_t>(16, slots_.size() * 2), kFreeSlot).swap(slots_);
  const size_t mask = slots_.size() - 1;
  const size_t endCount = partCount_ > 0 ? partCount_ - 1 : 0;
  for (uint32_t number = 0; number < DistinctCount(); ++number) {
    size_t slot = KeyHash(DistinctKey(number), partEnds_.data() + size_t(number) * endCount,
                          endCount) & mask;
    while (slots_[slot] != kFreeSlot) slot = (slot + 1) & mask;
    slots_[slot] = number;
  }
}

void CBufSortEntries::Swap(uint32_t i, uint32_t j) {
  if (i < Count() && j < Count()) std::swap(order_[i], order_[j]);
}

void CBufSortEntries::Reorder(std::vector<uint32_t>&& order) {
  // After a load the positions are the records (the usual case): the order is
  // taken as it is, sparing a gather over the whole order.
  bool loadOrder = true;
  for (uint32_t p = 0; loadOrder && p < order_.size(); ++p) loadOrder = order_[p] == p;
  if (!loadOrder)
    for (uint32_t& from : order) from = order_[from];
  order_.swap(order);
}
