// The marker-guarded switch of files to new copies.
#include "engine/FileSwitch.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "engine/DiskSteps.h"
#include "foundation/PathCase.h"
#include "engine/FileSteps.h"
#include "foundation/Errors.h"
#include "foundation/unitUtils.h"

namespace {

const char MarkerTitle[] = "table file switch 1\n";
const char ReadyLine[] = "ready\n";

// Where the extension of the file name in path begins (its length without one).
size_t StemEnd(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < nameStart ? path.size() : dot;
}

// A name as its byte count, a blank and its bytes: names may hold any byte.
void AppendName(std::string& text, const std::string& name) {
  text += std::to_string(name.size());
  text += ' ';
  text += name;
  text += '\n';
}

bool TakeName(const std::string& text, size_t& at, std::string& name) {
  size_t length = 0;
  size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 6; ++at, ++digits)
    length = length * 10 + size_t(text[at] - '0');
  if (digits == 0 || at >= text.size() || text[at] != ' ') return false;
  ++at;
  if (text.size() - at < length + 1 || text[at + length] != '\n') return false;
  name = text.substr(at, length);
  at += length + 1;
  return true;
}

void WriteMarker(const std::string& marker, const std::string& text, bool append) {
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  errno = 0;
  const bool open = append ? file->Open(marker, OpenReadWrite) : file->CreateExclusive(marker);
  if (!open) RaiseFileError(append ? "open switch marker" : "create switch marker", marker);
  try {
    errno = 0;
    if (append && file->Seek64(0, SeekFromEnd) < 0) RaiseFileError("seek", marker);
    WriteAllBytes(*file, marker, text.data(), text.size());
    errno = 0;
    if (!file->Flush()) RaiseFileError("flush", marker);
  } catch (...) {
    // A marker made here that is not whole goes again; an appended one stays, as the
    // switch it records is still under way.
    if (!append) TFileHandle::DeleteExactly(marker);
    throw;
  }
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// The file name of a name in a marker: a plain name as it is; a name with a folder
// (written by earlier versions) only when the folder is the table's. Empty when the
// name is not in the table's folder.
std::string NameInFolder(const std::string& name, const std::string& canonicalFolder) {
  if (name.find('/') == std::string::npos) return name;
  const std::string file = FileNameOf(name);
  if (file.empty() || CanonicalFolder(FolderOf(name)) != canonicalFolder) return std::string();
  return file;
}

// True when name is the data file or the memo file of the table whose data file is
// dataName: the memo file by the name the engine opens it under, so that a letter
// case variant beside it never counts.
bool IsTableFile(const std::string& folder, const std::string& dataName, const std::string& name) {
  if (name == dataName) return true;
  // The memo file: ".dbt", or ".fpt" of the FoxPro tables; the code page file that
  // a conversion of the texts writes with them.
  for (const char* extension : {".dbt", ".fpt", ".cpg"}) {
    const std::string memo = dataName.substr(0, StemEnd(dataName)) + extension;
    if (SameIgnoringCase(name, memo) && ResolveExistingName(PathIn(folder, memo)) == PathIn(folder, name)) return true;
  }
  return false;
}

// A regular file under a temporary name that no marker names is what a switch left
// when a power loss kept its file but not its marker. Removed unless another program
// holds it open (a table of that name in use is someone's).
bool RemoveOrphan(const std::string& path) {
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  if (!file->Open(path, OpenRead)) return false;
  const bool removed = TFileHandle::DeleteExactly(path);
  file->Close();
  return removed;
}

}  // namespace

std::string TemporaryNameOf(const std::string& path) {
  const size_t stemEnd = StemEnd(path);
  return path.substr(0, stemEnd) + "_tmp" + path.substr(stemEnd);
}

std::string SwitchMarkerOf(const std::string& dataPath) {
  return dataPath.substr(0, StemEnd(dataPath)) + "_tmp.switch";
}

std::string SwitchMarkerText(const std::vector<TSwitchStep>& steps, bool ready) {
  std::string text = MarkerTitle;
  for (const TSwitchStep& step : steps) {
    AppendName(text, step.Temporary);
    AppendName(text, step.Target);
  }
  if (ready) text += ReadyLine;
  return text;
}

bool ParseSwitchMarker(const std::string& text, std::vector<TSwitchStep>& steps, bool& ready) {
  steps.clear();
  ready = false;
  const std::string title = MarkerTitle;
  // A marker whose bytes a power loss took but whose size it kept names no file yet:
  // its first line was written and flushed before any temporary file was made.
  if (text.find_first_not_of('\0') == std::string::npos) return true;
  // A marker cut short in its title (a kill while it was written) is this program's:
  // it names no file yet, and none was made.
  if (text.size() < title.size()) return title.compare(0, text.size(), text) == 0;
  if (text.compare(0, title.size(), title) != 0) return false;
  size_t at = title.size();
  TSwitchStep step;
  for (;;) {
    size_t next = at;
    if (!TakeName(text, next, step.Temporary) || !TakeName(text, next, step.Target)) break;
    steps.push_back(step);
    at = next;
  }
  // The ready line is written, and flushed, only after every temporary file is: a
  // marker cut short anywhere before it (the storage lost its last write) is not
  // ready, and none of its files was renamed yet.
  ready = text.compare(at, std::string::npos, ReadyLine) == 0;
  return true;
}

bool SwitchStepsAreTableOwn(std::vector<TSwitchStep>& steps, const std::string& folder,
                            const std::string& dataName, std::string& why) {
  const std::string canonicalFolder = CanonicalFolder(folder);
  std::vector<std::string> targets;
  for (TSwitchStep& step : steps) {
    const bool removal = step.Temporary.empty();
    for (std::string* name : {&step.Temporary, &step.Target}) {
      if (removal && name == &step.Temporary) continue;
      const std::string file = NameInFolder(*name, canonicalFolder);
      if (file.empty() || file == "." || file == "..") {
        why = "it names " + *name + ", outside the table's folder";
        return false;
      }
      *name = file;
    }
    const bool ownTemporary = removal ? step.Target != dataName : step.Temporary == TemporaryNameOf(step.Target);
    if (!IsTableFile(folder, dataName, step.Target) || !ownTemporary) {
      why = "it names " + step.Temporary + " and " + step.Target + ", not files of the table " + dataName;
      return false;
    }
    if (std::find(targets.begin(), targets.end(), step.Target) != targets.end()) {
      why = "it names " + step.Target + " twice";
      return false;
    }
    targets.push_back(step.Target);
    for (const std::string& name : {step.Temporary, step.Target}) {
      if (!name.empty() && TFileHandle::EntryKind(PathIn(folder, name)) == TEntryKind::Other) {
        why = PathIn(folder, name) + " is not a regular file";
        return false;
      }
    }
  }
  return true;
}

void FinishSwitchSteps(const std::string& folder, const std::vector<TSwitchStep>& steps,
                       size_t& renamed) {
  renamed = 0;
  const std::string firstTarget = steps.empty() ? std::string() : PathIn(folder, steps.front().Target);
  for (const TSwitchStep& step : steps) {
    const std::string temporary = PathIn(folder, step.Temporary);
    const std::string target = PathIn(folder, step.Target);
    if (step.Temporary.empty()) {
      // A removal, behind the renames: gone already, or removed now.
      if (TFileHandle::EntryKind(target) == TEntryKind::None) continue;
      errno = 0;
      if (!TFileHandle::DeleteExactly(target))
        RaiseFileError("remove (" + firstTarget + " is replaced already)", target);
      ++renamed;
      SyncFolderOf(target);
      continue;
    }
    // Renamed before the interruption.
    if (TFileHandle::EntryKind(temporary) != TEntryKind::File) continue;
    errno = 0;
    if (!TFileHandle::RenameExactly(temporary, target))
      RaiseFileError("switch to " + temporary +
                         (renamed > 0 ? " (" + firstTarget + " is replaced already)" : ""),
                     target);
    ++renamed;
    try {
      SyncFolderOf(target);
    } catch (const EInOutError& error) {
      // The rename is done: the caller must learn that it is, not only that it failed.
      throw EInOutError(error.Operation() + " (" + target + " is replaced already)",
                        error.Path(), error.SystemText());
    }
  }
}

bool UndoSwitchSteps(const std::string& folder, const std::vector<TSwitchStep>& steps) {
  bool removed = true;
  for (const TSwitchStep& step : steps) {
    if (step.Temporary.empty()) continue;  // a removal: nothing was made for it
    const std::string temporary = PathIn(folder, step.Temporary);
    if (TFileHandle::EntryKind(temporary) == TEntryKind::File && !TFileHandle::DeleteExactly(temporary))
      removed = false;
  }
  return removed;
}

bool RemoveSwitchMarker(const std::string& marker) {
  // Gone already: another opener of the table finished the switch.
  return TFileHandle::DeleteExactly(marker) || TFileHandle::EntryKind(marker) == TEntryKind::None;
}

TFileSwitch::TFileSwitch(std::string marker, const std::vector<std::string>& targets,
                         const std::vector<std::string>& removals)
    : marker_(std::move(marker)), folder_(FolderOf(marker_)) {
  const std::string markerName = FileNameOf(marker_);
  const std::string stem = markerName.substr(0, markerName.size() - std::string("_tmp.switch").size());
  // The data file among the targets (a table being made has none yet: its name).
  std::string dataName = stem + ".dbf";
  for (const std::string& target : targets)
    if (SameIgnoringCase(FileNameOf(target), dataName)) dataName = FileNameOf(target);
  const std::string canonicalFolder = CanonicalFolder(folder_);
  for (const std::string& target : targets) {
    // Recovery acts only on the table's own files in the marker's folder: a memo file
    // that a link puts elsewhere cannot be switched safely.
    if (CanonicalFolder(FolderOf(target)) != canonicalFolder || !IsTableFile(folder_, dataName, FileNameOf(target)))
      throw EInOutError("replace " + target, target,
                        "it is not a file of the table " + PathIn(folder_, dataName) +
                            " in that folder (a link leads elsewhere)");
    steps_.push_back({TemporaryNameOf(FileNameOf(target)), FileNameOf(target)});
    temporaryPaths_.push_back(PathIn(folder_, steps_.back().Temporary));
  }
  for (const std::string& removal : removals) {
    const std::string name = FileNameOf(removal);
    if (CanonicalFolder(FolderOf(removal)) != canonicalFolder || name == dataName ||
        !IsTableFile(folder_, dataName, name))
      throw EInOutError("remove " + removal, removal,
                        "it is not the memo file of the table " + PathIn(folder_, dataName));
    steps_.push_back({std::string(), name});
  }
  // The next open of the table has carried every switch of this program through, so
  // a marker found here now is someone else's, and so is anything but a regular file.
  std::vector<std::string> names = {marker_};
  names.insert(names.end(), temporaryPaths_.begin(), temporaryPaths_.end());
  for (const std::string& name : names) {
    const TEntryKind kind = TFileHandle::EntryKind(name);
    if (kind == TEntryKind::None) continue;
    if (kind == TEntryKind::File && name != marker_ && RemoveOrphan(name)) continue;
    errno = EEXIST;
    RaiseFileError("claim temporary name (a file not made by this program is in the way)", name);
  }
  WriteMarker(marker_, SwitchMarkerText(steps_, false), false);
  try {
    SyncFolderOf(marker_);
  } catch (...) {
    RemoveSwitchMarker(marker_);
    throw;
  }
}

TFileSwitch::~TFileSwitch() {
  if (ready_) return;
  // Undone: only files that this switch claimed are removed. A file that cannot be
  // removed stays listed in the marker, which then stays for the next open to retry.
  if (UndoSwitchSteps(folder_, steps_)) RemoveSwitchMarker(marker_);
}

void TFileSwitch::Commit() {
  // The temporary files' names must be on the storage before the marker says they
  // are complete: a ready marker whose files were lost would finish half a switch.
  SyncFolderOf(marker_);
  WriteMarker(marker_, ReadyLine, true);
  ready_ = true;
  size_t renamed = 0;
  try {
    FinishSwitchSteps(folder_, steps_, renamed);
  } catch (...) {
    // While no target is replaced yet, the old files are all there: undone, as a
    // switch that was never ready. Once one is, only going on completes the table.
    if (renamed == 0) ready_ = false;
    throw;
  }
  // The files are switched: a marker that cannot be removed is removed by the next
  // open of the table, which finds nothing left to do.
  RemoveSwitchMarker(marker_);
}
