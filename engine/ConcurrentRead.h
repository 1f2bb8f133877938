// Reading a large range of a file by several threads at once, for files read whole:
// the reads and the first touches of the destination's pages share the cores.
#pragma once

#include <cstdint>

#include "foundation/unitUtils.h"

// Bytes per read of a file read whole: large reads reach the speed of the storage,
// and a size that stays in the processor's cache lets a pass over the bytes just read
// find them there; it also keeps each read within the file layer's 32-bit counts.
inline constexpr int64_t ReadChunkBytes = 512 << 10;

// The cores this process may run on (its CPU set, as taskset or a container limits
// it; at least 1).
unsigned UsableCores();

// The threads worth reading a range of that many bytes with: 1 (the caller's thread
// alone) below a few tens of megabytes, at most four, never more than the cores.
unsigned ConcurrentReadThreads(int64_t bytes);

// How a range read ended: Got bytes from its start without a gap; Error the errno of
// the read that failed right behind them (0: none; the file ended or all was read).
struct TRangeRead {
  int64_t Got = 0;
  int Error = 0;
};

// Called with the bytes of each read on the thread that read them, while they are in
// the processor's cache; the reads hold whole units.
using TAfterRead = void (*)(uint8_t* bytes, int64_t count, uint32_t unit);

// Reads bytes at position into destination with ReadAt of a file that
// ReadsConcurrently: one piece of whole units per thread, each read in reads of about
// half a MiB. A thread that cannot be started leaves its piece to the caller's.
// afterRead may be null. Never throws for a failed read: the result tells.
TRangeRead ReadRangeConcurrently(TFileHandle& file, uint8_t* destination, int64_t position,
                                 int64_t bytes, uint32_t unit, unsigned threads,
                                 TAfterRead afterRead);
