// Sort engine of the sort dialog: reading the table into entries and writing the
// entries back.
#include "operations/BufSort.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/FileSteps.h"
#include "engine/TableReplace.h"
#include "operations/BufSortStoredKeys.h"

namespace {

// Load and WriteBack report their progress after every so many records.
constexpr uint32_t kReportRecords = 4096;
// How many records ahead the write-back asks for the records it copies.
constexpr uint32_t kPrefetchAhead = 16;
// The write-back hands out the sorted records in blocks of about this many bytes:
// small enough that a block is still in the processor's cache when it is written.
constexpr size_t kFeedBytes = size_t(256) << 10;

// The table was changed since Load: the write-back refuses.
[[noreturn]] void RaiseChanged(const std::string& dataPath) {
  throw ETableChangedError("write back the sorted table", dataPath);
}

// True when the open table has the shape of the loaded entries: the same header and
// record sizes and the same record count.
bool SameShape(const TDBF_Data& table, const CBufSortEntries& entries, uint16_t loadedHeaderSize) {
  return table.HeaderSize() == loadedHeaderSize && table.RecordCount() == entries.Count() &&
         size_t(table.RecordSize()) + 1 == entries.RecordBytes();
}

// Reads the table's next count records (from its cursor) into stored and raises
// unless they are, byte for byte, the loaded records from record first on. Raises
// EInOutError also when they cannot be read.
void RequireLoadedRecords(TDBF_Data& table, const std::string& dataPath,
                          const CBufSortEntries& entries, uint32_t first, uint32_t count,
                          std::vector<uint8_t>& stored) {
  const size_t recordSize = table.RecordSize();
  stored.resize(size_t(count) * recordSize);
  errno = 0;
  if (table.ReadRecordBlock(stored.data(), count) != count) RaiseFileError("read table", dataPath);
  const uint8_t* loaded = entries.LoadedRecords().data() + size_t(first) * entries.RecordBytes();
  for (uint32_t i = 0; i < count; ++i)
    if (std::memcmp(stored.data() + size_t(i) * recordSize, loaded + size_t(i) * entries.RecordBytes(),
                    recordSize) != 0)
      RaiseChanged(dataPath);
}

// Memo fields read their text from the memo file: it is not a function of the
// stored bytes (a block number) alone.
bool IsMemoType(char type) { return type == 'M' || type == 'B' || type == 'G'; }

// The keys of the records in the record buffer: the text forms of the key fields
// joined, as their key numbers in the entries. A key whose stored bytes were met
// before is not decoded again.
class TKeyReader {
public:
  TKeyReader(TDBF_Data& table, const std::array<std::string, 4>& names, size_t keyCount)
      : keyCount_(keyCount) {
    // Each name is looked up once: reading by the index found is what reading by
    // the name gives for every record. A name the table does not have gives -1.
    TDBF_Fields fields;
    table.GetFieldList(fields);
    const size_t recordSize = table.RecordSize();
    std::vector<CBufSortStoredKeys::TSpan> spans;
    bool byBytes = true;
    for (size_t k = 0; k < keyCount; ++k) {
      fieldIndex_[k] = table.FindField(names[k]);
      if (fieldIndex_[k] < 0) continue;
      const TDBF_Field& field = fields.Items[size_t(fieldIndex_[k])];
      byBytes = byBytes && !IsMemoType(field.FieldType);
      // The bytes that the field read decodes: its width, cut to the record.
      const size_t width = table.IsBinaryFormat() ? field.BinarySize : field.Length;
      if (field.Offset < recordSize)
        spans.push_back({field.Offset, std::min(width, recordSize - field.Offset)});
    }
    stored_.Reset(std::move(spans), byBytes);
  }

  // The key number of record (the table's record size of bytes), which is decoded
  // in the table's record buffer when its stored key bytes are new.
  uint32_t KeyNumber(TDBF_Data& table, const uint8_t* record, CBufSortEntries& entries) {
    const size_t hash = stored_.Hash(record);
    uint32_t number = stored_.Find(record, hash, entries);
    if (number != CBufSortStoredKeys::Unknown) return number;
    table.LoadRecordBuffer(record);
    // One value and one text per key part serve every record: no allocation per
    // record. A string value is its own text form.
    for (size_t k = 0; k < keyCount_; ++k) {
      parts_[k] = {};
      if (fieldIndex_[k] < 0) continue;
      table.GetFieldByIndex(uint8_t(fieldIndex_[k]), values_[k]);
      if (values_[k].IsString()) {
        parts_[k] = values_[k].StringValue();
      } else {
        VariantToText(values_[k], texts_[k]);
        parts_[k] = texts_[k];
      }
    }
    number = entries.KeyNumberOf(parts_.data());
    stored_.Remember(hash, entries.Count(), number);
    return number;
  }

private:
  size_t keyCount_;
  std::array<int, 4> fieldIndex_{};
  CBufSortStoredKeys stored_;
  std::array<Variant, 4> values_;
  std::array<std::string, 4> texts_;
  std::array<std::string_view, 4> parts_;
};

}  // namespace

void CBufSort::Load(const std::string& basePath, const std::string& field1,
                    const std::string& field2, const std::string& field3,
                    const std::string& field4, TProgressGauge* gauge) {
  Clear();
  size_t keyCount = 0;
  for (const std::string* name : {&field1, &field2, &field3, &field4}) {
    if (!name->empty()) KeyFields[keyCount++] = *name;
  }
  // A missing table loads nothing; one that is there but cannot be read raises, so
  // that the sort does not report a table it never read as sorted.
  if (!TFileHandle::Exists(basePath + ".dbf")) return;
  TDBF_Data table;
  OpenTableOrRaise(table, basePath, "r");
  table.CodePage = CodePage;
  TKeyReader keys(table, KeyFields, keyCount);
  const uint16_t recordSize = table.RecordSize();
  Entries.Reset(keyCount, size_t(recordSize) + 1);
  Entries.Reserve(table.RecordCount());
  if (gauge) {
    gauge->SetProgress(0);
    gauge->SetMaxValue(table.RecordCount());
  }
  // Read in blocks that stay in the processor's cache. The entries hold each record
  // with the spare byte of the record buffer behind it, as a read of the record
  // into that buffer leaves it.
  const ar_buf& buffer = table.RecordBuffer();
  const uint8_t spare = buffer.size() > recordSize ? buffer[recordSize] : uint8_t(' ');
  const uint32_t perBlock = uint32_t(std::max<size_t>(1, kFeedBytes / std::max<size_t>(1, recordSize)));
  std::vector<uint8_t> block(size_t(perBlock) * recordSize);
  table.First(false);
  while (const uint32_t got = table.ReadRecordBlock(block.data(), perBlock)) {
    for (uint32_t r = 0; r < got; ++r) {
      const uint8_t* record = block.data() + size_t(r) * recordSize;
      uint8_t* entry = Entries.Add(keys.KeyNumber(table, record, Entries));
      std::memcpy(entry, record, recordSize);
      entry[recordSize] = spare;
      if (gauge && Entries.Count() % kReportRecords == 0) gauge->SetProgress(Entries.Count());
    }
  }
  if (gauge) gauge->SetProgress(Entries.Count());
  Count = Entries.Count();
  loadedHeaderSize_ = table.HeaderSize();
  table.Close();
}

void CBufSort::WriteBack(const std::string& basePath, TProgressGauge* gauge) {
  if (Count == 0 || Count != Entries.Count()) return;
  // A table that cannot be opened for writing (held by another program, an I/O
  // error) raises: it stays unsorted, and the sort must not say it is done.
  TDBF_Data table;
  OpenTableOrRaise(table, basePath, "rw", 0);
  // Checked under the lock while the sorted copy is written, before it replaces the
  // table: writing the entries over a table that another program changed since Load
  // would undo its change, or overwrite and duplicate records. A failed check throws
  // out of the replacement, which then removes the copy.
  const std::string dataPath = basePath + ".dbf";
  if (!SameShape(table, Entries, loadedHeaderSize_)) RaiseChanged(dataPath);
  // The sorted table is written whole beside the original and renamed over it: a
  // kill or an error at any moment leaves the old table or the new one.
  const size_t recordSize = table.RecordSize();
  if (gauge) {
    gauge->SetProgress(0);
    gauge->SetMaxValue(Count);
  }
  std::vector<uint8_t> stored;
  const uint32_t feedRecords = uint32_t(std::max<size_t>(1, kFeedBytes / recordSize));
  uint32_t next = 0;
  table.First(false);
  ReplaceTableFile(table, [&](uint8_t* records, uint32_t capacity) {
    const uint32_t count = std::min({capacity, feedRecords, Count - next});
    if (count == 0) return count;
    RequireLoadedRecords(table, dataPath, Entries, next, count, stored);
    for (uint32_t i = 0; i < count; ++i) {
      // The records of the sorted order lie anywhere in the loaded block: asking
      // for them a few records ahead hides most of the waiting for them.
      if (next + i + kPrefetchAhead < Count) {
        const uint8_t* ahead = Rec(next + i + kPrefetchAhead).data();
        for (size_t line = 0; line < recordSize; line += 64) __builtin_prefetch(ahead + line);
      }
      std::memcpy(records + size_t(i) * recordSize, Rec(next + i).data(), recordSize);
      if (gauge && (next + i + 1) % kReportRecords == 0) gauge->SetProgress(next + i + 1);
    }
    next += count;
    if (gauge) gauge->SetProgress(next);
    return count;
  });
}
