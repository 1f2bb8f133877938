/*
 * Keeps files as byte strings in a map from name to shared storage. The class and its file objects
 * share the map, and an open object also holds the storage itself, so renaming or deleting a name
 * does not disturb it. Attach marks the storage open and Close clears the mark, which is what
 * makes opens exclusive. Position and mode belong to the file object, the bytes to the storage.
 * Nothing here takes a lock.
 */
#include "tests/support/MemoryFileClass.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

std::string FileNamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class TMemoryFile final : public TFileHandle {
public:
  explicit TMemoryFile(std::shared_ptr<TMemoryFileClass::TFiles> files) : files_(std::move(files)) {}
  ~TMemoryFile() override { Close(); }

  bool Open(const std::string& fileName, int mode) override {
    Close();
    Path = fileName;
    Name = FileNamePart(fileName);
    // Path and Name are already set, so a failed open still shows which file was asked for. The
    // test relies on the three modes being consecutive numbers.
    if (mode < OpenRead || mode > OpenReadWrite) return false;
    const auto found = files_->find(fileName);
    if (found == files_->end() || found->second->open) return false;
    Attach(found->second, mode);
    return true;
  }

  bool IsOpen() const override { return storage_ != nullptr; }

  bool CreateNew(const std::string& fileName) override {
    Close();
    Path = fileName;
    Name = FileNamePart(fileName);
    // Indexing adds an empty entry for a new name, which the next line fills with storage.
    auto& entry = (*files_)[fileName];
    if (!entry) entry = std::make_shared<TMemoryFileClass::TStorage>();
    // Tested before the bytes are cleared, so a file that another object holds open keeps its
    // contents.
    if (entry->open) return false;
    entry->bytes.clear();
    Attach(entry, OpenReadWrite);
    return true;
  }

  bool CreateExclusive(const std::string& fileName) override {
    // Any existing name is refused, open or not, because CreateNew would empty the file.
    if (files_->count(fileName) > 0) {
      Close();
      Path = fileName;
      Name = FileNamePart(fileName);
      errno = EEXIST;
      return false;
    }
    return CreateNew(fileName);
  }

  int32_t Read(void* buffer, int32_t count) override {
    if (!storage_ || count < 0 || mode_ == OpenWrite) return -1;
    const auto size = static_cast<int64_t>(storage_->bytes.size());
    // A seek may have gone past the end. The difference is then negative and becomes 0, so the
    // read returns 0 bytes, not an error.
    const int64_t available = std::max<int64_t>(0, size - position_);
    const auto n = static_cast<int32_t>(std::min<int64_t>(count, available));
    if (n > 0) std::memcpy(buffer, storage_->bytes.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }

  int32_t Write(const void* buffer, int32_t count) override {
    if (!storage_ || count < 0 || mode_ == OpenRead) return -1;
    const auto end = static_cast<size_t>(position_) + static_cast<size_t>(count);
    // Fills a gap with zeros: 3 bytes written at position 10 of a 4-byte file make it 13 long,
    // with bytes 4 to 9 zero. Even a write of 0 bytes past the end extends the file.
    if (storage_->bytes.size() < end) storage_->bytes.resize(end, '\0');
    if (count > 0) std::memcpy(storage_->bytes.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
  }

  int32_t Seek(int32_t offset, int origin) override {
    const int64_t target = Target(offset, origin);
    // The result has to fit 32 bits, so larger positions need Seek64. A refused seek leaves the
    // position as it was.
    if (target < 0 || target > std::numeric_limits<int32_t>::max()) return -1;
    position_ = target;
    return static_cast<int32_t>(target);
  }

  int64_t Seek64(int64_t offset, int origin) override {
    const int64_t target = Target(offset, origin);
    if (target < 0) return -1;
    position_ = target;
    return target;
  }

  bool Flush() override { return storage_ != nullptr; }

  void Close() override {
    // Clears the mark on the storage, not by name, so it also works after a rename or delete.
    // Letting go of the storage then frees the bytes of a deleted file once nobody else holds
    // them.
    if (storage_) storage_->open = false;
    storage_.reset();
    position_ = 0;
    Path.clear();
    Name.clear();
  }

  int64_t Size() override { return storage_ ? static_cast<int64_t>(storage_->bytes.size()) : -1; }

private:
  void Attach(const std::shared_ptr<TMemoryFileClass::TStorage>& storage, int mode) {
    storage_ = storage;
    storage_->open = true;
    mode_ = mode;
    position_ = 0;
  }

  // The position that a seek aims at; -1 for a closed file, a bad origin or overflow.
  int64_t Target(int64_t offset, int origin) const {
    if (!storage_) return -1;
    int64_t base = 0;
    switch (origin) {
      case SeekFromStart: base = 0; break;
      case SeekFromCurrent: base = position_; break;
      case SeekFromEnd: base = static_cast<int64_t>(storage_->bytes.size()); break;
      default: return -1;
    }
    int64_t target = 0;
    // Signed overflow is undefined in C++, so the sum is checked as it is made, for example an
    // offset near the 64-bit maximum from the end.
    if (__builtin_add_overflow(base, offset, &target)) return -1;
    return target;
  }

  std::shared_ptr<TMemoryFileClass::TFiles> files_;
  std::shared_ptr<TMemoryFileClass::TStorage> storage_;
  int mode_ = OpenRead;
  int64_t position_ = 0;
};

}  // namespace

TMemoryFileClass::TMemoryFileClass() : files_(std::make_shared<TFiles>()) {}

std::unique_ptr<TFileHandle> TMemoryFileClass::NewFile() const {
  return std::make_unique<TMemoryFile>(files_);
}

bool TMemoryFileClass::Exists(const std::string& fileName) const { return files_->count(fileName) > 0; }

bool TMemoryFileClass::Rename(const std::string& oldName, const std::string& newName) const {
  const auto found = files_->find(oldName);
  if (found == files_->end()) return false;
  if (oldName == newName) return true;
  // Holds the storage while its old entry is erased. A file already under newName loses its name,
  // but an object that has it open keeps its bytes.
  auto storage = found->second;
  files_->erase(found);
  (*files_)[newName] = std::move(storage);
  return true;
}

// Removes only the name; open objects still hold the storage.
bool TMemoryFileClass::Delete(const std::string& fileName) const { return files_->erase(fileName) > 0; }

int64_t TMemoryFileClass::SizeByName(const std::string& fileName) const {
  const auto found = files_->find(fileName);
  return found == files_->end() ? -1 : static_cast<int64_t>(found->second->bytes.size());
}

void TMemoryFileClass::SetFile(const std::string& fileName, const std::string& bytes) {
  auto& entry = (*files_)[fileName];
  if (!entry) entry = std::make_shared<TStorage>();
  // Existing storage is reused, so an object that has the file open sees the new bytes at its old
  // position.
  entry->bytes = bytes;
}

std::string TMemoryFileClass::FileBytes(const std::string& fileName) const {
  const auto found = files_->find(fileName);
  if (found == files_->end()) throw std::out_of_range("no in-memory file " + fileName);
  return found->second->bytes;
}

std::vector<std::string> TMemoryFileClass::FileNames() const {
  std::vector<std::string> names;
  for (const auto& entry : *files_) names.push_back(entry.first);
  return names;
}

bool TMemoryFileClass::IsFileOpen(const std::string& fileName) const {
  const auto found = files_->find(fileName);
  // Goes by the current name: after a delete this is false even while an object still holds the
  // old storage.
  return found != files_->end() && found->second->open;
}
