// A file class that forwards to another one and interrupts one chosen call, for the
// crash and error sweeps of whole-file operations: it ends the process there, as a
// kill at that moment would (run it in a forked child), or makes that one call fail
// with an error number (ENOSPC, EIO), as a full or failing disk would.
//
// Counted calls, across every file object of the class and the class-level
// operations: Write, CreateNew, Flush, Rename and Delete, and for an error also Open
// and Read (but no read of a file whose name ends with the suffix given). At the
// n-th one:
// - a kill ends the process with _exit(KilledExitCode) before the call is made; a
//   write of more than one byte first writes its first half (cut off by the kill).
//   Bytes held in memory by the inner file objects are lost with the process.
// - an error makes the call fail as TFile reports it (false, -1) with errno set; a
//   write of more than one byte first writes its first half (the disk filled up).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/unitUtils.h"
// KilledExitCode: one exit code for every killing file class of the tests.
#include "tests/support/FailingFileClass.h"

class TInterruptingFileClass final : public TFileClass {
public:
  // inner must outlive this class and its file objects. at 0: nothing is
  // interrupted (a dry run that counts). errorNumber 0: a kill, else that error.
  // Reads of files whose name ends with unreadSuffix (when not empty) are passed on
  // uncounted.
  TInterruptingFileClass(const TFileClass& inner, uint32_t at, int errorNumber = 0,
                         std::string unreadSuffix = "");

  std::unique_ptr<TFileHandle> NewFile() const override;
  bool Exists(const std::string& fileName) const override;
  bool Rename(const std::string& oldName, const std::string& newName) const override;
  bool Delete(const std::string& fileName) const override;
  int64_t SizeByName(const std::string& fileName) const override;

  // Counted calls so far.
  uint32_t Calls() const;

  struct TCounter {
    uint32_t at = 0;
    int errorNumber = 0;
    uint32_t calls = 0;
    std::string unreadSuffix;
    // Counts a call that changes the storage (changing), or one that only an error
    // interrupts; true when it is the n-th.
    bool Reached(bool changing);
    // Reached, and then ends the process (a kill) or sets errno (true: the call fails).
    bool Interrupts(bool changing);
  };

private:
  const TFileClass& inner_;
  std::shared_ptr<TCounter> counter_;
};
