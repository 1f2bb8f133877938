// Records held in memory: a table's records read whole into a caller's buffer, and a
// record's bytes put into the record buffer without a file read, for callers that
// read a table whole and decode on demand.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/FileSteps.h"

namespace {

// Bytes per read: large reads reach the speed of the storage, and a size that stays
// in the processor's cache lets the pass over the deletion marks that follows each
// read find them there; it also keeps each read within the file layer's 32-bit counts.
constexpr std::size_t ReadChunkBytes = 512u << 10;
// A thread reads at least this many bytes (fewer are not worth starting one); four
// threads reach the memory's speed, more only contend for it.
constexpr int64_t BytesPerThread = int64_t(16) << 20;
constexpr unsigned MaxReadThreads = 4;

// One thread's share of a run: whole records at a file position. got counts the
// bytes read; error is the errno of a failed read (0: none).
struct TRunPiece {
  uint8_t* Destination = nullptr;
  int64_t Position = 0;
  int64_t Bytes = 0;
  int64_t Got = 0;
  int Error = 0;
};

// A deletion byte 0x1A of every record whose first byte the bytes read hold reads as
// a space, as in ReadRecordBlock.
void ClearEndMarks(uint8_t* records, int64_t bytes, uint16_t size) {
  for (int64_t at = 0; at < bytes; at += size)
    if (records[at] == EndOfData) records[at] = ' ';
}

// Reads a piece in chunks of whole records until it is complete, the file ends or a
// read fails. Never throws: it runs on threads of its own.
void ReadPiece(TFileHandle& file, TRunPiece& piece, uint16_t size) {
  const int64_t chunk = std::max<int64_t>(int64_t(ReadChunkBytes) / size, 1) * size;
  while (piece.Got < piece.Bytes) {
    const auto wanted = static_cast<int32_t>(std::min(chunk, piece.Bytes - piece.Got));
    errno = 0;
    const int32_t n = file.ReadAt(piece.Destination + piece.Got, wanted, piece.Position + piece.Got);
    if (n < 0) {
      piece.Error = errno != 0 ? errno : EIO;
      return;
    }
    if (n == 0) return;
    ClearEndMarks(piece.Destination + piece.Got, n, size);
    piece.Got += n;
    if (n < wanted) return;  // the end of the file
  }
}

unsigned ReadThreadsFor(int64_t bytes) {
  const int64_t byBytes = bytes / BytesPerThread;
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
  return static_cast<unsigned>(std::clamp<int64_t>(byBytes, 1, std::min(cores, MaxReadThreads)));
}

// The pieces read at once, the first on the calling thread; a thread that cannot be
// started leaves its piece to the calling thread.
void ReadPieces(TFileHandle& file, std::vector<TRunPiece>& pieces, uint16_t size) {
  std::vector<std::thread> threads;
  std::vector<TRunPiece*> local{&pieces.front()};
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    try {
      threads.emplace_back(ReadPiece, std::ref(file), std::ref(pieces[i]), size);
    } catch (const std::system_error&) {
      local.push_back(&pieces[i]);
    }
  }
  for (TRunPiece* piece : local) ReadPiece(file, *piece, size);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

uint32_t TDBF_Data::ReadRecordRun(uint8_t* destination, uint32_t count) {
  const uint16_t size = RecordSize();
  const uint32_t records = RecordCount();
  if (!IsOpen() || size == 0 || Current_ == 0 || Current_ > records) return 0;
  const uint32_t wanted = std::min(count, records - Current_ + 1);
  const unsigned threads = ReadThreadsFor(int64_t(wanted) * size);
  if (threads < 2 || !DataFile_->ReadsConcurrently()) {
    const uint32_t perRead = static_cast<uint32_t>(std::max<std::size_t>(ReadChunkBytes / size, 1));
    uint32_t done = 0;
    while (done < wanted) {
      const uint32_t got = ReadRecordBlock(destination + std::size_t(done) * size,
                                           std::min(perRead, wanted - done));
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  DropPendingLog();
  const uint32_t first = Current_;
  const uint32_t perPiece = (wanted + threads - 1) / threads;
  std::vector<TRunPiece> pieces;
  for (uint32_t start = 0; start < wanted; start += perPiece) {
    TRunPiece piece;
    piece.Destination = destination + std::size_t(start) * size;
    piece.Position = RecordOffset(first + start);
    piece.Bytes = int64_t(std::min(perPiece, wanted - start)) * size;
    pieces.push_back(piece);
  }
  ReadPieces(*DataFile_, pieces, size);

  // The run ends at the first piece that failed or fell short, as reading it block
  // by block from the start would.
  int64_t got = 0;
  for (const TRunPiece& piece : pieces) {
    if (piece.Error != 0) {
      Current_ = first + static_cast<uint32_t>((got + piece.Got) / size);
      DataFile_->Seek64(RecordOffset(Current_), SeekFromStart);
      throw EInOutError("read record " + std::to_string(Current_), DataFile_->Path,
                        SystemErrorText(piece.Error));
    }
    got += piece.Got;
    if (piece.Got < piece.Bytes) break;
  }
  uint32_t whole = static_cast<uint32_t>(got / size);
  const int64_t partial = got - int64_t(whole) * size;
  if (partial > 0) {
    std::memset(destination + got, ' ', std::size_t(size - partial));
    ++whole;
  }
  Current_ = first + whole;
  // The cursor and the file agree again: the file stands at record Current.
  DataFile_->Seek64(RecordOffset(Current_), SeekFromStart);
  // The record count was fitted to the file at open: a file that ends sooner now
  // lost records, which must not pass for the end of the table.
  errno = 0;
  if (whole < wanted) RaiseFileError("read records (the data file ended early)", DataFile_->Path);
  return whole;
}

void TDBF_Data::LoadRecordBuffer(const uint8_t* record) {
  const size_t size = RecordSize();
  // The buffer holds the record and one spare byte, as Open makes it.
  if (Buffer_.size() != size + 1) Buffer_.assign(size + 1, ' ');
  std::memcpy(Buffer_.data(), record, size);
}
