// Records held in memory: a table's records read whole into a caller's buffer, and a
// record's bytes put into the record buffer without a file read, for callers that
// read a table whole and decode on demand.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/ConcurrentRead.h"
#include "engine/DBF_File.h"
#include "engine/FileSteps.h"

namespace {

// A deletion byte 0x1A of every record whose first byte the bytes read hold reads as
// a space, as in ReadRecordBlock.
void ClearEndMarks(uint8_t* records, int64_t bytes, uint32_t size) {
  for (int64_t at = 0; at < bytes; at += size)
    if (records[at] == EndOfData) records[at] = ' ';
}

}  // namespace

uint32_t TDBF_Data::ReadRecordRun(uint8_t* destination, uint32_t count) {
  const uint16_t size = RecordSize();
  const uint32_t records = RecordCount();
  if (!IsOpen() || size == 0 || Current_ == 0 || Current_ > records) return 0;
  const uint32_t wanted = std::min(count, records - Current_ + 1);
  const unsigned threads = ConcurrentReadThreads(int64_t(wanted) * size);
  if (threads < 2 || !DataFile_->ReadsConcurrently()) {
    // Blocks of the same size as the pieces' reads: the pass over the deletion marks
    // that follows each read finds them in the cache.
    const uint32_t perRead = static_cast<uint32_t>(std::max<int64_t>(ReadChunkBytes / size, 1));
    uint32_t done = 0;
    while (done < wanted) {
      const uint32_t got = ReadRecordBlock(destination + std::size_t(done) * size,
                                           std::min(perRead, wanted - done));
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  DropPendingLog();
  const uint32_t first = Current_;
  const TRangeRead read = ReadRangeConcurrently(*DataFile_, destination, RecordOffset(first),
                                                int64_t(wanted) * size, size, threads, ClearEndMarks);
  if (read.Error != 0) {
    // As the block read that failed: the cursor at its first record, named.
    Current_ = first + static_cast<uint32_t>(read.Got / size);
    DataFile_->Seek64(RecordOffset(Current_), SeekFromStart);
    throw EInOutError("read record " + std::to_string(Current_), DataFile_->Path,
                      SystemErrorText(read.Error));
  }
  uint32_t whole = static_cast<uint32_t>(read.Got / size);
  // A record cut short by the end of the file (a copy broken off) is the table's
  // last record: it is taken as ReadRecord gives it, its missing bytes as spaces.
  const int64_t partial = read.Got - int64_t(whole) * size;
  if (partial > 0) {
    std::memset(destination + read.Got, ' ', std::size_t(size - partial));
    ++whole;
  }
  Current_ = first + whole;
  // The cursor and the file agree again: the file stands at record Current.
  DataFile_->Seek64(RecordOffset(Current_), SeekFromStart);
  // The record count was fitted to the file at open: a file that ends sooner now
  // lost records, which must not pass for the end of the table.
  errno = 0;
  if (whole < wanted) RaiseFileError("read records (the data file ended early)", DataFile_->Path);
  return whole;
}

void TDBF_Data::MakeRecordEditorOf(const TDBF_Data& table) {
  Fields_ = table.Fields_;
  BinaryFormat_ = table.BinaryFormat_;
  Family_ = table.Family_;
  std::memcpy(Header_, table.Header_, sizeof Header_);
  std::memcpy(Descriptor_, table.Descriptor_, sizeof Descriptor_);
  FoxNextOffset_ = table.FoxNextOffset_;
  FoxBits_ = table.FoxBits_;
  NullFlagsOffset_ = table.NullFlagsOffset_;
  NullFlagsWidth_ = table.NullFlagsWidth_;
  MemoBlock_ = table.MemoBlock_;
  CodePage = table.CodePage;
  RawText = table.RawText;
  Writable_ = true;
  Buffer_.assign(size_t(RecordSize()) + 1, ' ');
}

void TDBF_Data::LoadRecordBuffer(const uint8_t* record) {
  const size_t size = RecordSize();
  // The buffer holds the record and one spare byte, as Open makes it.
  if (Buffer_.size() != size + 1) Buffer_.assign(size + 1, ' ');
  std::memcpy(Buffer_.data(), record, size);
}
