// The benchmarks' shared table: 1,000,000 records of a text-format table with the
// fields ID N(10,0), NAME C(40), CITY C(20), SUM N(12,2), DATE D, FLAG L, NOTE C(30),
// Cyrillic text in code page 866 and about 3% of the records marked deleted. Written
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

// Opens the shared table read-only into table (settings such as CacheBlock made
// before stay); when it cannot be opened, marks the benchmark skipped and returns false.
bool OpenBenchTable(TDBF_Data& table, benchmark::State& state);

// Walks every record of an open table, counting them and those marked deleted.
struct TWalkCounts {
  int64_t Records = 0;
  int64_t Deleted = 0;
};
TWalkCounts WalkRecords(TDBF_Data& table);

// Peak resident memory of the process so far, in KiB.
long PeakResidentKiB();
