// The sort engine's entries in a few large blocks instead of three heap blocks per
// record: the records in load order, each distinct key once, one key number per
// record and the order (position -> record). Needs no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LargeBuffer.h"

class CBufSortEntries {
public:
  static constexpr size_t MaxParts = 4;

  // Drops every entry and frees the blocks; the entries added next have partCount
  // key parts (at most MaxParts) and records of recordBytes bytes.
  void Reset(size_t partCount, size_t recordBytes);
  // Room for count entries, so that a load grows no block. The records get one
  // block of their exact size, on huge pages where the system has them: a table
  // read whole costs a page fault per 2 MiB, and the write-back's reads of the
  // records in sorted order miss the address cache far less often.
  void Reserve(uint32_t count);
  // Appends an entry at the last position: parts[0..partCount-1] are its key
  // parts, record its recordBytes bytes (copied).
  void Add(const std::string_view* parts, const uint8_t* record);
  // The number of the distinct key made of parts[0..partCount-1], added when new.
  uint32_t KeyNumberOf(const std::string_view* parts);
  // Appends an entry with the key of that number (from KeyNumberOf) and gives its
  // recordBytes bytes for the caller to fill, valid until the next Add or Reset.
  uint8_t* Add(uint32_t keyNumber);

  uint32_t Count() const { return uint32_t(keyOf_.size()); }
  size_t RecordBytes() const { return recordBytes_; }
  // The joined key, one key part (empty beyond the parts) and the record bytes of
  // the entry at a position; valid until the next Add or Reset.
  std::string_view Key(uint32_t position) const { return DistinctKey(KeyNumberAt(position)); }
  std::string_view KeyPart(uint32_t position, size_t part) const;
  std::span<const uint8_t> Record(uint32_t position) const {
    return {records_.Data() + size_t(order_[position]) * recordBytes_, recordBytes_};
  }
  // The records in the order they were added, whatever the positions are now.
  std::span<const uint8_t> LoadedRecords() const { return {records_.Data(), recordsUsed_}; }

  // Distinct keys (same parts), numbered in the order of first appearance.
  uint32_t DistinctCount() const { return uint32_t(keyStart_.size() - 1); }
  std::string_view DistinctKey(uint32_t number) const {
    return std::string_view(keyText_).substr(keyStart_[number],
                                             keyStart_[number + 1] - keyStart_[number]);
  }
  uint32_t KeyNumberAt(uint32_t position) const { return keyOf_[order_[position]]; }

  // Exchanges the entries at two positions; positions outside the entries: nothing.
  void Swap(uint32_t i, uint32_t j);
  // Position p receives the entry that stood at position order[p] (a permutation
  // of the positions); the vector is used up.
  void Reorder(std::vector<uint32_t>&& order);

private:
  bool SameKey(uint32_t number, std::string_view joined, const uint32_t* partEnds) const;
  void GrowLookup();
  void GrowRecords(size_t bytes);

  size_t partCount_ = 0;
  size_t recordBytes_ = 0;
  TLargeBuffer records_;                // the records one after the other
  size_t recordsUsed_ = 0;              // bytes of them in use
  std::string keyText_;                 // the distinct keys one after the other
  std::vector<uint64_t> keyStart_{0};   // per distinct key, and the end
  std::vector<uint32_t> partEnds_;      // per distinct key: the ends of all but its last part
  std::vector<uint32_t> keyOf_;         // per record: its key number
  std::vector<uint32_t> order_;         // per position: its record
  std::vector<uint32_t> slots_;         // hash table of the key numbers
  std::string joined_;                  // scratch: the key being added
};
