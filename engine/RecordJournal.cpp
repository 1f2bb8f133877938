// The bytes of the journal of a write of several records in place.
#include "engine/RecordJournal.h"

#include <algorithm>
#include <cstring>

namespace {

const char JournalTitle[] = "table record journal 1\n";
const size_t TitleBytes = sizeof(JournalTitle) - 1;
// Header size and record size (2 bytes each), record count (4).
const size_t SizesBytes = 8;
const size_t ChecksumBytes = 4;

void PutLittleEndian(std::string& bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(char(uint8_t(value >> (8 * i))));
}

uint32_t TakeLittleEndian(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
  return value;
}

// FNV-1a: a journal whose later bytes a power loss took (zeros, or older bytes of
// the storage) fails it.
uint32_t Checksum(const std::string& bytes, size_t count) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ uint8_t(bytes[i])) * 16777619u;
  return hash;
}

}  // namespace

std::string RecordJournalOf(const std::string& dataPath) {
  const size_t slash = dataPath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = dataPath.rfind('.');
  const size_t stemEnd = dot == std::string::npos || dot < nameStart ? dataPath.size() : dot;
  return dataPath.substr(0, stemEnd) + "_tmp.journal";
}

uint64_t RecordJournalSizeLimit(uint32_t recordCount, uint16_t recordSize) {
  return TitleBytes + SizesBytes + uint64_t(recordCount) * (4 + 2 * uint64_t(recordSize)) + ChecksumBytes;
}

std::string RecordJournalBytes(uint16_t headerSize, uint16_t recordSize, const std::vector<TJournalRecord>& records) {
  std::string bytes = JournalTitle;
  bytes.reserve(TitleBytes + SizesBytes + records.size() * (4 + 2 * size_t(recordSize)) + ChecksumBytes);
  PutLittleEndian(bytes, headerSize, 2);
  PutLittleEndian(bytes, recordSize, 2);
  PutLittleEndian(bytes, uint32_t(records.size()), 4);
  for (const TJournalRecord& record : records) {
    PutLittleEndian(bytes, record.Number, 4);
    bytes.append(reinterpret_cast<const char*>(record.Before.data()), recordSize);
    bytes.append(reinterpret_cast<const char*>(record.After.data()), recordSize);
  }
  PutLittleEndian(bytes, Checksum(bytes, bytes.size()), 4);
  return bytes;
}

TJournalKind ParseRecordJournal(const std::string& bytes, uint16_t& headerSize, uint16_t& recordSize,
                                std::vector<TJournalRecord>& records) {
  records.clear();
  headerSize = recordSize = 0;
  // The title is written with the rest and flushed before any record is: a journal
  // whose bytes are not all there never had its records written.
  if (bytes.find_first_not_of('\0') == std::string::npos) return TJournalKind::Torn;
  if (bytes.size() < TitleBytes)
    return std::memcmp(bytes.data(), JournalTitle, bytes.size()) == 0 ? TJournalKind::Torn : TJournalKind::Foreign;
  if (bytes.compare(0, TitleBytes, JournalTitle) != 0) return TJournalKind::Foreign;
  if (bytes.size() < TitleBytes + SizesBytes + ChecksumBytes) return TJournalKind::Torn;
  const uint16_t header = uint16_t(TakeLittleEndian(bytes, TitleBytes, 2));
  const uint16_t size = uint16_t(TakeLittleEndian(bytes, TitleBytes + 2, 2));
  const uint32_t count = TakeLittleEndian(bytes, TitleBytes + 4, 4);
  const uint64_t whole = TitleBytes + SizesBytes + uint64_t(count) * (4 + 2 * uint64_t(size)) + ChecksumBytes;
  // Lost bytes change the checksum; a journal longer than its count says was not
  // written here.
  if (whole > bytes.size()) return TJournalKind::Torn;
  if (whole < bytes.size()) return TJournalKind::Foreign;
  if (Checksum(bytes, bytes.size() - ChecksumBytes) != TakeLittleEndian(bytes, bytes.size() - ChecksumBytes, 4))
    return TJournalKind::Torn;
  headerSize = header;
  recordSize = size;
  size_t at = TitleBytes + SizesBytes;
  records.resize(count);
  for (TJournalRecord& record : records) {
    record.Number = TakeLittleEndian(bytes, at, 4);
    at += 4;
    record.Before.assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
    at += size;
    record.After.assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
    at += size;
  }
  // The write refuses a record given twice: a journal naming one twice would leave it
  // the new bytes of whichever comes first.
  std::vector<uint32_t> numbers;
  for (const TJournalRecord& record : records) numbers.push_back(record.Number);
  std::sort(numbers.begin(), numbers.end());
  if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) {
    records.clear();
    headerSize = recordSize = 0;
    return TJournalKind::Foreign;
  }
  return TJournalKind::Complete;
}
