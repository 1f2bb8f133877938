// Several records written in place all or none: the journal first, then the records,
// and the open that completes a write a kill or a power loss interrupted.
#include <algorithm>
#include <cerrno>
#include <memory>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/RecordJournal.h"

namespace {

// Journals are written and read in pieces of this size: a file call takes 32-bit
// counts, and the undo of a large replace journals hundreds of megabytes.
const size_t PieceBytes = size_t(1) << 20;

void WriteInPieces(TFileHandle& file, const std::string& path, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size(); at += PieceBytes)
    WriteAllBytes(file, path, bytes.data() + at, std::min(PieceBytes, bytes.size() - at));
}

// The journal is made here (nothing else may be under its name: every open has
// completed or removed this program's journals), no more readable than the table,
// and it and its name are on the storage before it returns. On a failure it is
// removed: no record was written yet.
void WriteJournal(const std::string& journal, const std::string& dataPath, const std::string& bytes) {
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  errno = 0;
  if (!file->CreateExclusive(journal)) {
    if (errno == EEXIST) RaiseFileError("claim record journal (a file not made by this program is in the way)", journal);
    RaiseFileError("create record journal", journal);
  }
  try {
    CopyFileAccess(dataPath, journal);
    WriteInPieces(*file, journal, bytes);
    errno = 0;
    if (!file->Flush()) RaiseFileError("flush", journal);
    file->Close();
    SyncFolderOf(journal);
  } catch (...) {
    file->Close();
    TFileHandle::DeleteExactly(journal);
    throw;
  }
}

// The journal's bytes, or false when it is larger than limit; raises when it cannot
// be read, as whether the table is whole is then unknown.
bool ReadJournal(const std::string& journal, uint64_t limit, std::string& bytes) {
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  errno = 0;
  if (!file->Open(journal, OpenRead)) RaiseFileError("open record journal", journal);
  const int64_t size = file->Size();
  if (size < 0) RaiseFileError("measure record journal", journal);
  if (uint64_t(size) > limit) return false;
  bytes.assign(size_t(size), '\0');
  for (size_t at = 0; at < bytes.size(); at += PieceBytes)
    ReadAllBytes(*file, journal, bytes.data() + at, std::min(PieceBytes, bytes.size() - at));
  return true;
}

}  // namespace

void TDBF_Data::WriteRecordsTogether(const std::vector<TJournalRecord>& records, const std::string& logText) {
  if (records.empty()) return;
  const std::string dataPath = LinkTarget(DataFile_->Path);
  if (!Writable_) throw EInOutError("write records", dataPath, "the table is not open for writing");
  std::vector<uint32_t> numbers;
  for (const TJournalRecord& record : records) {
    if (record.Number == 0 || record.Number > RecordCount() || record.Before.size() != RecordSize() ||
        record.After.size() != RecordSize())
      throw EInOutError("write record " + std::to_string(record.Number), dataPath,
                        "the record is not in the table, or its bytes are not of the table's record size");
    numbers.push_back(record.Number);
  }
  std::sort(numbers.begin(), numbers.end());
  if (const auto twice = std::adjacent_find(numbers.begin(), numbers.end()); twice != numbers.end())
    throw EInOutError("write record " + std::to_string(*twice), dataPath, "the record is given twice");

  // New memo texts lie in fresh blocks that no record refers to yet; they are on the
  // storage before the journal, whose records refer to them, is.
  errno = 0;
  if (IsMemoFileOpen() && !FlushMemoFile()) RaiseFileError("flush", MemoFile_->Path);
  const std::string journal = RecordJournalOf(dataPath);
  WriteJournal(journal, dataPath, RecordJournalBytes(HeaderSize(), RecordSize(), records));

  ClearCache();
  try {
    for (const TJournalRecord& record : records) {
      errno = 0;
      if (DataFile_->Seek64(RecordOffset(record.Number), SeekFromStart) != RecordOffset(record.Number))
        RaiseFileError("seek record " + std::to_string(record.Number), dataPath);
      WriteAllBytes(*DataFile_, dataPath, record.After.data(), record.After.size());
    }
    SyncDataFile();
  } catch (const EInOutError& error) {
    // The journal stays: the next open of the table writes every record whole.
    throw EInOutError(error.Operation() + " (the next open of the table completes the records)", error.Path(),
                      error.SystemText());
  }
  DataFile_->Seek64(RecordOffset(std::max<uint32_t>(Current_, 1)), SeekFromStart);

  // A journal that stays (it could not be removed) finds its records holding their
  // new bytes at the next open, which then only removes it. Its removal must be on
  // the storage before a later write is: a journal that a power loss brought back
  // would give a record set back to its old bytes since the new ones again.
  TFileHandle::DeleteExactly(journal);
  try {
    SyncFolderOf(journal);
  } catch (const EInOutError& error) {
    throw EInOutError("the records are stored, but " + error.Operation(), error.Path(), error.SystemText());
  }
  WriteStoredChangesLog(LogPath(), logText, "the records");
}

bool TDBF_Data::FinishInterruptedRecordWrite(const std::string& dataPath, int openMode) {
  const std::string dataFile = LinkTarget(dataPath);
  const std::string journal = RecordJournalOf(dataFile);
  const TEntryKind kind = TFileHandle::EntryKind(journal);
  if (kind == TEntryKind::None) return true;
  const auto leave = [&](const std::string& why) {
    if (!LeftAloneMarker_.empty()) LeftAloneMarker_ += "; ";
    LeftAloneMarker_ += "record journal " + journal + " left alone: " + why;
    return true;
  };
  if (kind != TEntryKind::File) return leave("it is not a regular file");
  // The records a journal of this table may name: those the header counts and the
  // file holds whole.
  uint8_t header[12] = {};
  errno = 0;
  if (DataFile_->Seek64(0, SeekFromStart) != 0) RaiseFileError("seek", dataFile);
  if (DataFile_->Read(header, int32_t(sizeof header)) != int32_t(sizeof header))
    return leave("the data file is shorter than a table's header");
  const uint16_t tableHeaderSize = uint16_t(LoadLittleEndian(header + HeaderSizeAt, HeaderSizeWidth));
  const uint16_t tableRecordSize = uint16_t(LoadLittleEndian(header + RecordSizeAt, RecordSizeWidth));
  const int64_t fileSize = DataFile_->Size();
  const int64_t held = tableRecordSize == 0 || fileSize < tableHeaderSize ? 0 : (fileSize - tableHeaderSize) / tableRecordSize;
  const uint32_t count = uint32_t(std::min<int64_t>(held, int64_t(LoadLittleEndian(header + RecordCountAt, RecordCountWidth))));
  std::string bytes;
  if (!ReadJournal(journal, RecordJournalSizeLimit(count, tableRecordSize), bytes))
    return leave("it is larger than a journal of the table's records");
  uint16_t headerSize = 0, recordSize = 0;
  std::vector<TJournalRecord> records;
  const TJournalKind read = ParseRecordJournal(bytes, headerSize, recordSize, records);
  if (read == TJournalKind::Foreign) return leave("it is not a record journal of this program");
  if (read == TJournalKind::Complete) {
    if (tableHeaderSize != headerSize || tableRecordSize != recordSize)
      return leave("it was written for another layout of the table");
    for (const TJournalRecord& record : records)
      if (record.Number == 0 || record.Number > count)
        return leave("it names record " + std::to_string(record.Number) + ", which the table does not hold");
    // A table opened for reading is opened for writing while its records are
    // completed. Another opener that takes the table in between finds the journal
    // and completes the records itself.
    const bool reopened = openMode != OpenReadWrite;
    if (reopened) {
      DataFile_->Close();
      errno = 0;
      if (!AttemptOpen(dataPath, OpenReadWrite, 0))
        RaiseFileError("open to complete the records of an interrupted write", dataFile);
    }
    std::vector<uint8_t> current(recordSize);
    for (const TJournalRecord& record : records) {
      const int64_t offset = int64_t(headerSize) + int64_t(record.Number - 1) * recordSize;
      errno = 0;
      if (DataFile_->Seek64(offset, SeekFromStart) != offset) RaiseFileError("seek", dataFile);
      ReadAllBytes(*DataFile_, dataFile, current.data(), current.size());
      // A record holding neither its old nor its new bytes was written since, by a
      // program that knows no journal: what it wrote stays.
      if (current != record.Before) continue;
      if (DataFile_->Seek64(offset, SeekFromStart) != offset) RaiseFileError("seek", dataFile);
      WriteAllBytes(*DataFile_, dataFile, record.After.data(), record.After.size());
    }
    errno = 0;
    if (!DataFile_->Flush()) RaiseFileError("flush completed records", dataFile);
    if (reopened) {
      DataFile_->Close();
      if (!AttemptOpen(dataPath, openMode, 0)) return false;
    }
  }
  // Completed, or cut short before any record was written: the table is whole. A
  // journal that stays or comes back finds nothing left to do.
  TFileHandle::DeleteExactly(journal);
  try {
    SyncFolderOf(journal);
  } catch (const EInOutError&) {
  }
  return true;
}
