// Appending whole record blocks to a new table that no one else reads yet: one write
// per block, one flush at the end, where the record writes flush every record.
#include <cerrno>
#include <string>

#include "engine/DBF_File.h"

void TDBF_Data::AppendRecordBlock(const uint8_t* records, uint32_t count) {
  if (!Writable_ || count == 0) return;
  const uint32_t before = RecordCount();
  const int64_t at = RecordOffset(before + 1);
  const int64_t bytes = int64_t(count) * RecordSize();
  errno = 0;
  if (DataFile_->Seek64(at, SeekFromStart) != at)
    throw EInOutError("seek to record " + std::to_string(before + 1), DataFile_->Path,
                      SystemErrorText(errno != 0 ? errno : EIO));
  errno = 0;
  const int32_t written = DataFile_->Write(records, int32_t(bytes));
  // A short write without an error code means the storage is full.
  if (written != bytes)
    throw EInOutError("write records " + std::to_string(before + 1) + "-" + std::to_string(before + count),
                      DataFile_->Path, SystemErrorText(written < 0 && errno != 0 ? errno : ENOSPC));
  SetRecordCount(before + count);
  Current_ = before + count + 1;
}

void TDBF_Data::FlushAppendedRecords() {
  if (!Writable_) return;
  const int64_t end = RecordOffset(RecordCount() + 1);
  errno = 0;
  if (DataFile_->Seek64(end, SeekFromStart) != end || DataFile_->Write(&EndOfData, 1) != 1)
    throw EInOutError("write end of data", DataFile_->Path, SystemErrorText(errno != 0 ? errno : ENOSPC));
  WriteRecordCount(RecordCount());
  SyncDataFile();
}
