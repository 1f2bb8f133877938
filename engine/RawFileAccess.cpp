// Reads of a table's files at given offsets, past what the header says: the check
// and the repair look where a damaged header does not.
#include <algorithm>

#include "engine/DBF_File.h"

namespace {

int32_t ReadAt(TFileHandle& file, int64_t offset, void* destination, int32_t count) {
  if (!file.IsOpen() || file.Seek64(offset, SeekFromStart) != offset) return -1;
  return file.Read(destination, count);
}

}  // namespace

int32_t TDBF_Data::ReadDataFileAt(int64_t offset, void* destination, int32_t count) {
  const int32_t got = ReadAt(*DataFile_, offset, destination, count);
  // The cursor's reads expect the file at record Current.
  if (DataFile_->IsOpen()) DataFile_->Seek64(RecordOffset(std::max<uint32_t>(1, Current_)), SeekFromStart);
  return got;
}

int32_t TDBF_Data::ReadMemoFileAt(int64_t offset, void* destination, int32_t count) {
  return MemoFile_ ? ReadAt(*MemoFile_, offset, destination, count) : -1;
}

int64_t TDBF_Data::MemoFileSize() { return MemoFile_ && MemoFile_->IsOpen() ? MemoFile_->Size() : -1; }
