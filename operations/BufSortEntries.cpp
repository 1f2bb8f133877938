// The sort engine's entries: the blocks, the keys and the order.
#include "operations/BufSortEntries.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

// Records and keys stay in load order in their blocks, and sorting rearranges only a vector that
// maps positions to entries. Reset sets the part count and record size and must come first.
// Entries then arrive either through Add, with keys of any length, or through Reserve, RecordRoom
// and AppendRecords with fixed keys; each path throws once the other has begun.
void CBufSortEntries::Reset(size_t partCount, size_t recordBytes) {
  partCount_ = std::min(partCount, MaxParts);
  recordBytes_ = recordBytes;
  count_ = 0;
  // Swapped with empty ones, so that the memory goes back at once.
  records_ = TLargeBuffer();
  keys_ = TLargeBuffer();
  keyWidth_ = 0;
  fixed_ = false;
  std::vector<std::pair<size_t, size_t>>().swap(fixedParts_);
  std::string().swap(keyText_);
  // The leading 0 lets entry e's key run from element e to e + 1, so a size above 1 tells that Add
  // has run.
  std::vector<uint64_t>{0}.swap(keyStart_);
  std::vector<uint32_t>().swap(partEnds_);
  std::vector<uint32_t>().swap(order_);
}

void CBufSortEntries::SetFixedKeys(size_t width, std::vector<std::pair<size_t, size_t>> parts) {
  if (keyStart_.size() > 1) throw std::logic_error("fixed keys after keys of any length");
  fixed_ = true;
  keyWidth_ = width;
  fixedParts_ = std::move(parts);
  // The record block shows how many entries were reserved: 1000 bytes at 100 per record give room
  // for 10 keys.
  const size_t room = recordBytes_ > 0 ? records_.Size() / recordBytes_ : count_;
  keys_ = TLargeBuffer(std::max<size_t>(room, count_) * keyWidth_);
}

void CBufSortEntries::Reserve(uint32_t count) {
  GrowRecords(size_t(count) * recordBytes_);
  if (fixed_ && size_t(count) * keyWidth_ > keys_.Size()) {
    TLargeBuffer grown(size_t(count) * keyWidth_);
    // Only keys of the count_ appended entries are carried over; keys filled in ahead of
    // AppendRecords are lost here.
    if (count_ > 0 && keyWidth_ > 0) std::memcpy(grown.Data(), keys_.Data(), size_t(count_) * keyWidth_);
    keys_ = std::move(grown);
  }
}

std::string_view CBufSortEntries::KeyPart(uint32_t position, size_t part) const {
  if (part >= partCount_ || position >= count_) return {};
  const std::string_view key = Key(position);
  if (fixed_) {
    if (part >= fixedParts_.size()) return {};
    return key.substr(fixedParts_[part].first, fixedParts_[part].second - fixedParts_[part].first);
  }
  const size_t endCount = partCount_ - 1;
  // Ends are stored by load index, one fewer than the parts: with 3 parts, entry 2's begin at
  // element 4. Part lengths 5, 3 and 2 store 5 and 8, and the key's size closes the last part.
  const uint32_t* ends = partEnds_.data() + size_t(EntryAt(position)) * endCount;
  const size_t begin = part == 0 ? 0 : ends[part - 1];
  const size_t end = part == endCount ? key.size() : ends[part];
  return key.substr(begin, end - begin);
}

void CBufSortEntries::Add(const std::string_view* parts, const uint8_t* record) {
  if (fixed_) throw std::logic_error("keys of any length added to fixed keys");
  const size_t begin = keyText_.size();
  for (size_t k = 0; k < partCount_; ++k) {
    keyText_.append(parts[k]);
    if (k + 1 < partCount_) partEnds_.push_back(uint32_t(keyText_.size() - begin));
  }
  keyStart_.push_back(keyText_.size());
  const size_t used = size_t(count_) * recordBytes_;
  // Doubling keeps repeated Adds from copying the whole block each time.
  if (used + recordBytes_ > records_.Size()) GrowRecords(std::max(used + recordBytes_, records_.Size() * 2));
  if (recordBytes_ > 0) std::memcpy(records_.Data() + used, record, recordBytes_);
  // An empty order already means position equals entry, so it must stay empty here.
  if (!order_.empty()) order_.push_back(count_);
  ++count_;
}

uint8_t* CBufSortEntries::RecordRoom(uint32_t count) {
  const size_t used = size_t(count_) * recordBytes_;
  if (keyStart_.size() > 1 || used + size_t(count) * recordBytes_ > records_.Size() ||
      (fixed_ && (size_t(count_) + count) * keyWidth_ > keys_.Size()))
    throw std::logic_error("records beyond the room reserved");
  return records_.Data() + used;
}

void CBufSortEntries::AppendRecords(uint32_t count) {
  // Called for its bounds checks alone, before any state changes.
  RecordRoom(count);
  if (!order_.empty())
    for (uint32_t k = 0; k < count; ++k) order_.push_back(count_ + k);
  count_ += count;
}

void CBufSortEntries::GrowRecords(size_t bytes) {
  if (bytes <= records_.Size()) return;
  TLargeBuffer grown(bytes);
  const size_t used = size_t(count_) * recordBytes_;
  if (used > 0) std::memcpy(grown.Data(), records_.Data(), used);
  records_ = std::move(grown);
}

// The result points into the entries' own buffers, so it must not outlive a change to them.
TSortKeys CBufSortEntries::SortKeys() const {
  TSortKeys keys;
  keys.Count = count_;
  keys.Entries = order_.empty() ? nullptr : order_.data();
  if (fixed_) {
    keys.Bytes = keys_.Data();
    keys.Width = keyWidth_;
  } else {
    keys.Bytes = reinterpret_cast<const uint8_t*>(keyText_.data());
    keys.Starts = keyStart_.data();
  }
  return keys;
}

void CBufSortEntries::Swap(uint32_t i, uint32_t j) {
  if (i >= count_ || j >= count_) return;
  if (order_.empty()) {
    order_.resize(count_);
    for (uint32_t p = 0; p < count_; ++p) order_[p] = p;
  }
  std::swap(order_[i], order_[j]);
}

// Composes the new order with the current one: order_ {2, 0, 1} reordered by {1, 2, 0} becomes {0,
// 1, 2}.
void CBufSortEntries::Reorder(std::vector<uint32_t>&& order) {
  // After a load the positions are the records (the usual case): the order is
  // taken as it is, sparing a gather over the whole order.
  if (!order_.empty())
    for (uint32_t& from : order) from = order_[from];
  order_.swap(order);
}
