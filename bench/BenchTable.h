// The benchmarks' shared table: 1,000,000 records of a text-format table with the
// fields ID N(10,0), NAME C(40), CITY C(20), SUM N(12,2), DATE D, FLAG L, NOTE C(30),
// Cyrillic text in code page 866 and about 3% of the records marked deleted (and
// variants of other sizes and with a memo field, below). Written
// once per process into a temporary folder (removed at exit) with plain file I/O;
// the same bytes in every run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/DBF_File.h"

inline constexpr uint32_t BenchTableRecords = 1000000;

// The base path of the table (".dbf" appended gives the data file). Writes the table
// on first use; throws std::runtime_error when it cannot be written.
const std::string& BenchTableBasePath();

// A variant of the table: Records records, and with Memo a memo field MEMO M(10)
// after the others whose text, in one record of five, is 20 to 1,500 bytes of the
// notes' words in base path + ".dbt" (plain layout, each memo from a new block).
// With VisualFoxPro the same records are a Visual FoxPro table (version 0x30, the
// 263-byte area behind the descriptors) whose MEMO M(4) holds 4-byte block numbers
// into base path + ".fpt" (blocks of 64 bytes).
struct TBenchTableKind {
  uint32_t Records = BenchTableRecords;
  bool Memo = false;
  bool VisualFoxPro = false;
  bool DistinctSums = false;
};
// DistinctSums: SUM holds a different value in every record (a permutation of the
// record numbers, at most 10,000,018 records), so that NAME and SUM together are a
// key of its own for each record.
// Its base path; written on first use like the table above.
const std::string& BenchTableBasePath(const TBenchTableKind& kind);

// Reads the file from start to end in 64 KiB blocks: the floor of any read of it.
// The bytes read; -1 when it cannot be opened.
int64_t ReadFileSequentially(const std::string& path);

// Opens the shared table read-only into table (settings such as CacheBlock made
// before stay); when it cannot be opened, marks the benchmark skipped and returns false.
bool OpenBenchTable(TDBF_Data& table, benchmark::State& state);

// Walks every record of an open table, counting them and those marked deleted.
struct TWalkCounts {
  int64_t Records = 0;
  int64_t Deleted = 0;
};
TWalkCounts WalkRecords(TDBF_Data& table);

// The text form of every field of every record of an open table, as the table window
// made it at each load (VariantToText of GetFieldByIndex, into one reused string):
// the records walked and the characters made.
struct TTextWalkCounts {
  int64_t Records = 0;
  size_t Characters = 0;
};
TTextWalkCounts TextFormWalk(TDBF_Data& table);

// Peak resident memory of the process so far, in KiB.
long PeakResidentKiB();
