// Resident memory of the benchmark process from /proc/self: the peak can be reset,
// so that one step's peak is measured apart from the steps before it.
#pragma once

// Resets the peak resident size (VmHWM) to the current one; false when the system
// does not allow it.
bool ResetPeakResident();
// The peak resident size since the last reset (or the start), in KiB; 0 when unknown.
long PeakResidentSinceResetKiB();
// The current resident size, in KiB; 0 when unknown.
long CurrentResidentKiB();
