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
#include "operations/ParallelTasks.h"
#include "operations/SortKeyCodec.h"

namespace {

// Load and WriteBack report their progress after every so many records.
constexpr uint32_t kReportRecords = 4096;
// Load reads the table in pieces of at least this many bytes (each read by several
// threads where the file allows it) and makes the keys in blocks of this many
// records, a thread's task.
constexpr size_t kLoadPieceBytes = size_t(64) << 20;
constexpr uint32_t kKeyBlockRecords = 16384;
constexpr uint32_t kKeyRounds = 4;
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
         size_t(table.RecordSize()) == entries.RecordBytes();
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
  TSortKeyCodec codec(table, std::vector<std::string>(KeyFields.begin(), KeyFields.begin() + keyCount));
  const uint16_t recordSize = table.RecordSize();
  const uint32_t count = table.RecordCount();
  Entries.Reset(keyCount, recordSize);
  Entries.Reserve(count);
  if (gauge) {
    gauge->SetProgress(0);
    gauge->SetMaxValue(count);
  }
  // The records are read whole first (the file's reads are fastest in large runs),
  // the keys made from them afterwards on every thread, in a few rounds between
  // which the gauge moves; the reading counts for half of the gauge.
  const uint32_t perPiece = uint32_t(std::max<size_t>(kReportRecords, kLoadPieceBytes / std::max<size_t>(1, recordSize)));
  table.First(false);
  while (Entries.Count() < count) {
    const uint32_t wanted = std::min(perPiece, count - Entries.Count());
    const uint32_t got = table.ReadRecordRun(Entries.RecordRoom(wanted), wanted);
    if (got == 0) break;
    Entries.AppendRecords(got);
    if (gauge) gauge->SetProgress(Entries.Count() / 2);
  }
  const uint32_t loaded = Entries.Count();
  const uint8_t* records = Entries.LoadedRecords().data();
  // The keys get the room that the records' texts need, no more.
  codec.FitTextWidths(records, loaded, UsedThreads());
  std::vector<std::pair<size_t, size_t>> parts;
  for (size_t k = 0; k < codec.PartCount(); ++k) parts.push_back({codec.PartBegin(k), codec.PartEnd(k)});
  Entries.SetFixedKeys(codec.Width(), std::move(parts));
  const uint32_t perRound = std::max<uint32_t>(1, (loaded + kKeyRounds - 1) / kKeyRounds);
  for (uint32_t round = 0; round < loaded; round += perRound) {
    const uint32_t roundEnd = std::min(loaded, round + perRound);
    const size_t blocks = (size_t(roundEnd - round) + kKeyBlockRecords - 1) / kKeyBlockRecords;
    RunTasks(UsedThreads(), blocks, [&](size_t block) {
      const uint32_t first = round + uint32_t(block * kKeyBlockRecords);
      const uint32_t last = std::min(roundEnd, first + kKeyBlockRecords);
      for (uint32_t r = first; r < last; ++r)
        codec.Encode(records + size_t(r) * recordSize, Entries.KeyBytes(r));
    });
    if (gauge) gauge->SetProgress(loaded / 2 + uint32_t((uint64_t(loaded) - loaded / 2) * roundEnd / loaded));
  }
  // Memo texts come through the table's memo file, one record at a time.
  if (codec.HasMemoParts())
    for (uint32_t r = 0; r < loaded; ++r)
      codec.EncodeMemoParts(table, records + size_t(r) * recordSize, Entries.KeyBytes(r));
  if (gauge) gauge->SetProgress(loaded);
  Count = loaded;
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
