/*
 * Puts a layer over another file class that checks calls against a list of rules before passing
 * them on. The class and its file objects share one state, where Outcome counts a call and merges
 * the rules that hit it, and Apply then ends the process or sets errno. A call that is to fail
 * does not reach the inner class, except for the first half of an interrupted write. Closing and
 * the queries for size and open state pass straight through, uncounted. Only Outcome and Reset
 * take the lock, so add rules before threads start and read the counts after they finish.
 */
#include "tests/support/FailingFileClass.h"

#include <unistd.h>

#include <cerrno>

namespace {

// An empty suffix matches every name, which is how a rule without one covers all files. The size
// test comes first because the subtraction would wrap around for a shorter text.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string FileNamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Carries out an outcome: ends the process, or sets errno for a failure with an
// error number; true when the call fails.
bool Apply(const TFailingFileClass::TOutcome& outcome) {
  // _exit runs no destructors and no exit handlers, so nothing gets the chance to close files or
  // write out buffers, much as in a kill.
  if (outcome.endProcess) _exit(KilledExitCode);
  if (outcome.fail && outcome.errorNumber != 0) errno = outcome.errorNumber;
  return outcome.fail;
}

class TFailingFile final : public TFileHandle {
public:
  TFailingFile(std::unique_ptr<TFileHandle> inner, std::shared_ptr<TFailingFileClass::TState> state)
      : inner_(std::move(inner)), state_(std::move(state)) {}
  ~TFailingFile() override { Close(); }

  bool Open(const std::string& fileName, int mode) override {
    return Opened(fileName, TFileCall::Open, [&] { return inner_->Open(fileName, mode); });
  }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool CreateNew(const std::string& fileName) override {
    return Opened(fileName, TFileCall::CreateNew, [&] { return inner_->CreateNew(fileName); });
  }
  bool CreateExclusive(const std::string& fileName) override {
    // Counted as CreateNew, so a rule on that kind covers both ways of creating a file.
    return Opened(fileName, TFileCall::CreateNew, [&] { return inner_->CreateExclusive(fileName); });
  }
  int32_t Read(void* buffer, int32_t count) override {
    return Fails(TFileCall::Read) ? -1 : inner_->Read(buffer, count);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    // Takes the outcome without applying it, as ShouldFail would: Apply may not return, and the
    // half write has to happen before that.
    const TFailingFileClass::TOutcome outcome = state_->Outcome(TFileCall::Write, Path);
    if (!outcome.fail) return inner_->Write(buffer, count);
    // Cut off part-way: the first half reaches the file.
    const int32_t half = outcome.halfWrite && count > 1 ? inner_->Write(buffer, count / 2) : 0;
    // Must come before Apply, which ends the process. It goes to the inner file directly, so it is
    // not counted as a Flush and no rule can fail it.
    if (half > 0 && outcome.endProcess) inner_->Flush();
    Apply(outcome);
    // A half write reports the short count instead of -1: of 7 bytes, 3 are written and 3 is
    // returned. A one-byte write has no half and gives -1.
    return half > 0 ? half : -1;
  }
  int32_t Seek(int32_t offset, int origin) override {
    return Fails(TFileCall::Seek) ? -1 : inner_->Seek(offset, origin);
  }
  int64_t Seek64(int64_t offset, int origin) override {
    return Fails(TFileCall::Seek) ? -1 : inner_->Seek64(offset, origin);
  }
  bool Flush() override { return !Fails(TFileCall::Flush) && inner_->Flush(); }
  void Close() override {
    inner_->Close();
    Path.clear();
    Name.clear();
  }
  int64_t Size() override { return inner_->Size(); }
  bool ReadsConcurrently() const override { return inner_->ReadsConcurrently(); }
  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override {
    // Passes the end of the read: 512 bytes at 1024 reach 1536, so a rule from 1535 sees this read
    // and a rule from 1536 does not.
    return state_->ShouldFail(TFileCall::ReadAt, Path, "", position + count)
               ? -1
               : inner_->ReadAt(buffer, count, position);
  }

private:
  template <typename TOpen>
  bool Opened(const std::string& fileName, TFileCall call, TOpen open) {
    // Close clears Path and Name, so it has to run before they are set. They stay set when the
    // open fails, and later calls on this object are matched against Path.
    Close();
    Path = fileName;
    Name = FileNamePart(fileName);
    return !state_->ShouldFail(call, fileName) && open();
  }

  bool Fails(TFileCall call) { return state_->ShouldFail(call, Path); }

  std::unique_ptr<TFileHandle> inner_;
  std::shared_ptr<TFailingFileClass::TState> state_;
};

}  // namespace

TFailingFileClass::TOutcome TFailingFileClass::TState::Outcome(TFileCall call, const std::string& fileName,
                                                              const std::string& otherName,
                                                              int64_t reachesTo) {
  const std::lock_guard<std::mutex> held(lock);
  // Counted before the rules are looked at, so CallCount includes failed calls and calls without a
  // matching rule.
  ++counts[static_cast<size_t>(call)];
  TOutcome outcome;
  // The loop goes on after a hit, so every rule keeps its own count right even when another rule
  // fails the same call.
  for (size_t i = 0; i < rules.size(); ++i) {
    const TFailRule& rule = rules[i];
    const bool named = EndsWith(fileName, rule.nameSuffix) || (!otherName.empty() && EndsWith(otherName, rule.nameSuffix));
    if (!rule.calls.Has(call) || !named) continue;
    // Skipped before the rule's count goes up, so reads that end too early do not use up nth.
    // Other kinds of call pass -1 and never match a rule with a position.
    if (rule.fromPosition >= 0 && reachesTo <= rule.fromPosition) continue;
    const uint32_t count = ++ruleCounts[i];
    // With nth 3, a plain rule fails only the third matching call, a sticky one the third and all
    // after it.
    if (count != rule.nth && !(rule.sticky && count > rule.nth)) continue;
    outcome.fail = true;
    outcome.endProcess = outcome.endProcess || rule.endProcess;
    outcome.halfWrite = outcome.halfWrite || rule.halfWrite;
    // When several rules hit one call, the flags add up and the last error number that is not 0
    // wins.
    if (rule.errorNumber != 0) outcome.errorNumber = rule.errorNumber;
  }
  if (outcome.fail) ++failures;
  return outcome;
}

bool TFailingFileClass::TState::ShouldFail(TFileCall call, const std::string& fileName,
                                           const std::string& otherName, int64_t reachesTo) {
  // The lock is already released when Apply runs, and errno is set in the thread that made the
  // call.
  return Apply(Outcome(call, fileName, otherName, reachesTo));
}

TFailingFileClass::TFailingFileClass(const TFileClass& inner)
    : inner_(inner), state_(std::make_shared<TState>()) {}

std::unique_ptr<TFileHandle> TFailingFileClass::NewFile() const {
  // File objects share ownership of the state, so rules added later also reach files that are
  // already open.
  return std::make_unique<TFailingFile>(inner_.NewFile(), state_);
}

bool TFailingFileClass::Exists(const std::string& fileName) const {
  return !state_->ShouldFail(TFileCall::Exists, fileName) && inner_.Exists(fileName);
}

bool TFailingFileClass::Rename(const std::string& oldName, const std::string& newName) const {
  return !state_->ShouldFail(TFileCall::Rename, oldName, newName) && inner_.Rename(oldName, newName);
}

bool TFailingFileClass::Delete(const std::string& fileName) const {
  return !state_->ShouldFail(TFileCall::Delete, fileName) && inner_.Delete(fileName);
}

int64_t TFailingFileClass::SizeByName(const std::string& fileName) const {
  return state_->ShouldFail(TFileCall::SizeByName, fileName) ? -1 : inner_.SizeByName(fileName);
}

TEntryKind TFailingFileClass::EntryKind(const std::string& fileName) const {
  return state_->ShouldFail(TFileCall::Exists, fileName) ? TEntryKind::None : inner_.EntryKind(fileName);
}

bool TFailingFileClass::RenameExactly(const std::string& oldName, const std::string& newName) const {
  return !state_->ShouldFail(TFileCall::Rename, oldName, newName) && inner_.RenameExactly(oldName, newName);
}

bool TFailingFileClass::DeleteExactly(const std::string& fileName) const {
  return !state_->ShouldFail(TFileCall::Delete, fileName) && inner_.DeleteExactly(fileName);
}

void TFailingFileClass::AddRule(TFailRule rule) {
  // rules and ruleCounts run in parallel by index, so each rule needs its zero pushed along with
  // it.
  state_->rules.push_back(std::move(rule));
  state_->ruleCounts.push_back(0);
}

void TFailingFileClass::FailNth(TFileCall call, uint32_t nth, const std::string& nameSuffix) {
  AddRule(TFailRule{call, nth, nameSuffix, false});
}

void TFailingFileClass::EndProcessAtNth(TFileCall call, uint32_t nth, const std::string& nameSuffix) {
  AddRule(TFailRule{call, nth, nameSuffix, false, true});
}

void TFailingFileClass::InterruptNth(TFileCalls calls, uint32_t nth, int errorNumber) {
  // ENOSPC with nth 7 makes the seventh of the calls fail with that error; errorNumber 0 ends the
  // process there instead. If that call is a write, half of it is done first.
  AddRule(TFailRule{.calls = calls,
                    .nth = nth,
                    .nameSuffix = "",
                    .sticky = false,
                    .endProcess = errorNumber == 0,
                    .errorNumber = errorNumber,
                    .halfWrite = true});
}

void TFailingFileClass::FailReadsAtFrom(int64_t position, const std::string& nameSuffix) {
  // nth 1 together with sticky makes every matching read fail, whichever thread comes first.
  AddRule(TFailRule{.calls = TFileCall::ReadAt,
                    .nth = 1,
                    .nameSuffix = nameSuffix,
                    .sticky = true,
                    .endProcess = false,
                    .errorNumber = EIO,
                    .halfWrite = false,
                    .fromPosition = position});
}

void TFailingFileClass::Reset() {
  // Empties the shared state in place instead of replacing it, so open file objects keep working
  // with the same one.
  const std::lock_guard<std::mutex> held(state_->lock);
  state_->rules.clear();
  state_->ruleCounts.clear();
  state_->counts = {};
  state_->failures = 0;
}

uint32_t TFailingFileClass::CallCount(TFileCalls calls) const {
  uint32_t count = 0;
  // Goes through the kinds by number, so FileCallKinds must grow with TFileCall or a new kind
  // would be left out here and overrun counts.
  for (size_t kind = 0; kind < FileCallKinds; ++kind)
    if (calls.Has(static_cast<TFileCall>(kind))) count += state_->counts[kind];
  return count;
}

uint32_t TFailingFileClass::FailureCount() const { return state_->failures; }
