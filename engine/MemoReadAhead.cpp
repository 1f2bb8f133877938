// A memo file read whole at open and kept, for reading the memos of a table.
#include "engine/MemoReadAhead.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/ConcurrentRead.h"
#include "engine/WrappedFileClass.h"

namespace {

// Bytes per read request of a memo file read whole.
constexpr int64_t RequestBytes = 1 << 30;

}  // namespace

TMemoReadAhead::TMemoReadAhead(std::unique_ptr<TFileHandle> inner) : TServedMemoFile(std::move(inner)) {}

void TMemoReadAhead::Forget() {
  served_ = false;
  bytes_ = TLargeBuffer();
  size_ = 0;
  position_ = 0;
}

// The old snapshot goes before the inner open is tried, so after a failed open IsOpen answers for
// the inner file and no earlier text can be read. Path and Name are taken over whether or not the
// open succeeded.
bool TMemoReadAhead::Open(const std::string& fileName, int mode) {
  inner_->Close();
  Forget();
  const bool opened = inner_->Open(fileName, mode);
  Path = inner_->Path;
  Name = inner_->Name;
  if (opened && mode == OpenRead && IsMemoFileName(fileName)) ReadWhole();
  return opened;
}

void TMemoReadAhead::ReadWhole() {
  served_ = true;
  position_ = 0;
  const int64_t size = inner_->Size();
  if (size <= 0 || inner_->Seek64(0, SeekFromStart) != 0) return;
  // Not initialised: the pages are first touched by the read itself.
  bytes_ = TLargeBuffer(static_cast<std::size_t>(size));
  const unsigned threads = ConcurrentReadThreads(size);
  if (threads > 1 && inner_->ReadsConcurrently()) {
    const TRangeRead read =
        ReadRangeConcurrently(*inner_, bytes_.Data(), 0, size, 1, threads, nullptr);
    // A failed read loses its whole request, as in the read by requests below.
    size_ = read.Error == 0 ? read.Got : read.Got / RequestBytes * RequestBytes;
    return;
  }
  int64_t done = 0;
  while (done < size) {
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(size - done, RequestBytes));
    const int32_t got = inner_->Read(bytes_.Data() + done, wanted);
    if (got <= 0) break;
    done += got;
  }
  // Only the bytes really read count (a file that shrank, a failed read).
  size_ = done;
}

void TMemoReadAhead::StopServing() {
  inner_->Close();
  Forget();
}

bool TMemoReadAhead::IsOpen() const { return served_ || inner_->IsOpen(); }

int32_t TMemoReadAhead::Read(void* buffer, int32_t count) {
  if (!served_) return inner_->Read(buffer, count);
  if (count < 0) return -1;
  const int32_t got = static_cast<int32_t>(std::clamp<int64_t>(size_ - position_, 0, count));
  if (got > 0) std::memcpy(buffer, bytes_.Data() + position_, static_cast<std::size_t>(got));
  position_ += got;
  return got;
}

void TMemoReadAhead::Close() {
  inner_->Close();
  if (served_) return;  // the snapshot stays readable
  Path.clear();
  Name.clear();
}

bool TMemoReadAhead::ReadsConcurrently() const { return served_ || inner_->ReadsConcurrently(); }

int32_t TMemoReadAhead::ReadAt(void* buffer, int32_t count, int64_t position) {
  if (!served_) return inner_->ReadAt(buffer, count, position);
  if (count < 0 || position < 0) return -1;
  const int32_t got = static_cast<int32_t>(std::clamp<int64_t>(size_ - position, 0, count));
  if (got > 0) std::memcpy(buffer, bytes_.Data() + position, static_cast<std::size_t>(got));
  return got;
}

std::unique_ptr<TDBF_Data> NewTableReadingMemosAhead() { return NewTableWithWrappedFiles<TMemoReadAhead>(); }
