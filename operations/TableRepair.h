// The repair of a table: what the check (operations/TableCheck.h) finds and can be
// fixed without guessing, fixed in a new copy of the data file that replaces the old
// one through the crash-safe replace step of the packs (engine/TableReplace.h):
// - a header size that does not fit the file, where the 0x0D behind the descriptors
//   says where the records begin and the file's size agrees with it;
// - a missing 0x0D in the one byte the header has for it;
// - a record count above the whole records in the file (a cut last record is left
//   out; it stays in the copy of the original);
// - the missing end byte 0x1A;
// - memo references to blocks the memo file does not have, or that are no block
//   number: made blank.
// Everything else (values that do not read, a missing memo file, memo chains that
// loop, fields narrower than the record) is left and said.
#pragma once

#include <string>
#include <vector>

#include "operations/TableCheck.h"

struct TRepairOptions {
  bool DryRun = false;  // say the fixes, write nothing
  bool Backup = true;   // keep NAME.orig.dbf (and .dbt) first (operations/TableBackup.h)
};

struct TRepairResult {
  // False when the table cannot be read at all: Reason says why (1251).
  bool Readable = false;
  std::string Reason;
  std::vector<std::string> Fixes;    // each fix, made or (dry run) to make; 1251
  std::vector<std::string> Backups;  // the copies kept
  bool Written = false;              // the table was replaced
  // What the check finds afterwards (with DryRun: what the fixes leave).
  std::vector<TCheckProblem> Left;
};

// Repairs the table at basePath. It is opened for writing (one attempt) while the
// copies are made and the new data file is written and switched in; the memo file
// is not changed. Raises EInOutError when a step fails (up to the switch the table
// stays as it was, also when another program holds it open), and ETableChangedError
// when the table changed between the check and the repair.
TRepairResult RepairTable(const std::string& basePath, const TRepairOptions& options);
