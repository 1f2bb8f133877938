// Memo block numbers in the memo fields (M, B) of raw records, as the packs read and
// rewrite them outside the record buffer.
#pragma once

#include <cstddef>
#include <cstdint>

struct TDBF_Field;

// The block that the memo field of a record of recordBytes bytes refers to: in a
// plain table its trimmed decimal text (0 when blank or not a whole number), in a
// binary table its 32-bit number. 0 means none, also for a field outside the record.
uint32_t MemoBlockIn(const uint8_t* record, size_t recordBytes, const TDBF_Field& field,
                     bool binary);
// Stores a block number (0: none, blanks in a plain table) into the memo field.
// False, leaving the field as it was, when the number does not fit or the field lies
// outside the record.
bool StoreMemoBlockIn(uint8_t* record, size_t recordBytes, const TDBF_Field& field, bool binary,
                      uint32_t block);
