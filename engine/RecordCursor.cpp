// The record cursor and whole-record reads and writes. Between two operations the
// data file stands at the start of record Current (without the record cache), so
// reads, writes and Next move relatively.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DBF_File.h"

namespace {

// A last record that the file holds only in part (a copy broken off) reads with
// spaces for its missing bytes. An append behind it first writes those spaces: the
// gap would otherwise read as zero bytes and change a record nobody wrote. Leaves
// the position at recordEnd when it writes.
void CompleteCutRecord(TFileHandle& file, int64_t recordStart, int64_t recordEnd) {
  const int64_t size = file.Size();
  if (size <= recordStart || size >= recordEnd) return;
  const std::string spaces(static_cast<size_t>(recordEnd - size), ' ');
  if (file.Seek64(size, SeekFromStart) != size ||
      file.Write(spaces.data(), static_cast<int32_t>(spaces.size())) !=
          static_cast<int32_t>(spaces.size()))
    throw EInOutError("complete the cut last record", file.Path,
                      SystemErrorText(errno != 0 ? errno : ENOSPC));
}

}  // namespace

int64_t TDBF_Data::RecordOffset(uint32_t n) const {
  return static_cast<int64_t>(HeaderSize()) +
         (static_cast<int64_t>(n) - 1) * static_cast<int64_t>(RecordSize());
}

void TDBF_Data::SetRecordCount(uint32_t count) {
  StoreLittleEndian(Header_ + RecordCountAt, RecordCountWidth, count);
}

void TDBF_Data::SeekRecord(uint32_t n) {
  if (n < 1 || n > RecordCount()) return;
  Current_ = n;
  DataFile_->Seek64(RecordOffset(n), SeekFromStart);
}

void TDBF_Data::GoToRecord(uint32_t n) {
  if (n < 1 || n > RecordCount()) return;
  SeekRecord(n);
  ReadCurrent(true);
}

void TDBF_Data::First(bool read) {
  // With the record cache on, cached reads position the file themselves.
  if (CacheBlock == 0) DataFile_->Seek64(HeaderSize(), SeekFromStart);
  Current_ = 1;
  if (read) ReadCurrent(true);
}

void TDBF_Data::Next(bool read) {
  // The cursor stops one step behind the end-of-table position (record count + 2).
  if (static_cast<uint64_t>(RecordCount()) + 1 < Current_) return;
  if (CacheBlock == 0) DataFile_->Seek64(RecordSize(), SeekFromCurrent);
  ++Current_;
  if (read) ReadCurrent(true);
}

bool TDBF_Data::Eof() const { return Current_ > RecordCount(); }

uint32_t TDBF_Data::RecNo() const { return Current_; }

void TDBF_Data::ReadRecord(uint8_t* buffer, bool keepPosition) {
  if (CacheBlock > 0) {
    // The bytes as cached: no 0x1A replacement, as cached reads always gave.
    CacheLoad(Current_ - 1, buffer, true);
    if (!keepPosition) ++Current_;
  } else {
    const uint16_t size = RecordSize();
    const int32_t got = ReadDataBytes(buffer, size);
    // A short read is normal at the end of the file (the record behind the last, a
    // cut last record): what the file does not hold reads as spaces.
    if (got < size) std::memset(buffer + got, ' ', size - got);
    // The end byte, met when reading the record behind the last, is no deletion mark.
    if (buffer[0] == EndOfData) buffer[0] = ' ';
    if (keepPosition) {
      if (got > 0) DataFile_->Seek64(-got, SeekFromCurrent);
    } else {
      ++Current_;
    }
  }
  DropPendingLog();
}

// A failed read is no record: blanks or zeros given in its place would be written
// back by whoever changes a field and stores the record, or copies the table.
int32_t TDBF_Data::ReadDataBytes(void* destination, int32_t count) {
  errno = 0;
  const int32_t got = DataFile_->Read(destination, count);
  if (got < 0)
    throw EInOutError("read record " + std::to_string(Current_), DataFile_->Path,
                      SystemErrorText(errno != 0 ? errno : EIO));
  return got;
}

void TDBF_Data::WriteRecordBytes(const uint8_t* buffer, bool withEndByte) {
  const uint16_t size = RecordSize();
  int32_t written;
  if (withEndByte) {
    // One write for an appended record and the end byte behind it. The end byte is a
    // marker, not data (the header's count decides what is a record): a write that
    // stored the record but not it is passed over.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    bytes.push_back(EndOfData);
    written = std::min<int32_t>(DataFile_->Write(bytes.data(), size + 1), size);
  } else {
    written = DataFile_->Write(buffer, size);
  }
  if (written != size) {
    // A short write without an error code means the storage is full.
    throw EInOutError("write record " + std::to_string(Current_), DataFile_->Path,
                      SystemErrorText(written < 0 ? errno : ENOSPC));
  }
}

void TDBF_Data::WriteRecord(const uint8_t* buffer, bool keepPosition) {
  if (!Writable_) return;
  const uint32_t count = RecordCount();
  if (Current_ == 0 || static_cast<uint64_t>(Current_) > static_cast<uint64_t>(count) + 1) {
    throw EInOutError("write record " + std::to_string(Current_), DataFile_->Path,
                      "the record lies behind the end of the table");
  }
  if (Current_ > count && count > 0)
    CompleteCutRecord(*DataFile_, RecordOffset(count), RecordOffset(Current_));
  const bool appends = Current_ > count;
  if (CacheBlock > 0) {
    CacheStore(Current_ - 1, buffer);
    // The cached write leaves the file right behind the record.
    if (appends) DataFile_->Write(&EndOfData, 1);
  } else {
    WriteRecordBytes(buffer, appends);
  }
  const uint32_t written = Current_;
  // Durable before it is reported, and before a count covers it: no reader after a
  // power loss finds a counted record that never reached the disk.
  SyncDataFile();
  if (appends) {
    WriteRecordCount(count + 1);
    SyncDataFile();
  }
  if (!keepPosition) ++Current_;
  if (CacheBlock == 0) DataFile_->Seek64(RecordOffset(Current_), SeekFromStart);
  FlushLogAfterWrite(written);
}

// The appended record belongs to the table once the header on disk counts it, not
// only at Close: a program killed after the append returned keeps the record. Until
// the count is written the record lies behind the table's end, so a failure here
// leaves the table as it was, and the copy of the header keeps the old count too.
void TDBF_Data::WriteRecordCount(uint32_t count) {
  uint8_t bytes[RecordCountWidth];
  StoreLittleEndian(bytes, RecordCountWidth, count);
  errno = 0;
  if (DataFile_->Seek64(RecordCountAt, SeekFromStart) != static_cast<int64_t>(RecordCountAt) ||
      DataFile_->Write(bytes, RecordCountWidth) != RecordCountWidth)
    throw EInOutError("write record count", DataFile_->Path, SystemErrorText(errno != 0 ? errno : EIO));
  SetRecordCount(count);
}

void TDBF_Data::SyncDataFile() {
  errno = 0;
  if (!DataFile_->Flush())
    throw EInOutError("flush record " + std::to_string(Current_), DataFile_->Path,
                      SystemErrorText(errno != 0 ? errno : EIO));
}

void TDBF_Data::ReadCurrent(bool keepPosition) {
  if (!Buffer_.empty()) ReadRecord(Buffer_.data(), keepPosition);
}

void TDBF_Data::WriteCurrent(bool keepPosition, bool markDeleted) {
  if (!Writable_ || Buffer_.empty()) return;
  if (markDeleted) Buffer_[0] = DeletedMark;
  // An appended record of a table with autoincrement fields takes their next values
  // as it is written, not at Append, which a search that finds nothing also calls.
  if (!AutoIncrements_.empty() && Current_ == uint64_t(RecordCount()) + 1) TakeAutoIncrements();
  WriteRecord(Buffer_.data(), keepPosition);
}

void TDBF_Data::CopyRecordBuffer(uint8_t* destination) const {
  if (!Buffer_.empty()) std::memcpy(destination, Buffer_.data(), Buffer_.size());
}

bool TDBF_Data::IsDeleted() const { return !Buffer_.empty() && Buffer_[0] == DeletedMark; }
