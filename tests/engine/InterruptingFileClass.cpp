/*
 * Wraps the file handles of another file class and cuts one counted call short. The handles and
 * the class's own Rename and Delete share one counter, so the n-th call is found across files.
 * Most counted methods ask Interrupts first and forward only when it returns false; Write asks
 * Reached, because half its bytes must go out before the end or the error. Seeks, sizes and
 * existence checks pass through uncounted.
 */
#include "tests/engine/InterruptingFileClass.h"

#include <unistd.h>

#include <cerrno>

namespace {

class TInterruptingFile final : public TFileHandle {
public:
  TInterruptingFile(std::unique_ptr<TFileHandle> inner,
                    std::shared_ptr<TInterruptingFileClass::TCounter> counter)
      : inner_(std::move(inner)), counter_(std::move(counter)) {}
  ~TInterruptingFile() override { Close(); }

  bool Open(const std::string& fileName, int mode) override {
    return Named(fileName, !counter_->Interrupts(false) && inner_->Open(fileName, mode));
  }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool CreateNew(const std::string& fileName) override {
    return Named(fileName, !counter_->Interrupts(true) && inner_->CreateNew(fileName));
  }
  int32_t Read(void* buffer, int32_t count) override {
    // The length test comes first so that the subtraction cannot wrap. With suffix ".dbt" and Path
    // "/tmp/t.dbt" the compare starts at 10 - 4 = 6 and matches, so the read leaves the counter
    // alone.
    const std::string& suffix = counter_->unreadSuffix;
    const bool counted = suffix.empty() || Path.size() < suffix.size() ||
                         Path.compare(Path.size() - suffix.size(), suffix.size(), suffix) != 0;
    return counted && counter_->Interrupts(false) ? -1 : inner_->Read(buffer, count);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    // A count of 5 passes on 2 bytes; a count of 1 passes on none and returns -1 in an error run.
    if (!counter_->Reached(true)) return inner_->Write(buffer, count);
    // Interrupted part-way: the first half reaches the file.
    const int32_t half = count > 1 ? inner_->Write(buffer, count / 2) : 0;
    if (counter_->errorNumber == 0) {
      // _exit runs no destructors, so the half must be flushed out of the inner handle here.
      if (half > 0) inner_->Flush();
      _exit(KilledExitCode);
    }
    // Set after the inner write, which may change errno itself.
    errno = counter_->errorNumber;
    return half > 0 ? half : -1;
  }
  int32_t Seek(int32_t offset, int origin) override { return inner_->Seek(offset, origin); }
  int64_t Seek64(int64_t offset, int origin) override { return inner_->Seek64(offset, origin); }
  bool Flush() override { return !counter_->Interrupts(true) && inner_->Flush(); }
  void Close() override {
    inner_->Close();
    Path.clear();
    Name.clear();
  }
  int64_t Size() override { return inner_->Size(); }

private:
  // The open has already been tried when this runs. The name is kept even on failure, until Close
  // clears it.
  bool Named(const std::string& fileName, bool open) {
    if (!open) inner_->Close();
    Path = fileName;
    const auto slash = fileName.rfind('/');
    Name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return open;
  }

  std::unique_ptr<TFileHandle> inner_;
  std::shared_ptr<TInterruptingFileClass::TCounter> counter_;
};

}  // namespace

bool TInterruptingFileClass::TCounter::Reached(bool changing) {
  // Kill runs skip these calls in the count, so a dry run must match the later run in whether
  // errorNumber is 0.
  if (!changing && errorNumber == 0) return false;
  // Counting starts at 1, and equality lets the calls after the n-th through again.
  return ++calls == at;
}

bool TInterruptingFileClass::TCounter::Interrupts(bool changing) {
  if (!Reached(changing)) return false;
  if (errorNumber == 0) _exit(KilledExitCode);
  errno = errorNumber;
  return true;
}

TInterruptingFileClass::TInterruptingFileClass(const TFileClass& inner, uint32_t at, int errorNumber,
                                               std::string unreadSuffix)
    : inner_(inner), counter_(std::make_shared<TCounter>()) {
  counter_->at = at;
  counter_->errorNumber = errorNumber;
  counter_->unreadSuffix = std::move(unreadSuffix);
}

std::unique_ptr<TFileHandle> TInterruptingFileClass::NewFile() const {
  return std::make_unique<TInterruptingFile>(inner_.NewFile(), counter_);
}

bool TInterruptingFileClass::Exists(const std::string& fileName) const { return inner_.Exists(fileName); }

bool TInterruptingFileClass::Rename(const std::string& oldName, const std::string& newName) const {
  return !counter_->Interrupts(true) && inner_.Rename(oldName, newName);
}

bool TInterruptingFileClass::Delete(const std::string& fileName) const {
  return !counter_->Interrupts(true) && inner_.Delete(fileName);
}

int64_t TInterruptingFileClass::SizeByName(const std::string& fileName) const {
  return inner_.SizeByName(fileName);
}

uint32_t TInterruptingFileClass::Calls() const { return counter_->calls; }
