// A file class that forwards to another one and ends the process at a chosen call
// that changes the storage, as a kill at that moment would: for the crash tests of
// whole-file operations, run in a forked child.
//
// Counted calls, across every file object of the class and the class-level
// operations: Write, CreateNew, Flush, Rename and Delete. At the n-th one the process
// ends with _exit(KilledExitCode) before the call is made; a write of more than one
// byte first writes its first half (a write cut off by the kill). Bytes held in
// memory by the inner file objects are lost with the process, as they would be.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/unitUtils.h"

inline constexpr int KilledExitCode = 77;

class TKillingFileClass final : public TFileClass {
public:
  // inner must outlive this class and its file objects. killAt 0: never ends.
  TKillingFileClass(const TFileClass& inner, uint32_t killAt);

  std::unique_ptr<TFileHandle> NewFile() const override;
  bool Exists(const std::string& fileName) const override;
  bool Rename(const std::string& oldName, const std::string& newName) const override;
  bool Delete(const std::string& fileName) const override;
  int64_t SizeByName(const std::string& fileName) const override;

  // Counted calls so far.
  uint32_t Calls() const;

  struct TCounter {
    uint32_t killAt = 0;
    uint32_t calls = 0;
    // Counts a call; true when it is the one at which the process ends.
    bool Reached() { return ++calls == killAt; }
  };

private:
  const TFileClass& inner_;
  std::shared_ptr<TCounter> counter_;
};
