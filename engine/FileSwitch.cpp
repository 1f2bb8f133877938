// The marker-guarded switch of files to new copies.
#include "engine/FileSwitch.h"

#include <cerrno>
#include <memory>
#include <utility>

#include "engine/DiskSteps.h"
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
  const bool open = append ? file->Open(marker, OpenReadWrite) : file->CreateNew(marker);
  if (!open) RaiseFileError(append ? "open switch marker" : "create switch marker", marker);
  errno = 0;
  if (append && file->Seek64(0, SeekFromEnd) < 0) RaiseFileError("seek", marker);
  WriteAllBytes(*file, marker, text.data(), text.size());
  errno = 0;
  if (!file->Flush()) RaiseFileError("flush", marker);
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

void FinishSwitchSteps(const std::vector<TSwitchStep>& steps, size_t& renamed) {
  renamed = 0;
  for (const TSwitchStep& step : steps) {
    if (step.Temporary.empty()) {
      // A removal, behind every rename: gone already, or removed now.
      if (!TFileHandle::Exists(step.Target)) continue;
      errno = 0;
      if (!TFileHandle::Delete(step.Target))
        RaiseFileError("remove (" + steps.front().Target + " is replaced already)", step.Target);
      ++renamed;
      SyncFolderOf(step.Target);
      continue;
    }
    if (!TFileHandle::Exists(step.Temporary)) continue;  // renamed before the interruption
    errno = 0;
    if (!TFileHandle::Rename(step.Temporary, step.Target))
      RaiseFileError("switch to " + step.Temporary +
                         (renamed > 0 ? " (" + steps.front().Target + " is replaced already)" : ""),
                     step.Target);
    ++renamed;
    try {
      SyncFolderOf(step.Target);
    } catch (const EInOutError& error) {
      // The rename is done: the caller must learn that it is, not only that it failed.
      throw EInOutError(error.Operation() + " (" + step.Target + " is replaced already)",
                        error.Path(), error.SystemText());
    }
  }
}

bool UndoSwitchSteps(const std::vector<TSwitchStep>& steps) {
  bool removed = true;
  for (const TSwitchStep& step : steps)
    if (TFileHandle::Exists(step.Temporary) && !TFileHandle::Delete(step.Temporary)) removed = false;
  return removed;
}

bool RemoveSwitchMarker(const std::string& marker) {
  // Gone already: another opener of the table finished the switch.
  return TFileHandle::Delete(marker) || !TFileHandle::Exists(marker);
}

TFileSwitch::TFileSwitch(std::string marker, const std::vector<std::string>& targets,
                         const std::vector<std::string>& removals)
    : marker_(std::move(marker)) {
  for (const std::string& target : targets) steps_.push_back({TemporaryNameOf(target), target});
  for (const std::string& removal : removals) steps_.push_back({std::string(), removal});
  // The next open of the table has carried every switch of this program through, so
  // a file found here now is someone else's.
  std::vector<std::string> names = {marker_};
  for (const TSwitchStep& step : steps_)
    if (!step.Temporary.empty()) names.push_back(step.Temporary);
  for (const std::string& name : names) {
    if (!TFileHandle::Exists(name)) continue;
    errno = EEXIST;
    RaiseFileError("claim temporary name (a file not made by this program is in the way)", name);
  }
  try {
    WriteMarker(marker_, SwitchMarkerText(steps_, false), false);
    SyncFolderOf(marker_);
  } catch (...) {
    if (TFileHandle::Exists(marker_)) TFileHandle::Delete(marker_);
    throw;
  }
}

TFileSwitch::~TFileSwitch() {
  if (ready_) return;
  // Undone: only files that this switch claimed are removed. A file that cannot be
  // removed stays listed in the marker, which then stays for the next open to retry.
  if (UndoSwitchSteps(steps_)) RemoveSwitchMarker(marker_);
}

void TFileSwitch::Commit() {
  // The temporary files' names must be on the storage before the marker says they
  // are complete: a ready marker whose files were lost would finish half a switch.
  for (const TSwitchStep& step : steps_)
    if (!step.Temporary.empty()) SyncFolderOf(step.Temporary);
  WriteMarker(marker_, ReadyLine, true);
  ready_ = true;
  size_t renamed = 0;
  try {
    FinishSwitchSteps(steps_, renamed);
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
