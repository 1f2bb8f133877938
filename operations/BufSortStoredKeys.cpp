// The sort engine's lookup of key numbers by stored key bytes.
#include "operations/BufSortStoredKeys.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A word of 8 bytes mixed into the hash (multiply and fold).
uint64_t Mix(uint64_t hash, uint64_t word) {
  const uint64_t product = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  return product ^ (product >> 32);
}

}  // namespace

void CBufSortStoredKeys::Reset(std::vector<TSpan> spans, bool enabled) {
  spans_ = std::move(spans);
  enabled_ = enabled;
  remembered_ = 0;
  std::vector<TSlot>().swap(slots_);
}

size_t CBufSortStoredKeys::Hash(const uint8_t* record) const {
  uint64_t hash = 0x243F6A8885A308D3ull;
  for (const TSpan& span : spans_) {
    const uint8_t* bytes = record + span.Offset;
    size_t k = 0;
    for (; k + 8 <= span.Size; k += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + k, 8);
      hash = Mix(hash, word);
    }
    uint64_t tail = span.Size;  // the length, so that spans of other sizes differ
    for (; k < span.Size; ++k) tail = tail << 8 | bytes[k];
    hash = Mix(hash, tail);
  }
  return size_t(hash);
}

bool CBufSortStoredKeys::SameBytes(const uint8_t* a, const uint8_t* b) const {
  // Fields are short: compared by words inline, which is cheaper than a call.
  for (const TSpan& span : spans_) {
    const uint8_t* x = a + span.Offset;
    const uint8_t* y = b + span.Offset;
    size_t k = 0;
    uint64_t differ = 0;
    for (; k + 8 <= span.Size; k += 8) {
      uint64_t wx, wy;
      std::memcpy(&wx, x + k, 8);
      std::memcpy(&wy, y + k, 8);
      differ |= wx ^ wy;
    }
    for (; k < span.Size; ++k) differ |= uint64_t(x[k] ^ y[k]);
    if (differ != 0) return false;
  }
  return true;
}

uint32_t CBufSortStoredKeys::Find(const uint8_t* record, size_t hash,
                                  const CBufSortEntries& entries) const {
  if (slots_.empty()) return Unknown;
  const size_t mask = slots_.size() - 1;
  const uint8_t* loaded = entries.LoadedRecords().data();
  for (size_t slot = hash & mask; slots_[slot].Entry != Unknown; slot = (slot + 1) & mask) {
    const TSlot& found = slots_[slot];
    if (found.Hash == hash &&
        SameBytes(record, loaded + size_t(found.Entry) * entries.RecordBytes()))
      return found.KeyNumber;
  }
  return Unknown;
}

void CBufSortStoredKeys::Remember(size_t hash, uint32_t entry, uint32_t keyNumber) {
  if (!enabled_ || remembered_ >= MaxRemembered) return;
  // Kept at most half full, so that a probe meets a free slot soon.
  if ((size_t(remembered_) + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  size_t slot = hash & mask;
  while (slots_[slot].Entry != Unknown) slot = (slot + 1) & mask;
  slots_[slot] = {hash, entry, keyNumber};
  ++remembered_;
}

void CBufSortStoredKeys::Grow() {
  std::vector<TSlot> old(std::max<size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const TSlot& kept : old) {
    if (kept.Entry == Unknown) continue;
    size_t slot = kept.Hash & mask;
    while (slots_[slot].Entry != Unknown) slot = (slot + 1) & mask;
    slots_[slot] = kept;
  }
}
