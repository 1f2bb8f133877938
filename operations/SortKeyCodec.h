// The sort keys of a table's records as byte strings of one width that order as the
// values do, so that a sort compares them with memcmp alone. Needs no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "foundation/ByteTable.h"

// The key of a record is its key parts one after the other, each of a fixed width
// for its field (ascending order; a descending sort reverses the comparison):
// - character fields (C, and every type the table format reads as its stored text):
//   the text in the program's code page (1251), 0 bytes after its end, so that the
//   bytes order as today's text order: unsigned bytes, upper-case before
//   lower-case letters, Ё and ё before А;
// - numbers (N, F; in the binary format also I and the floating widths): the value
//   as 8 bytes that order as the double does, blank first;
// - dates (D) and date-times (T, d of the binary format): the time, blank first;
//   a stored date that does not exist follows the blanks;
// - logicals (L): blank, false, true;
// - memo fields (M, B, G): the memo text, cut to MemoKeyBytes bytes;
// - a name the table does not have: no bytes.
// Blank means only blanks (or zero bytes) stored, and 00000000 for a date.
class TSortKeyCodec {
public:
  // Memo texts compare by this many bytes at most: they are keys seldom, and a
  // whole text per record would hold the table's memo file in memory.
  static constexpr size_t MemoKeyBytes = 256;

  // The codec of the named fields of an open table (CodePage as set on it); empty
  // names are skipped by the caller. table must stay open while memo parts are
  // encoded.
  TSortKeyCodec(TDBF_Data& table, const std::vector<std::string>& names);

  // Narrows the character parts to the longest text that count records (RecordSize()
  // bytes each, one after the other) hold: the bytes behind it are blanks (text
  // format) or zero bytes (binary format) in every record, so that the keys of these
  // records order as before, in fewer bytes. Reads the records on up to threads
  // threads. Only before the first Encode.
  void FitTextWidths(const uint8_t* records, uint32_t count, unsigned threads);

  // Bytes of a whole key, and where part k of it begins and ends.
  size_t Width() const { return width_; }
  size_t PartCount() const { return parts_.size(); }
  size_t PartBegin(size_t part) const { return parts_[part].KeyOffset; }
  size_t PartEnd(size_t part) const { return parts_[part].KeyOffset + parts_[part].KeyWidth; }
  // True when a part reads the memo file: those parts need EncodeMemoParts.
  bool HasMemoParts() const { return hasMemo_; }

  // Writes the key of record (RecordSize() bytes of the table) into key (Width()
  // bytes), memo parts as zero bytes. Uses no state of the table: safe to call from
  // several threads at once.
  void Encode(const uint8_t* record, uint8_t* key) const;
  // Writes the memo parts of record's key, reading the memo file through table (the
  // open table of the constructor): one thread at a time.
  void EncodeMemoParts(TDBF_Data& table, const uint8_t* record, uint8_t* key) const;

  enum class TKind : uint8_t {
    Text, Number, Date, Logical, BinaryInteger, BinaryFloat, BinaryLogical, BinaryDate,
    BinaryTime, BinaryDateTime, BinaryText, BinaryShortString, Memo, None
  };

private:
  struct TPart {
    TKind Kind = TKind::None;
    size_t Offset = 0;     // in the record
    size_t Size = 0;       // stored bytes, cut to the record
    size_t KeyOffset = 0;  // in the key
    size_t KeyWidth = 0;
    int FieldIndex = -1;
  };

  // The key bytes part needs for record: all but the blanks (or zero bytes) that
  // end every key of the part.
  size_t UsedWidth(const TPart& part, const uint8_t* record) const;

  std::vector<TPart> parts_;
  size_t recordSize_ = 0;
  size_t width_ = 0;
  bool hasMemo_ = false;
  const TByteTable* toProgram_ = nullptr;  // null: the bytes stay
};
