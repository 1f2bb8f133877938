// The checks of one damaged table for the hostile-table tests: reads and writes
// must end, raise nothing but EDbfError, stay within the files and keep the records
// that could be read. Failures are reported through GoogleTest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/engine/HostileTableCases.h"

class TMemoryFileClass;

// The base path of the table in the memory file class.
extern const std::string HostileBase;

// Runs action; true when it returned, false when it raised EDbfError. Any other
// exception is a failure.
bool Guarded(const char* step, const std::function<void()>& action);

// What a read-only walk saw: every record's bytes and, per memo field, the block it
// refers to and the text it shows (trimmed).
struct TSnapshot {
  bool opened = false;
  bool damaged = false;  // open for reading only (TDBF_Data::DamageReason)
  bool binary = false;
  TDBF_Fields fields;
  std::vector<std::string> records;
  std::vector<std::vector<uint32_t>> blocks;    // MemoBlockOf per field, 0 elsewhere
  std::vector<std::vector<std::string>> memos;  // memo fields only
};

// Opens HostileBase in the mode, walks every record reading every field, reads odd
// memo blocks, searches and moves the cursor, and checks the bounds of it all.
TSnapshot Walk(const TMemoryFileClass& files, const std::string& mode, uint16_t cacheBlock);

// Every check on the case in the memory file class installed by the caller's
// guard: record writes (through the record cache when writeCacheBlock is set), an
// append, the record and memo packs, the sort.
void RunCase(const TCase& c, uint16_t writeCacheBlock);
// Reads, a memo edit, an append and both packs on real files in a temporary folder.
void RunCaseOnDisk(const TCase& c);
