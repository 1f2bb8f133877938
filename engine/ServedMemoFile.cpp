// The seeks, refused writes and creations the memo readers share.
#include "engine/ServedMemoFile.h"

#include "engine/WrappedFileClass.h"

// Seeks, Size, Write and Flush branch on served_: while it is set they answer from position_ and
// size_ without touching inner_, which this object owns and closes when it is destroyed.
TServedMemoFile::TServedMemoFile(std::unique_ptr<TFileHandle> inner) : inner_(std::move(inner)) {}

TServedMemoFile::~TServedMemoFile() { inner_->Close(); }

bool TServedMemoFile::CreateNew(const std::string& fileName) {
  return CreateThrough(&TFileHandle::CreateNew, fileName);
}

bool TServedMemoFile::CreateExclusive(const std::string& fileName) {
  return CreateThrough(&TFileHandle::CreateExclusive, fileName);
}

bool TServedMemoFile::CreateThrough(bool (TFileHandle::*create)(const std::string&), const std::string& fileName) {
  // Has to precede the create call: with served_ still set, writes to the new file would return
  // -1.
  StopServing();
  const bool created = ((*inner_).*create)(fileName);
  // Copied whether or not the creation succeeded, so Path and Name agree with inner_ either way.
  Path = inner_->Path;
  Name = inner_->Name;
  return created;
}

int32_t TServedMemoFile::Write(const void* buffer, int32_t count) {
  return served_ ? -1 : inner_->Write(buffer, count);
}

int64_t TServedMemoFile::Seek64(int64_t offset, int origin) {
  if (!served_) return inner_->Seek64(offset, origin);
  const int64_t target = SoughtPosition(position_, size_, offset, origin);
  // A negative target goes back to the caller and leaves position_ unchanged.
  if (target >= 0) position_ = target;
  return target;
}

int32_t TServedMemoFile::Seek(int32_t offset, int origin) {
  if (!served_) return inner_->Seek(offset, origin);
  return SeekThrough64(offset, origin);
}

bool TServedMemoFile::Flush() { return !served_ && inner_->Flush(); }

int64_t TServedMemoFile::Size() { return served_ ? size_ : inner_->Size(); }
