// A file range read by several threads at once, in pieces of whole units.
#include "engine/ConcurrentRead.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// A thread reads at least this many bytes (fewer are not worth starting one); four
// threads reach the memory's speed, more only contend for it.
constexpr int64_t BytesPerThread = int64_t(16) << 20;
constexpr unsigned MaxReadThreads = 4;

struct TPiece {
  uint8_t* Destination = nullptr;
  int64_t Position = 0;
  int64_t Bytes = 0;
  TRangeRead Read;
};

// Reads a piece until it is complete, the file ends or a read fails.
void ReadPiece(TFileHandle& file, TPiece& piece, uint32_t unit, TAfterRead afterRead) {
  const int64_t chunk = std::max<int64_t>(ReadChunkBytes / unit, 1) * unit;
  int64_t& got = piece.Read.Got;
  while (got < piece.Bytes) {
    const auto wanted = static_cast<int32_t>(std::min(chunk, piece.Bytes - got));
    errno = 0;
    const int32_t n = file.ReadAt(piece.Destination + got, wanted, piece.Position + got);
    if (n < 0) {
      piece.Read.Error = errno != 0 ? errno : EIO;
      return;
    }
    if (n == 0) return;
    if (afterRead) afterRead(piece.Destination + got, n, unit);
    got += n;
    if (n < wanted) return;  // the end of the file
  }
}

}  // namespace

// A process limited to some of the machine's cores (a CPU set, taskset) gains
// nothing from more threads than it has cores.
unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
    return static_cast<unsigned>(std::max(CPU_COUNT(&allowed), 1));
#endif
  return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned ConcurrentReadThreads(int64_t bytes) {
  const unsigned cores = UsableCores();
  const unsigned most = std::min(cores, MaxReadThreads);
  return static_cast<unsigned>(std::clamp<int64_t>(bytes / BytesPerThread, 1, most));
}

TRangeRead ReadRangeConcurrently(TFileHandle& file, uint8_t* destination, int64_t position,
                                 int64_t bytes, uint32_t unit, unsigned threads,
                                 TAfterRead afterRead) {
  const int64_t units = (bytes + unit - 1) / unit;
  const int64_t perPiece = (units + std::max(threads, 1u) - 1) / std::max(threads, 1u) * unit;
  std::vector<TPiece> pieces;
  for (int64_t start = 0; start < bytes; start += perPiece)
    pieces.push_back({destination + start, position + start, std::min(perPiece, bytes - start), {}});
  if (pieces.empty()) return {};

  std::vector<std::thread> running;
  running.reserve(pieces.size());
  std::vector<TPiece*> here;
  here.reserve(pieces.size());
  here.push_back(&pieces.front());
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    try {
      running.emplace_back(ReadPiece, std::ref(file), std::ref(pieces[i]), unit, afterRead);
    } catch (const std::system_error&) {
      here.push_back(&pieces[i]);
    }
  }
  for (TPiece* piece : here) ReadPiece(file, *piece, unit, afterRead);
  for (std::thread& thread : running) thread.join();

  // The range ends at the first piece that failed or fell short, as one read from its
  // start to its end would.
  TRangeRead result;
  for (const TPiece& piece : pieces) {
    result.Got += piece.Read.Got;
    result.Error = piece.Read.Error;
    if (piece.Read.Error != 0 || piece.Read.Got < piece.Bytes) break;
  }
  return result;
}
