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

bool FinishInterruptedSwitch(const std::string& basePath) {
  const std::string dataFile = LinkTarget(basePath + ".dbf");
  const std::string marker = SwitchMarkerOf(dataFile);
  if (!TFileHandle::Exists(marker)) return false;
  std::vector<TSwitchStep> steps;
  bool ready = false;
  if (!ParseSwitchMarker(ReadMarker(marker), steps, ready)) return false;
  bool dataReplaced = false;
  if (ready) {
    for (const TSwitchStep& step : steps)
      if (step.Target == dataFile && TFileHandle::Exists(step.Temporary)) dataReplaced = true;
    size_t renamed = 0;
    FinishSwitchSteps(steps, renamed);
  } else if (!UndoSwitchSteps(steps)) {
    return false;
  }
  // Finished or undone, the table is whole: a marker that stays (or comes back after
  // a power loss) only makes a later open find nothing left to do.
  RemoveSwitchMarker(marker);
  return dataReplaced;
}
