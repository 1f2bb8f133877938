// The record pack: the data file without its deleted records, written whole beside
// the table and switched in by the shared replace step (engine/TableReplace.h). The
// memo file is not changed: the kept records still refer to their memos in it.
#include <cstring>
#include <string>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/FileSteps.h"
#include "engine/TableReplace.h"

namespace {

const char DeletedMark = '*';

// Moves the live records of a block of count records together at its start; the
// number kept. Each record keeps all its bytes.
uint32_t KeepLiveRecords(uint8_t* records, uint32_t count, uint16_t recordSize) {
  size_t out = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = records + size_t(i) * recordSize;
    if (record[0] == DeletedMark) continue;
    if (record != records + out) std::memmove(records + out, record, recordSize);
    out += recordSize;
  }
  return uint32_t(out / recordSize);
}

}  // namespace

uint32_t PackRecords(const std::string& basePath) {
  // Opened for writing although only read: a table that may not be written must not
  // be replaced either, and the open keeps everyone else out until the switch.
  TDBF_Data source;
  OpenTableOrRaise(source, basePath, "rw");
  const uint16_t recordSize = source.RecordSize();
  uint32_t removed = 0;
  source.First(false);
  ReplaceTableFile(source, [&](uint8_t* block, uint32_t capacity) -> uint32_t {
    for (;;) {
      const uint32_t got = source.ReadRecordBlock(block, capacity);
      if (got == 0) return 0;
      const uint32_t kept = KeepLiveRecords(block, got, recordSize);
      removed += got - kept;
      if (kept > 0) return kept;
    }
  });
  if (removed > 0)
    AppendWholeFileLogLine(basePath, " Rec Pack, deletes for " + std::to_string(removed) +
                                         " record", false);
  return removed;
}
