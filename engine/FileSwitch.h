// Switching files to complete new copies so that a kill at any moment leaves either
// the old files or the new ones. Each target gets its copy under a temporary name
// beside it (TemporaryNameOf), and a marker file (SwitchMarkerOf the table's data
// file) records the switch:
//
//   prepared  the marker names the temporary files, which are being written: an
//             interrupted switch is undone (the temporary files are removed);
//   ready     every temporary file is complete and flushed: an interrupted switch is
//             finished (each temporary file still there is renamed over its target).
//
// The marker is what makes a temporary file the program's own: a file found under a
// temporary name without a marker was not made here and is never touched. The next
// open of the table carries an interrupted switch through (FinishInterruptedSwitch,
// engine/PackRecovery.h); docs/crash-safety.md describes the protocol.
#pragma once

#include <string>
#include <cstddef>
#include <vector>

// The temporary name of a file: its name with "_tmp" before the extension
// ("/d/t.dbf" -> "/d/t_tmp.dbf", "/d/DATA.DBT" -> "/d/DATA_tmp.DBT").
std::string TemporaryNameOf(const std::string& path);
// The marker of the switches of the table whose data file is dataPath (the file
// itself, links followed): beside it, "/d/t.dbf" -> "/d/t_tmp.switch".
std::string SwitchMarkerOf(const std::string& dataPath);

// One switch: temporary file and target, in the order of the renames. A step without
// a temporary name removes its target (a file the new copies have no place for).
struct TSwitchStep {
  std::string Temporary;
  std::string Target;
};

// The switch of the targets to new copies, and of the removals to nothing once every
// target is in place. The constructor claims the temporary names: it raises
// EInOutError, changing nothing, when a marker or a file under a temporary name is in
// the way, or when the marker cannot be written. The caller then writes and flushes
// every temporary file and calls Commit. Destroyed before Commit has renamed a file,
// the switch is undone: the temporary files and the marker are removed.
class TFileSwitch {
public:
  TFileSwitch(std::string marker, const std::vector<std::string>& targets,
              const std::vector<std::string>& removals = {});
  ~TFileSwitch();
  TFileSwitch(const TFileSwitch&) = delete;
  TFileSwitch& operator=(const TFileSwitch&) = delete;

  const std::string& TemporaryName(size_t i) const { return steps_[i].Temporary; }
  // Marks the switch ready (flushed), renames every temporary file over its target
  // in order, flushes the folders and removes the marker. Raises EInOutError on a
  // failure: up to the first rename the switch is undone; after it, what is left
  // is finished by the next open of the table. A marker that cannot be removed at
  // the end is no failure: the next open removes it.
  void Commit();

private:
  std::string marker_;
  std::vector<TSwitchStep> steps_;
  bool ready_ = false;
};

// The marker's text for the steps; ready adds the line that marks them complete.
std::string SwitchMarkerText(const std::vector<TSwitchStep>& steps, bool ready);
// Reads a marker's text: false when it is not a marker of this program (its first
// line differs; a text cut short inside the first line is one), else the steps that
// could be read and whether it is ready.
bool ParseSwitchMarker(const std::string& text, std::vector<TSwitchStep>& steps, bool& ready);
// Renames the temporary files that are still there over their targets, in order,
// and removes the targets of removal steps that are still there, flushing their
// folders; renamed counts the files renamed or removed so far. Raises EInOutError
// when one cannot be renamed or removed.
void FinishSwitchSteps(const std::vector<TSwitchStep>& steps, size_t& renamed);
// Removes the temporary files that are there; false when one could not be removed.
bool UndoSwitchSteps(const std::vector<TSwitchStep>& steps);
// Removes the marker; false when it is still there.
bool RemoveSwitchMarker(const std::string& marker);
