// Damaged copies of tables for the hostile-table tests: the source tables (every
// table of the corpus, and tables the engine writes in both formats with every
// field type and memos in both layouts) and a deterministic list of mutations of
// each: header, descriptor and record changes, truncations, memo header, block
// chain and reference damage, and seeded random byte changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a table's data and memo file.
struct TTableBytes {
  std::string label;
  std::string dbf;
  std::string dbt;
  bool hasMemo = false;
};

// Little-endian numbers of width bytes in a byte string; bytes past its end are
// read as 0 and not written.
uint32_t LoadLE(const std::string& s, size_t at, size_t width);
void StoreLE(std::string& s, size_t at, size_t width, uint32_t value);
std::string Hex(uint32_t value);

// Every .dbf of the corpus folder with its memo file, sorted by name.
std::vector<TTableBytes> CorpusTables();
// A table of every field type written by the engine in the text or binary format:
// six records with memos of 3, 600, 1016, 508, no and 6 bytes, the first memo
// rewritten longer (old blocks left behind), record 2 deleted.
TTableBytes EngineTable(bool binary);

// One damaged copy and the name of its damage.
struct TCase {
  std::string label;
  TTableBytes table;
};

// The seed unchanged, then every mutation of it; randomSeed drives the random ones.
std::vector<TCase> CasesOf(const TTableBytes& seed, uint32_t randomSeed, int randomCount);
