// A file class that forwards to another class and fails chosen calls, for the error
// paths of the engine: the N-th write, a seek, a rename, a create, a delete, a flush;
// or ends the process there, for the kill paths (run the work in a forked child).
//
// Every call of a kind is counted across all file objects of the class (and the
// class-level operations), whether it fails or not. A rule names one kind or several,
// counted together (the 7th of all writes, flushes and renames); it fails the call
// whose count equals its Nth, or, when Sticky, that call and every later one. A rule
// may be narrowed to files whose name ends with a suffix (".dbt", "_tmp.dbf"); only
// matching calls are counted for it (a rename matches by either name). A failed call
// does nothing and reports failure the way TFile does: Open/CreateNew false (the
// object stays closed with Path and Name set), Read/Write/Seek -1, Flush false,
// Exists/Rename/Delete false, SizeByName -1; errno is left as it is unless the rule
// gives an error number. A typical test runs once without rules to read
// CallCount(kinds), then fails each call of the kinds in turn.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/unitUtils.h"

enum class TFileCall { Open, CreateNew, Read, Write, Seek, Flush, Exists, Rename, Delete, SizeByName, ReadAt };
inline constexpr size_t FileCallKinds = 11;

// A set of call kinds; a kind alone converts to the set of it.
class TFileCalls {
public:
  constexpr TFileCalls(TFileCall call) : bits_(Bit(call)) {}
  constexpr TFileCalls(std::initializer_list<TFileCall> calls) {
    for (TFileCall call : calls) bits_ |= Bit(call);
  }
  constexpr bool Has(TFileCall call) const { return (bits_ & Bit(call)) != 0; }

private:
  static constexpr uint32_t Bit(TFileCall call) { return uint32_t(1) << static_cast<unsigned>(call); }
  uint32_t bits_ = 0;
};

struct TFailRule {
  TFileCalls calls = TFileCall::Write;
  uint32_t nth = 1;         // the first call to fail, counted from 1
  std::string nameSuffix;   // empty: every file
  bool sticky = false;      // also fail every later matching call
  // End the process (_exit(KilledExitCode)) at the call instead, before it reaches
  // the file, as a kill there would: for tests that run the writer in a child.
  bool endProcess = false;
  int errorNumber = 0;      // errno that a failed call leaves; 0: errno untouched
  // A failed write of more than one byte first writes its first half, as a disk that
  // fills up does; before the process ends it is flushed, as a kill part-way through
  // leaves it. Bytes held in memory by the inner file objects are lost with the process.
  bool halfWrite = false;
  // ReadAt only: the rule sees just the reads that reach this file position or beyond
  // (-1: every read). The threads of a read by several read in no fixed order, so a
  // rule on a position is the way to fail one place of the file.
  int64_t fromPosition = -1;
};

inline constexpr int KilledExitCode = 99;

class TFailingFileClass final : public TFileClass {
public:
  // inner must outlive this class and its file objects.
  explicit TFailingFileClass(const TFileClass& inner);

  std::unique_ptr<TFileHandle> NewFile() const override;
  bool Exists(const std::string& fileName) const override;
  bool Rename(const std::string& oldName, const std::string& newName) const override;
  bool Delete(const std::string& fileName) const override;
  int64_t SizeByName(const std::string& fileName) const override;
  // Counted as Exists, Rename and Delete; a failed EntryKind finds nothing.
  TEntryKind EntryKind(const std::string& fileName) const override;
  bool RenameExactly(const std::string& oldName, const std::string& newName) const override;
  bool DeleteExactly(const std::string& fileName) const override;

  void AddRule(TFailRule rule);
  // Shorthand: fail the nth call of the kind (on files ending with nameSuffix).
  void FailNth(TFileCall call, uint32_t nth, const std::string& nameSuffix = "");
  // Shorthand: end the process at the nth call of the kind.
  void EndProcessAtNth(TFileCall call, uint32_t nth, const std::string& nameSuffix = "");
  // Shorthand: interrupt the nth of the calls, a write half done, by a kill
  // (errorNumber 0: the process ends) or by a storage error (ENOSPC, EIO: that call
  // fails with the error).
  void InterruptNth(TFileCalls calls, uint32_t nth, int errorNumber);
  // Shorthand: every read at a position (ReadAt, by the threads of a file read whole)
  // that reaches position or beyond fails with EIO, on files ending with nameSuffix.
  // The wrapped files read at positions when their inner files do.
  void FailReadsAtFrom(int64_t position, const std::string& nameSuffix);
  // Removes the rules and resets the counts.
  void Reset();
  // Calls of the kinds so far (all files).
  uint32_t CallCount(TFileCalls calls) const;
  // Calls that a rule made fail so far.
  uint32_t FailureCount() const;

  // What the rules make of one call.
  struct TOutcome {
    bool fail = false;
    bool endProcess = false;
    int errorNumber = 0;
    bool halfWrite = false;
  };

  // Shared by the file objects; reads at positions may come from several threads.
  struct TState {
    std::mutex lock;
    std::vector<TFailRule> rules;
    std::vector<uint32_t> ruleCounts;
    std::array<uint32_t, FileCallKinds> counts{};
    uint32_t failures = 0;
    // Counts the call and tells what the rules make of it; reachesTo is the file
    // position a read at a position reaches (its end).
    TOutcome Outcome(TFileCall call, const std::string& fileName, const std::string& otherName = "",
                     int64_t reachesTo = -1);
    // Counts the call and tells whether it fails; ends the process or sets errno
    // first, as the rule says.
    bool ShouldFail(TFileCall call, const std::string& fileName, const std::string& otherName = "",
                    int64_t reachesTo = -1);
  };

private:
  const TFileClass& inner_;
  std::shared_ptr<TState> state_;
};
