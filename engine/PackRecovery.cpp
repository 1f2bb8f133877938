// Finishing or undoing a switch of table files that was interrupted.
#include "engine/PackRecovery.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/FileSwitch.h"
#include "foundation/unitUtils.h"

namespace {

// Markers of this program hold a few names; a larger file is someone else's.
const int64_t MarkerSizeLimit = int64_t(1) << 20;

// The marker's text, empty when the file is too large to be a marker. Raises when
// it cannot be read: whether the table is whole is then unknown.
std::string ReadMarker(const std::string& marker) {
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  errno = 0;
  if (!file->Open(marker, OpenRead)) RaiseFileError("open switch marker", marker);
  const int64_t size = file->Size();
  if (size > MarkerSizeLimit) return std::string();
  std::string text(size_t(std::max<int64_t>(size, 0)), '\0');
  errno = 0;
  if (size < 0 || file->Read(text.data(), int32_t(size)) != int32_t(size))
    RaiseFileError("read switch marker", marker);
  return text;
}

}  // namespace

bool FinishInterruptedSwitch(const std::string& basePath, std::string* leftAlone) {
  const std::string dataFile = LinkTarget(basePath + ".dbf");
  const std::string folder = FolderOf(dataFile);
  const std::string marker = SwitchMarkerOf(dataFile);
  const TEntryKind kind = TFileHandle::EntryKind(marker);
  if (kind == TEntryKind::None) return false;
  const auto leave = [&](const std::string& why) {
    if (leftAlone) *leftAlone = "switch marker " + marker + " left alone: " + why;
    return false;
  };
  if (kind != TEntryKind::File) return leave("it is not a regular file");
  std::vector<TSwitchStep> steps;
  bool ready = false;
  if (!ParseSwitchMarker(ReadMarker(marker), steps, ready))
    return leave("it is not a switch marker of this program");
  // The marker comes with the table's folder, from wherever the table came: only
  // the table's own files are ever renamed or removed.
  std::string why;
  if (!SwitchStepsAreTableOwn(steps, folder, FileNameOf(dataFile), why)) return leave(why);
  bool dataReplaced = false;
  if (ready) {
    for (const TSwitchStep& step : steps)
      if (step.Target == FileNameOf(dataFile) &&
          TFileHandle::EntryKind(PathIn(folder, step.Temporary)) == TEntryKind::File)
        dataReplaced = true;
    size_t renamed = 0;
    FinishSwitchSteps(folder, steps, renamed);
  } else if (!UndoSwitchSteps(folder, steps)) {
    return false;
  }
  // Finished or undone, the table is whole: a marker that stays (or comes back after
  // a power loss) only makes a later open find nothing left to do.
  RemoveSwitchMarker(marker);
  return dataReplaced;
}
