// The writing operations that the crash sweep breaks, each as the user interface
// runs it on the crash table (CrashTable.h).
#pragma once

#include <string>
#include <vector>

#include "tests/crash/CrashTable.h"

struct TCrashOperation {
  const char* Name;
  // The base name in the folder whose table is checked ("t", the crash table, or the
  // table the operation creates).
  const char* Target;
  // Runs the operation on the folder's table. True when it says it is done, false
  // when it refused (what the user is shown as "not available for editing"); an
  // error it raises is a reported failure too.
  bool (*Run)(const std::string& folder, TCrashFormat format);
  // The memo pack keeps every text: only the size of its memo file tells its new
  // state from the old one.
  bool StateHasMemoSize = false;
  // The file of the folder that an export writes from the table (nullptr for the
  // operations that change the table): it exists before with other bytes, and its
  // bytes belong to the state; the table must not change.
  const char* Output = nullptr;
  // Changes the crash table at basePath before a sweep starts from it (the repair
  // needs a damaged table); none when null.
  void (*Prepare)(const std::string& basePath, bool binary) = nullptr;
  // Runs on tables of other programs' formats too (creation makes only its own).
  bool AnyFormat = true;
  // The structure change gives the table new fields (and takes its memo file with
  // its last memo field): its new state has another layout.
  bool ChangesLayout = false;
  // Writes a .cpg beside the table's name, which must lie in the folder of its data
  // file to switch in with it: through a link into another folder it is refused.
  bool RefusedThroughLinks = false;
};

// The bytes an export's output file holds before the export.
inline constexpr const char* OldOutputBytes = "an earlier export\n";

const std::vector<TCrashOperation>& CrashOperations();
// Whether the sweeps run the operation on tables of the format.
inline bool RunsOn(const TCrashOperation& operation, TCrashFormat format) {
  return operation.AnyFormat || format == TCrashFormat::Text || format == TCrashFormat::Binary;
}

// Makes the crash table "t" in folder (CrashTable.h) and, for an export, its earlier
// output.
void MakeOperationFolder(const TCrashOperation& operation, const std::string& folder, TCrashFormat format);
// What the user sees of an operation's work in folder: its table, and the output of
// an export.
TTableState OperationState(const TCrashOperation& operation, const std::string& folder);
