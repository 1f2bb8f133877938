/*
 * Wraps a POSIX file handle so that positioned reads of chosen files fail the way a bad disk makes
 * them fail. NewFile hands out a wrapper with its own copy of the offset and suffix; the wrapper
 * passes calls on to an inner POSIX handle and alters only ReadAt. Open, CreateNew and Close copy
 * the inner handle's Path and Name, and ReadAt matches the suffix against that copied Name.
 */
#include "tests/engine/FailingReadsAt.h"

#include <cerrno>
#include <utility>

namespace {

class TFileFailingAt final : public TFileHandle {
public:
  TFileFailingAt(int64_t from, const std::string& nameSuffix)
      : from_(from), nameSuffix_(nameSuffix), inner_(PosixFileClass().NewFile()) {}
  bool Open(const std::string& name, int mode) override { return Keep(inner_->Open(name, mode)); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool CreateNew(const std::string& name) override { return Keep(inner_->CreateNew(name)); }
  int32_t Read(void* buffer, int32_t count) override { return inner_->Read(buffer, count); }
  int32_t Write(const void* buffer, int32_t count) override { return inner_->Write(buffer, count); }
  int32_t Seek(int32_t offset, int origin) override { return inner_->Seek(offset, origin); }
  int64_t Seek64(int64_t offset, int origin) override { return inner_->Seek64(offset, origin); }
  bool Flush() override { return inner_->Flush(); }
  void Close() override {
    inner_->Close();
    Keep(false);
  }
  int64_t Size() override { return inner_->Size(); }
  bool ReadsConcurrently() const override { return inner_->ReadsConcurrently(); }
  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override {
    const bool matches = Name.size() >= nameSuffix_.size() &&
                         Name.compare(Name.size() - nameSuffix_.size(), nameSuffix_.size(), nameSuffix_) == 0;
    // The read fails as a whole once its end passes from_, even if it starts before it. With from_
    // 100, four bytes at 96 are read, but five bytes at 96 give -1.
    if (matches && position + count > from_) {
      errno = EIO;
      return -1;
    }
    return inner_->ReadAt(buffer, count, position);
  }

private:
  // The inner call has run by the time its result arrives here, so the copy shows the state after
  // it. Close passes false only to get the copy.
  bool Keep(bool result) {
    Path = inner_->Path;
    Name = inner_->Name;
    return result;
  }
  int64_t from_;
  std::string nameSuffix_;
  std::unique_ptr<TFileHandle> inner_;
};

}  // namespace

TFailingReadsAt::TFailingReadsAt(int64_t from, std::string nameSuffix)
    : from_(from), nameSuffix_(std::move(nameSuffix)) {}

std::unique_ptr<TFileHandle> TFailingReadsAt::NewFile() const {
  return std::make_unique<TFileFailingAt>(from_, nameSuffix_);
}

bool TFailingReadsAt::Exists(const std::string& name) const { return PosixFileClass().Exists(name); }

bool TFailingReadsAt::Rename(const std::string& from, const std::string& to) const {
  return PosixFileClass().Rename(from, to);
}

bool TFailingReadsAt::Delete(const std::string& name) const { return PosixFileClass().Delete(name); }

int64_t TFailingReadsAt::SizeByName(const std::string& name) const {
  return PosixFileClass().SizeByName(name);
}
