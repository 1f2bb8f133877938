// Makes the journal fuzzer's seeds (JournalFuzzer.cpp) from tables: in each, the
// deletion marks of its first, second and last record toggled by a write of several
// records at once that a storage error stops after the first record, which leaves
// the data file with one record new and the journal that the next open completes.
// Each table gives that state opened for writing and for reading, and a recipe input.
// Usage: journal_seeds OUT_FOLDER TABLE.dbf...
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/RecordJournal.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"

namespace {

const std::string BasePath = "/nonexistent-fuzz-folder/t";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteSeed(const std::string& path, uint8_t flags, const std::string& data, const std::string& rest) {
  std::ofstream out(path, std::ios::binary);
  out.put(char(flags));
  out.put(char(data.size() & 0xFF));
  out.put(char(data.size() >> 8));
  out << data << rest;
}

// The data file and journal that the interrupted write leaves; false when the table
// has fewer than two records or does not open for writing.
bool InterruptedWrite(const std::string& table, std::string& data, std::string& journal) {
  TMemoryFileClass files;
  files.SetFile(BasePath + ".dbf", table);
  TFailingFileClass failing(files);
  TFileClassGuard guard(failing);
  TDBF_Data db(BasePath, "rw", 0, true, true);
  if (!db.IsOpen() || db.RecordCount() < 2) return false;
  std::vector<TJournalRecord> records;
  for (uint32_t n : {1u, 2u, db.RecordCount()}) {
    if (std::any_of(records.begin(), records.end(), [n](const TJournalRecord& r) { return r.Number == n; })) continue;
    db.GoToRecord(n);
    TJournalRecord record{n, std::vector<uint8_t>(db.RecordBuffer().begin(), db.RecordBuffer().begin() + db.RecordSize()), {}};
    db.SetDeleted(!db.IsDeleted());
    record.After.assign(db.RecordBuffer().begin(), db.RecordBuffer().begin() + db.RecordSize());
    records.push_back(std::move(record));
  }
  failing.AddRule({TFileCall::Write, 2, ".dbf", true, false, EIO});
  try {
    db.WriteRecordsTogether(records, "");
    return false;
  } catch (const EInOutError&) {
  }
  db.ReleaseFiles();
  data = files.FileBytes(BasePath + ".dbf");
  journal = files.FileBytes(RecordJournalOf(BasePath + ".dbf"));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER TABLE.dbf...\n", argv[0]);
    return 2;
  }
  AlwaysCreateLog = false;
  const std::string out = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string name = argv[i];
    name = name.substr(name.rfind('/') + 1);
    std::replace(name.begin(), name.end(), '.', '_');
    std::string data, journal;
    if (!InterruptedWrite(ReadWhole(argv[i]), data, journal) || data.size() > 0xFFFF) {
      std::fprintf(stderr, "%s: no seed (fewer than two records, not writable, or too large)\n", argv[i]);
      continue;
    }
    WriteSeed(out + "/" + name + "-rw", 0, data, journal);
    WriteSeed(out + "/" + name + "-r", 1, data, journal);
    // Whole, records 1 and 3 with their file's bytes as old ones, the second one's
    // new bytes a run of '*' from byte 0.
    WriteSeed(out + "/" + name + "-recipe", 2, data, std::string("\0\0\0\1A\3\2\1*\0", 10));
  }
  return 0;
}
