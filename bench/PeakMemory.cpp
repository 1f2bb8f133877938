#include "bench/PeakMemory.h"

#include <fstream>
#include <string>

namespace {

// A "Name:   1234 kB" line of /proc/self/status.
long StatusKiB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stol(line.substr(name.size() + 1));
  return 0;
}

}  // namespace

bool ResetPeakResident() {
  // Writing 5 to clear_refs resets VmHWM (Linux 4.0 and later).
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  clearRefs.flush();
  return bool(clearRefs);
}

long PeakResidentSinceResetKiB() { return StatusKiB("VmHWM"); }

long CurrentResidentKiB() { return StatusKiB("VmRSS"); }
