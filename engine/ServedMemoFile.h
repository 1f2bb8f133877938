// The part the memo readers share (TMemoReadAhead, TMemoReadWindow): a file object
// over an inner one that, while it serves a memo file opened for reading from its
// own bytes, seeks within them and refuses writes; otherwise every call goes to the
// inner object.
#pragma once

#include <memory>
#include <string>

#include "foundation/unitUtils.h"

class TServedMemoFile : public TFileHandle {
public:
  explicit TServedMemoFile(std::unique_ptr<TFileHandle> inner);
  ~TServedMemoFile() override;

  // A new file is never served: what was served goes first (StopServing).
  bool CreateNew(const std::string& fileName) override;
  bool CreateExclusive(const std::string& fileName) override;
  // While served: writes and Flush fail (-1, false), as in read-only mode; a seek
  // moves within the size_ bytes served; Size is theirs.
  int32_t Write(const void* buffer, int32_t count) override;
  int32_t Seek(int32_t offset, int origin) override;
  int64_t Seek64(int64_t offset, int origin) override;
  bool Flush() override;
  int64_t Size() override;

protected:
  // Ends serving before a new file is created under the inner object.
  virtual void StopServing() = 0;

  std::unique_ptr<TFileHandle> inner_;
  bool served_ = false;
  int64_t size_ = 0;
  int64_t position_ = 0;

private:
  // Creates fileName by create of the inner object, once serving has ended.
  bool CreateThrough(bool (TFileHandle::*create)(const std::string&), const std::string& fileName);
};
