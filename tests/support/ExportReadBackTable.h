// The table that the export read-back tests write, and the exports they make of it:
// every text-format field type with memos, Cyrillic in 866 or 1251, blank and odd
// values, deleted records. tests/export/read_back.py (DBF_EXPORT_READ_BACK) reads the
// exports back and compares them with dbfread's reading of the table.
#pragma once

#include <string>
#include <vector>

// Writes base + ".dbf" and ".dbt": NAME C(20), SUM N(12,2), BIG N(19,0), RATE F(10,4),
// DAY D(8), OK L(1), NOTE M(10), language driver 0x65 (866) or 0xC9 (1251). One live
// record holds five values that do not read as their types; one memo is longer than an
// xlsx cell.
void WriteReadBackTable(const std::string& base, bool cp1251);
// The live and the deleted records of that table.
unsigned ReadBackLiveRecords(bool cp1251);
inline constexpr unsigned ReadBackDeletedRecords = 2;
inline constexpr unsigned ReadBackUnreadableValues = 5;

// One export the script reads: the file in its folder and the command line's options.
struct TReadBackRun {
  const char* File;
  std::vector<std::string> Options;
};
const std::vector<TReadBackRun>& ReadBackRuns();
