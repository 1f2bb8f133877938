// Packing: the record pack (the data file without its deleted records) and the memo
// pack (the memo file with only the texts that records refer to). Both are safe
// rewrites: the table's files are replaced only when the new ones are complete, and
// every failure leaves the table as it was and raises EInOutError.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/FileSteps.h"
#include "foundation/Clock.h"

namespace {

// Records are copied through a buffer of about this many bytes.
const size_t CopyBufferBytes = size_t(4) << 20;

// Switches AlwaysCreateLog off while it lives, so that a temporary table gets no
// change log, and restores it also when creation fails.
class TNoNewLog {
public:
  TNoNewLog() : saved_(AlwaysCreateLog) { AlwaysCreateLog = false; }
  ~TNoNewLog() { AlwaysCreateLog = saved_; }
  TNoNewLog(const TNoNewLog&) = delete;
  TNoNewLog& operator=(const TNoNewLog&) = delete;

private:
  bool saved_;
};

// Opens a table or raises: a pack that went on without its table would replace it
// with an empty one.
void OpenOrRaise(TDBF_Data& table, const std::string& basePath, const std::string& mode,
                 uint8_t retryKind) {
  errno = 0;
  if (!table.Open(basePath, mode, retryKind, true, true))
    RaiseFileError(mode == "r" ? "open table for reading" : "open table for writing",
                   basePath + ".dbf");
}

// Copies the live records of source behind the header of the freshly created
// temporary table tempPath and completes its header: record count, today's date and
// the source's record size. The number of records left out.
uint32_t CopyLiveRecords(TDBF_Data& source, const std::string& tempPath) {
  std::unique_ptr<TFileHandle> target = TFileHandle::NewFile();
  errno = 0;
  if (!target->Open(tempPath, OpenReadWrite)) RaiseFileError("open temporary table", tempPath);
  uint8_t header[TableHeaderBytes];
  ReadAllBytes(*target, tempPath, header, sizeof header);

  const uint16_t recordSize = source.RecordSize();
  // No bigger than the table: a small table does not fill megabytes of zeros.
  const uint32_t perChunk = std::max<uint32_t>(
      1, uint32_t(std::min<size_t>(source.RecordCount(),
                                   CopyBufferBytes / std::max<uint16_t>(1, recordSize))));
  std::vector<uint8_t> chunk(size_t(perChunk) * recordSize);
  const int64_t recordsStart = int64_t(LoadLittleEndian(header + HeaderSizeAt, HeaderSizeWidth));
  errno = 0;
  if (target->Seek64(recordsStart, SeekFromStart) != recordsStart) RaiseFileError("seek", tempPath);

  uint32_t kept = 0;
  uint32_t removed = 0;
  source.First(false);
  for (;;) {
    const uint32_t got = source.ReadRecordBlock(chunk.data(), perChunk);
    if (got == 0) break;
    // Live records move together in place; each one keeps all its bytes.
    size_t out = 0;
    for (uint32_t i = 0; i < got; ++i) {
      const uint8_t* record = chunk.data() + size_t(i) * recordSize;
      if (record[0] == DeletedMark) {
        ++removed;
        continue;
      }
      if (record != chunk.data() + out) std::memmove(chunk.data() + out, record, recordSize);
      out += recordSize;
    }
    if (out > 0) WriteAllBytes(*target, tempPath, chunk.data(), out);
    kept += uint32_t(out / recordSize);
  }
  WriteAllBytes(*target, tempPath, &EndOfData, 1);

  StoreHeaderDate(header, NowParts());
  StoreLittleEndian(header + RecordCountAt, RecordCountWidth, kept);
  // The records keep the size the source's header gives them, also when it is more
  // than the fields need: nothing of a record is cut off.
  StoreLittleEndian(header + RecordSizeAt, RecordSizeWidth, recordSize);
  errno = 0;
  if (target->Seek64(0, SeekFromStart) != 0) RaiseFileError("seek", tempPath);
  WriteAllBytes(*target, tempPath, header, sizeof header);
  errno = 0;
  if (!target->Flush()) RaiseFileError("flush", tempPath);
  target->Close();
  return removed;
}

void RemoveTemporaryTable(const std::string& tempBase) {
  // Cleaning up after a failure: a leftover temporary file harms nothing.
  for (const char* extension : {".dbf", ".dbt"})
    if (TFileHandle::Exists(tempBase + extension)) TFileHandle::Delete(tempBase + extension);
}

}  // namespace

uint32_t PackRecords(const std::string& basePath) {
  TDBF_Data source;
  OpenOrRaise(source, basePath, "r", 1);

  const std::string tempBase = basePath + "_tmp";
  const std::string tempPath = tempBase + ".dbf";
  uint32_t removed = 0;
  try {
    TDBF_Data target;
    TDBF_Fields fields;
    source.GetFieldList(fields);
    target.SetFieldList(fields);
    {
      TNoNewLog noLog;
      target.CreateTable(tempBase, source.IsBinaryFormat());
    }
    removed = CopyLiveRecords(source, tempPath);
    // The source stays open (and locked) until the copy has taken its place, so
    // that nobody changes the table in between. rename() replaces atomically.
    errno = 0;
    if (!TFileHandle::Rename(tempPath, basePath + ".dbf"))
      RaiseFileError("replace table by packed copy", basePath + ".dbf");
  } catch (...) {
    RemoveTemporaryTable(tempBase);
    throw;
  }
  source.Close();
  // The memo file is kept as it is: the records still refer to their memos in it.
  if (TFileHandle::Exists(tempBase + ".dbt")) TFileHandle::Delete(tempBase + ".dbt");

  if (removed > 0)
    AppendWholeFileLogLine(basePath, " Rec Pack, deletes for " + std::to_string(removed) +
                                         " record", false);
  return removed;
}
