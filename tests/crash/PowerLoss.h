// The power-loss replay: one run of an operation with its file calls on the table's
// folder recorded (SystemCalls.h), then every state that a power loss at any point
// of them may leave, rebuilt under the strict POSIX model and opened as a table:
//
//   - after a file's last fsync, any of its later writes (and size changes) may be
//     lost, in any combination;
//   - after the folder's last fsync, any prefix of the later name changes (files
//     made, renamed, removed) may be lost.
//
// Each distinct state must hold the old or the new table. At the end of the run,
// the state that keeps only what was flushed must be the new table with the whole
// change log: what the operation reported done survives a power loss.
#pragma once

#include <string>
#include <vector>

#include "tests/crash/CrashOperations.h"

struct TReplayCounts {
  unsigned Points = 0;     // crash points: before the first recorded call and after each
  unsigned Calls = 0;      // recorded calls
  unsigned States = 0;     // distinct folder states rebuilt and opened
  unsigned OldStates = 0;
  unsigned NewStates = 0;
  unsigned Bad = 0;        // neither old nor new, or the durable end is not the new table
  std::vector<std::string> Failures;
};

TReplayCounts ReplayPowerLoss(const TCrashOperation& operation, TCrashFormat format);

std::string ReplayLine(const TReplayCounts& counts);
