// Decoding records held in memory: a record's bytes put into the record buffer
// without a file read, for callers that read a table whole and decode on demand.
#include <cstring>

#include "engine/DBF_File.h"

void TDBF_Data::LoadRecordBuffer(const uint8_t* record) {
  const size_t size = RecordSize();
  // The buffer holds the record and one spare byte, as Open makes it.
  if (Buffer_.size() != size + 1) Buffer_.assign(size + 1, ' ');
  std::memcpy(Buffer_.data(), record, size);
}
