/*
 * Decorates the file objects of another file class with a call counter. The class object and the
 * handles from NewFile share one TCounter, so the chosen call is found by its place in the whole
 * run and not per file. A counted operation asks Reached() once, before it forwards; opens, reads,
 * seeks, closes and queries forward without counting.
 */
#include "tests/engine/KillingFileClass.h"

#include <unistd.h>

namespace {

class TKillingFile final : public TFileHandle {
public:
  TKillingFile(std::unique_ptr<TFileHandle> inner, std::shared_ptr<TKillingFileClass::TCounter> counter)
      : inner_(std::move(inner)), counter_(std::move(counter)) {}
  ~TKillingFile() override { Close(); }

  bool Open(const std::string& fileName, int mode) override {
    const bool open = inner_->Open(fileName, mode);
    // Path and Name are fields of this object, not of the inner one, so they are copied after the
    // call, also when the open failed.
    Path = inner_->Path;
    Name = inner_->Name;
    return open;
  }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool CreateNew(const std::string& fileName) override {
    // _exit runs no destructors, so no file object gets a chance to write out what it still holds.
    if (counter_->Reached()) _exit(KilledExitCode);
    const bool open = inner_->CreateNew(fileName);
    Path = inner_->Path;
    Name = inner_->Name;
    return open;
  }
  int32_t Read(void* buffer, int32_t count) override { return inner_->Read(buffer, count); }
  int32_t Write(const void* buffer, int32_t count) override {
    if (counter_->Reached()) {
      if (count > 1) {
        // The half is rounded down: of 7 bytes 3 are written, and a single byte is lost whole.
        // These inner calls bypass the counter.
        inner_->Write(buffer, count / 2);
        inner_->Flush();  // the half that reached the file before the kill
      }
      _exit(KilledExitCode);
    }
    return inner_->Write(buffer, count);
  }
  int32_t Seek(int32_t offset, int origin) override { return inner_->Seek(offset, origin); }
  int64_t Seek64(int64_t offset, int origin) override { return inner_->Seek64(offset, origin); }
  bool Flush() override {
    if (counter_->Reached()) _exit(KilledExitCode);
    return inner_->Flush();
  }
  void Close() override {
    inner_->Close();
    Path.clear();
    Name.clear();
  }
  int64_t Size() override { return inner_->Size(); }

private:
  std::unique_ptr<TFileHandle> inner_;
  std::shared_ptr<TKillingFileClass::TCounter> counter_;
};

}  // namespace

TKillingFileClass::TKillingFileClass(const TFileClass& inner, uint32_t killAt)
    : inner_(inner), counter_(std::make_shared<TCounter>()) {
  // Reached() increments before it compares, so killAt 1 ends at the first counted call, while 0
  // matches no count short of a wrap of the 32-bit counter.
  counter_->killAt = killAt;
}

std::unique_ptr<TFileHandle> TKillingFileClass::NewFile() const {
  return std::make_unique<TKillingFile>(inner_.NewFile(), counter_);
}

bool TKillingFileClass::Exists(const std::string& fileName) const { return inner_.Exists(fileName); }

bool TKillingFileClass::Rename(const std::string& oldName, const std::string& newName) const {
  if (counter_->Reached()) _exit(KilledExitCode);
  return inner_.Rename(oldName, newName);
}

bool TKillingFileClass::Delete(const std::string& fileName) const {
  if (counter_->Reached()) _exit(KilledExitCode);
  return inner_.Delete(fileName);
}

int64_t TKillingFileClass::SizeByName(const std::string& fileName) const {
  return inner_.SizeByName(fileName);
}

uint32_t TKillingFileClass::Calls() const { return counter_->calls; }
