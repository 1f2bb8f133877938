// The rules that read a stored text-format field of type D or L, shared by the field
// reads and by the texts made straight from a record's stored bytes, and the maker of
// those texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ByteTable.h"

class TDBF_Data;

// L fields: the letters that read as true in the first byte.
inline bool IsTrueLetter(char c) { return c == '1' || c == 'T' || c == 'Y' || c == 't' || c == 'y'; }

// A part of a date text: the whole number (leading blanks and a sign allowed, at most
// 99999 in size) of count bytes from first; false when missing or unreadable.
bool StoredDatePart(std::string_view text, size_t first, size_t count, int& value);

// The date of a stored D text (its bytes up to the first zero byte): year in bytes
// 1-4, month 5-6, day 7-8, each a whole number with leading blanks allowed. A part
// that is missing or unreadable defaults to year 1900, month 1, day 1, so a blank
// date is 1 January 1900; so is 00000000, the empty date that other programs store
// (GDAL, shapelib). False when the date does not exist (month 13, 31 April).
bool StoredDateParts(std::string_view text, int& year, int& month, int& day);

// The text form (VariantToText) of the value that a read of a field of table gives in
// a record held in memory (RecordSize() bytes, as LoadRecordBuffer takes it), made
// from the field's bytes without a value and without the record buffer: a table
// window makes the text of every cell it shows, paints or searches this way. The
// fields, format and RawText are taken as they are at construction, CodePage at each
// text; table must outlive the maker (it may be closed).
class TStoredFieldTexts {
public:
  // How the text of a field is made: by the field read (Read), by the rules of N,
  // D and L fields, or as the stored bytes converted (Text).
  enum class TKind : uint8_t { Read, Number, Date, Logical, Text };

  explicit TStoredFieldTexts(const TDBF_Data& table);
  // The text of field i of record into text. False, text then unspecified, where only
  // the read gives it: fields beyond the list, the binary format, memo fields, the
  // decoded fields of FoxPro and dBase 7 tables (IsDecodedField), and
  // numbers not of the form [blanks][+|-]digits[(.|,)digits][blanks] of at most 15
  // digits written, 19 stored and from 10^-5.
  bool TextOf(size_t i, const uint8_t* record, std::string& text) const;
  // Where the text of field i is its stored bytes up to the first zero byte, each
  // converted by TextMap() (every field that is not M, nor N, D or L unless RawText,
  // in the text format): those bytes of record, and true; false for every other.
  bool StoredTextBytes(size_t i, const uint8_t* record, std::string_view& bytes) const;
  // The byte conversion of such texts by CodePage at this moment; null: none.
  const TByteTable* TextMap() const;

  // The stored bytes of field i of record (RecordSize() bytes), cut to the record as
  // the record buffer cuts a field that reaches past it; empty beyond the list.
  std::string_view FieldBytes(size_t i, const uint8_t* record) const;

  // The kind of field i; Read beyond the list.
  TKind KindOf(size_t i) const { return i < places_.size() ? places_[i].Kind : TKind::Read; }

private:
  struct TPlace {
    TKind Kind = TKind::Text;
    size_t Offset = 0;
    size_t Width = 0;
  };
  const TDBF_Data& table_;
  std::vector<TPlace> places_;
};
