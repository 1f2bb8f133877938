// Runs one operation in forked children that are killed at each of its file-changing
// calls in turn, then fail each call with ENOSPC and with EIO, then meet a memo file
// locked by another program and read-only files, and checks after every run that the
// table holds either its old or its new state, also when the next open comes from
// another working folder or after the table's folder moved.
#pragma once

#include <string>
#include <vector>

#include "tests/crash/CrashOperations.h"

struct TSweepCounts {
  unsigned KillCalls = 0;   // calls that a kill can follow
  unsigned FaultCalls = 0;  // calls that a fault can hit (also reads and every open)
  unsigned Kills = 0;       // kill runs made
  unsigned Faults = 0;      // fault runs made
  unsigned OldStates = 0;
  unsigned NewStates = 0;
  unsigned Lost = 0;        // the table no longer opens or reads
  unsigned Mixed = 0;       // it holds neither the old nor the new data (or a made
                            // table is left half made, or a rerun fails, or a
                            // repair's copy is cut short under its final name)
  unsigned Silent = 0;      // a fault left the old state while the operation said done
  unsigned Absorbed = 0;    // a fault the operation did not report, with the new state
  unsigned Crashed = 0;     // the child died otherwise (signal, sanitizer, hang)
  std::vector<std::string> Failures;  // one line per failed run
};

struct TSweepLimits {
  // Calls tried per pass: every call when 0, else at most this many, spread evenly
  // from the first to the last.
  unsigned CallsPerPass = 0;
};

// The limits of the environment: DBF_CRASH_FULL=1 sweeps every call; otherwise the
// bounded sweep of CI.
TSweepLimits SweepLimitsFromEnvironment();

TSweepCounts SweepOperation(const TCrashOperation& operation, TCrashFormat format, const TSweepLimits& limits);

// Where a killed run and the open after it find the table. The sweep's folder holds
// the table's folder "run", another working folder "elsewhere" and the folder
// "moved"; folders of a place are relative to the sweep's folder, and an empty name
// of the table's folder stands for its absolute path.
struct TRecoveryPlace {
  const char* Name;
  const char* KillFrom;    // the working folder of the killed run
  const char* KillFolder;  // the table's folder as the killed run is given it
  bool Moved;              // before the open, the table's folder moves to "moved/renamed"
  const char* OpenFrom;    // the working folder of the open after the kill
  const char* OpenFolder;  // the table's folder as that open is given it
};
const std::vector<TRecoveryPlace>& RecoveryPlaces();

// Kills the operation at each of its file-changing calls, run as the place says, and
// opens the table as it says: each open must see the old or the new table, and no
// file outside the table's folder may change (files under the names of the table's
// set lie beside its folder and in the other working folder). Counted as kills.
TSweepCounts SweepRecoveryPlace(const TCrashOperation& operation, TCrashFormat format, const TRecoveryPlace& place,
                                const TSweepLimits& limits);

// Runs the operation on a copy of the crash table in folder, a folder of a small file
// system (a tmpfs of a few MB), with the disk filled by a filler file so that only so
// many bytes stay free: levels from none to more than the table's size, one page
// apart at the low end. Each run counts as a fault run.
TSweepCounts SweepFullDisk(const TCrashOperation& operation, TCrashFormat format, const std::string& folder, unsigned levels);

// One line of counts.
std::string CountsLine(const TSweepCounts& counts);
