// Key numbers of the sort engine's load by the stored bytes of the key fields.
// Records that store the same bytes in those fields have the same key, so a load
// that meets a stored key again takes its number with one hash and one compare of
// the bytes instead of decoding the fields. The bytes are compared against the
// entry that first stored them, so the lookup keeps no copy of them. Needs no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "operations/BufSortEntries.h"

class CBufSortStoredKeys {
public:
  static constexpr uint32_t Unknown = UINT32_MAX;
  // At most this many stored keys are remembered: a table whose keys hardly repeat
  // gains nothing from more, and the lookup stays small.
  static constexpr uint32_t MaxRemembered = uint32_t(1) << 16;

  // Where a key field lies in a record: bytes [Offset, Offset + Size).
  struct TSpan {
    size_t Offset = 0;
    size_t Size = 0;
  };

  // Forgets every key; the keys looked up next are the bytes of spans, each within
  // the record. enabled false: nothing is remembered (a key field whose text is not
  // a function of its bytes alone, such as a memo's).
  void Reset(std::vector<TSpan> spans, bool enabled);
  // Hash of a record's key bytes, for Find and Remember.
  size_t Hash(const uint8_t* record) const;
  // The key number remembered for the key bytes of record, Unknown when none.
  uint32_t Find(const uint8_t* record, size_t hash, const CBufSortEntries& entries) const;
  // Remembers that entry (a loaded record, by its load index) has the key keyNumber.
  void Remember(size_t hash, uint32_t entry, uint32_t keyNumber);

private:
  struct TSlot {
    size_t Hash = 0;
    uint32_t Entry = Unknown;
    uint32_t KeyNumber = 0;
  };
  bool SameBytes(const uint8_t* a, const uint8_t* b) const;
  void Grow();

  std::vector<TSpan> spans_;
  bool enabled_ = false;
  uint32_t remembered_ = 0;
  std::vector<TSlot> slots_;
};
