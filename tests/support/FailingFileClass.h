// A file class that forwards to another class and fails chosen calls, for the error
// paths of the engine: the N-th write, a seek, a rename, a create, a delete, a flush;
// or ends the process there, for the kill paths.
//
// Every call of a kind is counted across all file objects of the class (and the
// class-level operations), whether it fails or not; a rule fails the call whose
// count equals its Nth, or, when Sticky, that call and every later one of the kind.
// A rule may be narrowed to files whose name ends with a suffix (".dbt", "_tmp.dbf");
// only matching calls are counted for it (a rename matches by either name). A failed call does nothing and reports
// failure the way TFile does: Open/CreateNew false (the object stays closed with
// Path and Name set), Read/Write/Seek -1, Flush false, Exists/Rename/Delete false,
// SizeByName -1. A typical test runs once without rules to read CallCount(kind),
// then fails each call of the kind in turn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/unitUtils.h"

enum class TFileCall { Open, CreateNew, Read, Write, Seek, Flush, Exists, Rename, Delete, SizeByName };
inline constexpr size_t FileCallKinds = 10;

struct TFailRule {
  TFileCall call = TFileCall::Write;
  uint32_t nth = 1;         // the first call to fail, counted from 1
  std::string nameSuffix;   // empty: every file
  bool sticky = false;      // also fail every later matching call
  // End the process (_exit(KilledExitCode)) at the call instead, before it reaches
  // the file, as a kill there would: for tests that run the writer in a child.
  bool endProcess = false;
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

  void AddRule(TFailRule rule);
  // Shorthand: fail the nth call of the kind (on files ending with nameSuffix).
  void FailNth(TFileCall call, uint32_t nth, const std::string& nameSuffix = "");
  // Shorthand: end the process at the nth call of the kind.
  void EndProcessAtNth(TFileCall call, uint32_t nth, const std::string& nameSuffix = "");
  // Removes the rules and resets the counts.
  void Reset();
  // Calls of the kind so far (all files).
  uint32_t CallCount(TFileCall call) const;
  // Calls that a rule made fail so far.
  uint32_t FailureCount() const;

  struct TState {
    std::vector<TFailRule> rules;
    std::vector<uint32_t> ruleCounts;
    std::array<uint32_t, FileCallKinds> counts{};
    uint32_t failures = 0;
    // Counts the call and tells whether a rule fails it.
    bool ShouldFail(TFileCall call, const std::string& fileName, const std::string& otherName = "");
  };

private:
  const TFileClass& inner_;
  std::shared_ptr<TState> state_;
};
