// Sort engine of the sort dialog: reading the table into entries and writing the
// entries back.
#include "ui/dialogs/BufSort.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/FileSteps.h"
#include "engine/TableReplace.h"

namespace {

// The records are compared through a buffer of about this many bytes.
constexpr size_t kCompareBlockBytes = size_t(4) << 20;
// Load and WriteBack report their progress after every so many records.
constexpr uint32_t kReportRecords = 4096;
// How many records ahead the write-back asks for the records it copies.
constexpr uint32_t kPrefetchAhead = 16;

// True when the open table holds, byte for byte, the records that were loaded: the
// same header and record sizes, the same count and every record's bytes. Raises
// EInOutError when the records cannot be read.
bool SameAsLoaded(TDBF_Data& table, const std::string& dataPath, const CBufSortEntries& entries,
                  uint16_t loadedHeaderSize) {
  const size_t recordSize = table.RecordSize();
  if (table.HeaderSize() != loadedHeaderSize || table.RecordCount() != entries.Count() ||
      recordSize + 1 != entries.RecordBytes())
    return false;
  const uint8_t* loaded = entries.LoadedRecords().data();
  const uint32_t perBlock = uint32_t(std::clamp<size_t>(kCompareBlockBytes / recordSize, 1,
                                                        entries.Count()));
  std::vector<uint8_t> block(size_t(perBlock) * recordSize);
  table.First(false);
  for (uint32_t compared = 0; compared < entries.Count();) {
    errno = 0;
    const uint32_t got = table.ReadRecordBlock(block.data(), perBlock);
    if (got == 0) RaiseFileError("read table", dataPath);
    for (uint32_t i = 0; i < got; ++i, ++compared) {
      if (std::memcmp(block.data() + size_t(i) * recordSize,
                      loaded + size_t(compared) * entries.RecordBytes(), recordSize) != 0)
        return false;
    }
  }
  return true;
}

}  // namespace

void CBufSort::Load(const std::string& basePath, const std::string& field1,
                    const std::string& field2, const std::string& field3,
                    const std::string& field4, TProgressGauge* gauge) {
  Clear();
  size_t keyCount = 0;
  for (const std::string* name : {&field1, &field2, &field3, &field4}) {
    if (!name->empty()) KeyFields[keyCount++] = *name;
  }
  TDBF_Data table(basePath, "r", 1, true, true);
  if (!table.IsOpen()) return;
  // Each name is looked up once: reading by the index found is what reading by the
  // name gives for every record. A name the table does not have gives -1.
  std::array<int, 4> fieldIndex{};
  for (size_t k = 0; k < keyCount; ++k) fieldIndex[k] = table.FindField(KeyFields[k]);
  Entries.Reset(keyCount, size_t(table.RecordSize()) + 1);
  Entries.Reserve(table.RecordCount());
  if (gauge) {
    gauge->SetProgress(0);
    gauge->SetMaxValue(table.RecordCount());
  }
  // One value and one text per key part serve every record: no allocation per record.
  // A string value is its own text form.
  std::array<Variant, 4> values;
  std::array<std::string, 4> texts;
  std::array<std::string_view, 4> parts;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    for (size_t k = 0; k < keyCount; ++k) {
      parts[k] = {};
      if (fieldIndex[k] < 0) continue;
      table.GetFieldByIndex(uint8_t(fieldIndex[k]), values[k]);
      if (values[k].IsString()) {
        parts[k] = values[k].StringValue();
      } else {
        VariantToText(values[k], texts[k]);
        parts[k] = texts[k];
      }
    }
    Entries.Add(parts.data(), table.RecordBuffer().data());
    if (gauge && Entries.Count() % kReportRecords == 0) gauge->SetProgress(Entries.Count());
  }
  if (gauge) gauge->SetProgress(Entries.Count());
  Count = Entries.Count();
  loadedHeaderSize_ = table.HeaderSize();
  table.Close();
}

void CBufSort::WriteBack(const std::string& basePath, TProgressGauge* gauge) {
  if (Count == 0 || Count != Entries.Count()) return;
  TDBF_Data table(basePath, "rw", 0, true, true);
  if (!table.IsOpen()) return;
  // Checked under the lock, right before writing: writing the entries over a table
  // that another program changed since Load would undo its change, or overwrite and
  // duplicate records.
  if (!SameAsLoaded(table, basePath + ".dbf", Entries, loadedHeaderSize_))
    throw EInOutError("write back the sorted table", basePath + ".dbf",
                      "the table was changed since it was read; nothing was written");
  // The sorted table is written whole beside the original and renamed over it: a
  // kill or an error at any moment leaves the old table or the new one.
  const size_t recordSize = table.RecordSize();
  if (gauge) {
    gauge->SetProgress(0);
    gauge->SetMaxValue(Count);
  }
  uint32_t next = 0;
  ReplaceTableFile(table, [&](uint8_t* records, uint32_t capacity) {
    const uint32_t count = std::min(capacity, Count - next);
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
