// The shared replace step: a whole new data file under a temporary name, flushed,
// then renamed over the table's own.
#include "engine/TableReplace.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/FileSwitch.h"
#include "foundation/Clock.h"

namespace {

// Records are written through a buffer of about this many bytes: small enough to
// stay in the processor's cache between the read of a block and its write, which
// keeps the rewrite of a large table near the speed of a plain copy.
const size_t CopyBufferBytes = size_t(256) << 10;

void PutUint32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

}  // namespace

void WriteTableCopy(TDBF_Data& table, const std::string& original,
                    const std::string& temporaryPath, const TRecordFeed& feed) {
  WriteTableCopy(table, table.ReadHeaderArea(), original, temporaryPath, feed);
}

void WriteTableCopy(TDBF_Data& table, std::vector<uint8_t> header, const std::string& original,
                    const std::string& temporaryPath, const TRecordFeed& feed) {
  std::unique_ptr<TFileHandle> copy = TFileHandle::NewFile();
  errno = 0;
  if (!copy->CreateExclusive(temporaryPath)) RaiseFileError("create temporary table", temporaryPath);
  // Before any record is in it: the copy must be no more readable than the table.
  CopyFileAccess(original, temporaryPath);
  WriteAllBytes(*copy, temporaryPath, header.data(), header.size());

  const uint16_t recordSize = table.RecordSize();
  // No bigger than the table: a small table does not fill megabytes of zeros.
  const uint32_t perChunk = std::max<uint32_t>(
      1, uint32_t(std::min<size_t>(table.RecordCount(),
                                   CopyBufferBytes / std::max<uint16_t>(1, recordSize))));
  std::vector<uint8_t> chunk(size_t(perChunk) * recordSize);
  uint32_t written = 0;
  while (const uint32_t got = feed(chunk.data(), perChunk)) {
    WriteAllBytes(*copy, temporaryPath, chunk.data(), size_t(got) * recordSize);
    written += got;
  }
  const uint8_t endMark = 0x1A;
  WriteAllBytes(*copy, temporaryPath, &endMark, 1);

  const TDateParts today = NowParts();
  header[1] = uint8_t(today.Year % 100);
  header[2] = uint8_t(today.Month);
  header[3] = uint8_t(today.Day);
  PutUint32(header.data() + 4, written);
  errno = 0;
  if (copy->Seek64(0, SeekFromStart) != 0) RaiseFileError("seek", temporaryPath);
  WriteAllBytes(*copy, temporaryPath, header.data(), 32);
  errno = 0;
  if (!copy->Flush()) RaiseFileError("flush", temporaryPath);
  copy->Close();
}

void ReplaceTableFile(TDBF_Data& table, const TRecordFeed& feed) {
  ReplaceTableFile(table, table.ReadHeaderArea(), feed);
}

void ReplaceTableFile(TDBF_Data& table, const std::vector<uint8_t>& headerArea, const TRecordFeed& feed) {
  const std::string dataFile = LinkTarget(table.BasePath() + ".dbf");
  TFileSwitch change(SwitchMarkerOf(dataFile), {dataFile});
  WriteTableCopy(table, headerArea, dataFile, change.TemporaryName(0), feed);
  // The table stays open, and locked, until its copy has taken its place, so that
  // nobody changes it in between.
  change.Commit();
  table.ReleaseFiles();
}
