// POSIX files whose reads at a position (ReadAt) fail with EIO from a file offset on,
// for files whose name ends with a suffix; every other call goes to the POSIX file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/unitUtils.h"

class TFailingReadsAt final : public TFileClass {
public:
  TFailingReadsAt(int64_t from, std::string nameSuffix);
  std::unique_ptr<TFileHandle> NewFile() const override;
  bool Exists(const std::string& name) const override;
  bool Rename(const std::string& from, const std::string& to) const override;
  bool Delete(const std::string& name) const override;
  int64_t SizeByName(const std::string& name) const override;

private:
  int64_t from_;
  std::string nameSuffix_;
};
