// libFuzzer target of the record journal: a data file and a file under its journal's
// name (t_tmp.journal) in the in-memory file class, then the open that completes or
// removes what the journal shows. Errors the engine raises are expected; a crash, a
// sanitizer report, a hang, or records the open changed that the journal does not
// allow are findings.
//
// What the open may do, judged by the data file's bytes before and after it: a journal
// that is not whole changes no byte; a whole one changes only the records it names,
// each only from its old bytes to its new ones, and once the open succeeded without
// leaving the journal alone, every named record that held its old bytes holds its new
// ones. A second open then changes nothing.
//
// Input: byte 0 the flags below, bytes 1-2 the data file's length L (little-endian,
// cut to what there is), then L bytes of data file; the rest is the journal's bytes,
// or with Recipe the recipe of a journal of this program: byte 0 a cut (below), byte 1
// its place, then for each record 4 bytes: the record (from 1, modulo the records the
// header counts plus two, so that some lie behind the table), whether its old bytes
// are those the file holds (low bit; else the file's with one byte changed), the
// byte its new bytes are filled with, and the place of that byte's run. Seeds:
// fuzz/journal-corpus, made by fuzz/MakeJournalSeeds.cpp from interrupted writes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/RecordJournal.h"
#include "engine/TableLayout.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"

namespace {

enum : uint8_t { ReadOnly = 1, Recipe = 2 };
// What a recipe does to the journal it makes: nothing, cut it at the place (modulo
// its size), or change the byte there.
enum : uint8_t { Whole = 0, Cut = 1, ChangeByte = 2 };

const std::string BasePath = "/nonexistent-fuzz-folder/t";
const std::string DataPath = BasePath + ".dbf";
const std::string JournalPath = BasePath + "_tmp.journal";

[[noreturn]] void Finding(const char* what, size_t at) {
  std::fprintf(stderr, "journal check failed: %s (data file byte %zu)\n", what, at);
  std::abort();
}

uint32_t Word(const std::string& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
  return value;
}

// A journal of this program for the data file, as the recipe says, and whether the
// recipe left it whole.
std::string JournalOfRecipe(const std::string& data, const std::string& recipe, bool& whole) {
  const uint16_t headerSize = uint16_t(Word(data, HeaderSizeAt, HeaderSizeWidth));
  const uint16_t recordSize = uint16_t(Word(data, RecordSizeAt, RecordSizeWidth));
  const uint32_t count = Word(data, RecordCountAt, RecordCountWidth);
  std::vector<TJournalRecord> records;
  for (size_t at = 2; at + 4 <= recipe.size() && records.size() < 16; at += 4) {
    TJournalRecord record;
    record.Number = 1 + uint32_t(uint8_t(recipe[at])) % (std::min<uint32_t>(count, 250) + 2);
    record.Before.assign(recordSize, 0);
    const uint64_t offset = headerSize + uint64_t(record.Number - 1) * recordSize;
    for (uint16_t i = 0; i < recordSize && offset + i < data.size(); ++i) record.Before[i] = uint8_t(data[offset + i]);
    if (!(recipe[at + 1] & 1) && recordSize > 0) record.Before[uint8_t(recipe[at + 1]) % recordSize] ^= 0x5A;
    record.After = record.Before;
    if (recordSize > 0) {
      const size_t from = uint8_t(recipe[at + 3]) % recordSize;
      std::fill(record.After.begin() + std::ptrdiff_t(from), record.After.end(), uint8_t(recipe[at + 2]));
    }
    records.push_back(std::move(record));
  }
  std::string journal = RecordJournalBytes(headerSize, recordSize, records);
  const uint8_t cut = recipe.empty() ? Whole : uint8_t(recipe[0]) % 3;
  const size_t place = recipe.size() < 2 ? 0 : uint8_t(recipe[1]) % journal.size();
  whole = cut == Whole;
  if (cut == Cut) journal.resize(place);
  if (cut == ChangeByte) journal[place] = char(journal[place] ^ 0x01);
  return journal;
}

// Opens the table as a window or a command would (errors are the engine's) and
// takes the data file's bytes once the open returned: the close of a table opened
// for writing stamps the header's date.
bool OpenTable(const TMemoryFileClass& files, bool readOnly, bool& leftAlone, std::string& opened) {
  TDBF_Data table;
  bool done = false;
  try {
    done = table.Open(BasePath, readOnly ? "r" : "rw", 0, true, true);
  } catch (const std::exception&) {
  }
  opened = files.FileBytes(DataPath);
  leftAlone = table.LeftAloneMarker().find("record journal") != std::string::npos;
  table.Close();
  return done;
}

// Whether the record bytes of after are a state the journal allows from before.
void CheckRecords(const std::string& before, const std::string& after, const std::string& journal,
                  bool actedOn) {
  if (after.size() != before.size()) Finding("the open changed the data file's size", 0);
  uint16_t headerSize = 0, recordSize = 0;
  std::vector<TJournalRecord> records;
  if (ParseRecordJournal(journal, headerSize, recordSize, records) != TJournalKind::Complete) records.clear();
  // Every byte outside the named records that the file holds whole stays.
  std::vector<bool> named(before.size(), false);
  for (const TJournalRecord& record : records) {
    const uint64_t offset = headerSize + uint64_t(record.Number - 1) * recordSize;
    if (record.Number == 0 || offset + recordSize > named.size()) continue;
    std::fill(named.begin() + std::ptrdiff_t(offset), named.begin() + std::ptrdiff_t(offset + recordSize), true);
  }
  for (size_t i = 0; i < before.size(); ++i)
    if (!named[i] && before[i] != after[i]) Finding("a byte the journal does not name changed", i);
  for (const TJournalRecord& record : records) {
    const uint64_t offset = headerSize + uint64_t(record.Number - 1) * recordSize;
    if (record.Number == 0 || offset + recordSize > before.size()) continue;
    const std::string was = before.substr(size_t(offset), recordSize);
    const std::string now = after.substr(size_t(offset), recordSize);
    const std::string old(record.Before.begin(), record.Before.end());
    const std::string made(record.After.begin(), record.After.end());
    bool allowed = now == was;
    for (const TJournalRecord& other : records)
      if (other.Number == record.Number && std::string(other.Before.begin(), other.Before.end()) == was &&
          std::string(other.After.begin(), other.After.end()) == now)
        allowed = true;
    if (!allowed) Finding("a named record holds bytes the journal does not give it", size_t(offset));
    if (actedOn && was == old && now != made) Finding("a record holding its old bytes was not completed", size_t(offset));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = bytes[0];
  const size_t length = std::min<size_t>(bytes[1] | size_t(bytes[2]) << 8, size - 3);
  const std::string data(reinterpret_cast<const char*>(bytes + 3), length);
  const std::string rest(reinterpret_cast<const char*>(bytes + 3 + length), size - 3 - length);
  if (data.empty()) return 0;
  AlwaysCreateLog = false;
  bool whole = true;
  const std::string journal = (flags & Recipe) ? JournalOfRecipe(data, rest, whole) : rest;
  TMemoryFileClass files;
  TFileClassGuard guard(files);
  files.SetFile(DataPath, data);
  files.SetFile(JournalPath, journal);
  bool leftAlone = false;
  std::string after;
  const bool opened = OpenTable(files, flags & ReadOnly, leftAlone, after);
  if (!whole && after != data) Finding("a journal that is not whole changed the data file", 0);
  if (leftAlone && after != data) Finding("a journal left alone changed the data file", 0);
  const bool journalGone = !files.Exists(JournalPath);
  CheckRecords(data, after, journal, opened && !leftAlone);
  if (opened && !leftAlone && !journalGone) Finding("the open kept a journal it did not leave alone", 0);
  // What the open completed or removed is done: another open changes nothing.
  if (opened && journalGone) {
    const std::string closed = files.FileBytes(DataPath);
    std::string again;
    OpenTable(files, flags & ReadOnly, leftAlone, again);
    if (again != closed) Finding("a second open changed the data file", 0);
  }
  return 0;
}
