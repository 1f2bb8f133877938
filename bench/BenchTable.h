// The benchmarks' shared table: 1,000,000 records of a text-format table with the
// fields ID N(10,0), NAME C(40), CITY C(20), SUM N(12,2), DATE D, FLAG L, NOTE C(30),
// Cyrillic text in code page 866 and about 3% of the records marked deleted. Written
// once per process into a temporary folder (removed at exit) with plain file I/O;
// the same bytes in every run.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t BenchTableRecords = 1000000;

// The base path of the table (".dbf" appended gives the data file). Writes the table
// on first use; throws std::runtime_error when it cannot be written.
const std::string& BenchTableBasePath();
