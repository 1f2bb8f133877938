// A memo file read through a sliding window, for the memos of a whole table walk.
#include "engine/MemoReadWindow.h"

#include <algorithm>
#include <cstring>

#include "engine/MemoLayout.h"
#include "engine/WrappedFileClass.h"

namespace {

// Open decides once whether a file is served: only a memo file opened for reading whose header
// block was read in full is. Read then takes bytes from head_ or window_ and calls Fill when
// position_ lies in neither. While served_ is false, reads go straight to the inner file. The
// inner file must stay open while serving, since each refill reads from it.
constexpr int64_t WindowBytes = int64_t(1) << 20;

// Reads up to count bytes at the inner file's position into destination: the bytes
// read (fewer at the end), -1 when a read failed.
int64_t ReadFully(TFileHandle& file, uint8_t* destination, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    // Read takes a 32-bit count, so larger requests are split; a short read just continues the
    // loop.
    const int32_t got = file.Read(destination + done, int32_t(std::min<int64_t>(count - done, INT32_MAX)));
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

TMemoReadWindow::TMemoReadWindow(std::unique_ptr<TFileHandle> inner) : TServedMemoFile(std::move(inner)) {}

bool TMemoReadWindow::Open(const std::string& fileName, int mode) {
  inner_->Close();
  served_ = false;
  head_.clear();
  window_.clear();
  const bool opened = inner_->Open(fileName, mode);
  Path = inner_->Path;
  Name = inner_->Name;
  if (!opened || mode != OpenRead || !IsMemoFileName(fileName)) return opened;
  size_ = inner_->Size();
  if (size_ < 0 || inner_->Seek64(0, SeekFromStart) != 0) return opened;
  head_.resize(size_t(std::min<int64_t>(size_, MemoBlockSize)));
  // A short header read also leaves served_ false, so the file stays open but unwindowed.
  if (ReadFully(*inner_, head_.data(), int64_t(head_.size())) != int64_t(head_.size())) {
    head_.clear();
    return opened;
  }
  served_ = true;
  position_ = 0;
  windowStart_ = 0;
  return opened;
}

void TMemoReadWindow::StopServing() { served_ = false; }

bool TMemoReadWindow::IsOpen() const { return inner_->IsOpen(); }

bool TMemoReadWindow::Fill(int64_t position) {
  // Rounded down to a block start: position 1300 in a 5000-byte file gives start 1024 and a window
  // of 3976 bytes.
  windowStart_ = position / MemoBlockSize * MemoBlockSize;
  window_.resize(size_t(std::min<int64_t>(WindowBytes, std::max<int64_t>(0, size_ - windowStart_))));
  if (inner_->Seek64(windowStart_, SeekFromStart) != windowStart_) return false;
  const int64_t got = ReadFully(*inner_, window_.data(), int64_t(window_.size()));
  if (got < 0) {
    window_.clear();
    return false;
  }
  // Keeps only bytes really read, should the file end before size_.
  window_.resize(size_t(got));
  return true;
}

int32_t TMemoReadWindow::Read(void* buffer, int32_t count) {
  if (!served_) return inner_->Read(buffer, count);
  if (count < 0) return -1;
  auto* target = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count && position_ < size_) {
    // A read may cross the header's end: 20 bytes at 500 take 12 from head_, then 8 from a window
    // starting at 512.
    const int64_t headLeft = int64_t(head_.size()) - position_;
    if (headLeft > 0) {
      const int32_t part = int32_t(std::min<int64_t>(headLeft, count - done));
      std::memcpy(target + done, head_.data() + position_, size_t(part));
      done += part;
      position_ += part;
      continue;
    }
    if (position_ < windowStart_ || position_ >= windowStart_ + int64_t(window_.size())) {
      // Bytes already copied are returned as a short read; -1 means none were.
      if (!Fill(position_)) return done > 0 ? done : -1;
      // Without this break the loop would never end, as position_ stays below size_.
      if (window_.empty()) break;
    }
    const int64_t inWindow = position_ - windowStart_;
    const int32_t part = int32_t(std::min<int64_t>(int64_t(window_.size()) - inWindow, count - done));
    std::memcpy(target + done, window_.data() + inWindow, size_t(part));
    done += part;
    position_ += part;
  }
  return done;
}

void TMemoReadWindow::Close() {
  inner_->Close();
  served_ = false;
  head_.clear();
  window_.clear();
  Path.clear();
  Name.clear();
}

// Served reads share one window_ and position_, so ReadAt refuses them too.
bool TMemoReadWindow::ReadsConcurrently() const { return !served_ && inner_->ReadsConcurrently(); }

int32_t TMemoReadWindow::ReadAt(void* buffer, int32_t count, int64_t position) {
  return served_ ? -1 : inner_->ReadAt(buffer, count, position);
}

std::unique_ptr<TDBF_Data> NewTableReadingMemosInWindow() { return NewTableWithWrappedFiles<TMemoReadWindow>(); }
