// The sort engine's entries in a few large blocks instead of heap blocks per record:
// the records in load order, one key per record and the order (position -> record).
// Needs no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/LargeBuffer.h"
#include "operations/SortOrder.h"

class CBufSortEntries {
public:
  static constexpr size_t MaxParts = 4;

  // Drops every entry and frees the blocks; the entries added next have partCount
  // key parts (at most MaxParts) and records of recordBytes bytes, and keys of any
  // length (Add) until SetFixedKeys.
  void Reset(size_t partCount, size_t recordBytes);
  // Keys of width bytes for every entry, part k the bytes [parts[k].first,
  // parts[k].second) of a key: room (not filled) for the keys of the entries there
  // are and of those Reserve made room for. Not after Add.
  void SetFixedKeys(size_t width, std::vector<std::pair<size_t, size_t>> parts);
  // Room for count entries, so that a load grows no block. The records get one
  // block of their exact size, on huge pages where the system has them: a table
  // read whole costs a page fault per 2 MiB, and the write-back's reads of the
  // records in sorted order miss the address cache far less often.
  void Reserve(uint32_t count);
  // Appends an entry at the last position: parts[0..partCount-1] are its key
  // parts, joined (keys of any length), record its recordBytes bytes (copied).
  void Add(const std::string_view* parts, const uint8_t* record);
  // Room for the records of count more entries (within the room of Reserve), one
  // after the other, for the caller to fill; AppendRecords then makes the first
  // count of them entries at the last positions, whose keys are fixed keys (set
  // before or after). Throws std::logic_error beyond the room or after Add.
  uint8_t* RecordRoom(uint32_t count);
  void AppendRecords(uint32_t count);
  // Fixed keys: the Width bytes of the key of entry (by load index) to fill.
  uint8_t* KeyBytes(uint32_t entry) { return keys_.Data() + size_t(entry) * keyWidth_; }

  uint32_t Count() const { return count_; }
  size_t RecordBytes() const { return recordBytes_; }
  // The key, one key part (empty beyond the parts) and the record bytes of the entry
  // at a position; valid until the next Add or Reset.
  std::string_view Key(uint32_t position) const { return SortKeys().Key(position); }
  std::string_view KeyPart(uint32_t position, size_t part) const;
  std::span<const uint8_t> Record(uint32_t position) const {
    return {records_.Data() + size_t(EntryAt(position)) * recordBytes_, recordBytes_};
  }
  // The records in the order they were added, whatever the positions are now.
  std::span<const uint8_t> LoadedRecords() const { return {records_.Data(), size_t(count_) * recordBytes_}; }
  // The keys of the positions, for the ordering core (SortOrder.h).
  TSortKeys SortKeys() const;

  // Exchanges the entries at two positions; positions outside the entries: nothing.
  void Swap(uint32_t i, uint32_t j);
  // Position p receives the entry that stood at position order[p] (a permutation
  // of the positions); the vector is used up.
  void Reorder(std::vector<uint32_t>&& order);

private:
  uint32_t EntryAt(uint32_t position) const { return order_.empty() ? position : order_[position]; }
  void GrowRecords(size_t bytes);

  size_t partCount_ = 0;
  size_t recordBytes_ = 0;
  uint32_t count_ = 0;
  TLargeBuffer records_;  // the records one after the other
  // Fixed keys: keyWidth_ bytes per entry in keys_, parts at fixedParts_.
  size_t keyWidth_ = 0;
  bool fixed_ = false;
  TLargeBuffer keys_;
  std::vector<std::pair<size_t, size_t>> fixedParts_;
  // Keys of any length: entry e's key is keyText_[keyStart_[e], keyStart_[e + 1]),
  // its parts ending at partEnds_ (all but the last part, per entry).
  std::string keyText_;
  std::vector<uint64_t> keyStart_{0};
  std::vector<uint32_t> partEnds_;
  // Per position: its entry; empty while every entry stands at its load index,
  // which spares 4 bytes per record until a sort makes the order.
  std::vector<uint32_t> order_;
};
