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
  // Runs on tables of other programs' formats too (creation makes only its own).
  bool AnyFormat = true;
};

const std::vector<TCrashOperation>& CrashOperations();
