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
// A switch only ever concerns the table's own set: its data file, its memo file, its
// code page file (".cpg") and their temporary names, all in the folder of the data file, and the marker names
// them relative to that folder. A marker that names anything else was not written
// here and is never acted on. The next open of the table carries an interrupted
// switch through (FinishInterruptedSwitch, engine/PackRecovery.h);
// docs/crash-safety.md describes the protocol.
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

// One switch: temporary file and target, file names in the table's folder, in the
// order of the renames. A step without a temporary name removes its target, the
// table's memo file, once the renames before it are done.
struct TSwitchStep {
  std::string Temporary;
  std::string Target;
};

// The switch of the targets (the data file, and the memo file beside it) to new
// copies. The constructor claims the temporary names: a regular file left under one
// of them without a marker (a switch cut short by a power loss) is removed, unless
// another program holds it open. It raises EInOutError, changing nothing, when a
// target is not a file of the marker's table in the marker's folder, when a marker
// or anything else (a link, a folder) is in the way under a temporary name (the
// error names it), or when the marker cannot be written. The caller then writes and
// flushes every temporary file (created with CreateExclusive) and calls Commit.
// Destroyed before Commit has renamed a file, the switch is undone: the temporary
// files and the marker are removed. A removal (the memo file of a table replaced by
// one without memo fields) is taken after every rename; it must be the table's memo
// file in the marker's folder, as a target must.
class TFileSwitch {
public:
  TFileSwitch(std::string marker, const std::vector<std::string>& targets,
              const std::vector<std::string>& removals = {});
  ~TFileSwitch();
  TFileSwitch(const TFileSwitch&) = delete;
  TFileSwitch& operator=(const TFileSwitch&) = delete;

  // The path of the i-th temporary file (the marker's folder and its name).
  const std::string& TemporaryName(size_t i) const { return temporaryPaths_[i]; }
  // Marks the switch ready (flushed), renames every temporary file over its target
  // in order, flushes the folder and removes the marker. Raises EInOutError on a
  // failure: up to the first rename the switch is undone; after it, what is left
  // is finished by the next open of the table. A marker that cannot be removed at
  // the end is no failure: the next open removes it.
  void Commit();

private:
  std::string marker_;
  std::string folder_;
  std::vector<TSwitchStep> steps_;
  std::vector<std::string> temporaryPaths_;
  bool ready_ = false;
};

// The marker's text for the steps; ready adds the line that marks them complete.
std::string SwitchMarkerText(const std::vector<TSwitchStep>& steps, bool ready);
// Reads a marker's text: false when it is not a marker of this program (its first
// line differs), else the steps that could be read and whether it is ready. A text
// cut short inside the first line, and one of zero bytes only (a power loss kept
// the marker's size but not its bytes), is a marker of no steps yet.
bool ParseSwitchMarker(const std::string& text, std::vector<TSwitchStep>& steps, bool& ready);
// True when the steps concern only the table whose data file is dataName in folder:
// each target is the data file itself, the table's memo file or its ".cpg" (the name
// under which the engine finds it, in its letter case), each temporary file is its target's
// temporary name (none for a removal, which only the memo file may be), no target
// comes twice, and nothing under these names is anything
// but a regular file. Names given with a folder (markers of earlier versions) count
// when the folder is the table's folder; they are made file names. Otherwise why
// says what the steps name that is not the table's own.
bool SwitchStepsAreTableOwn(std::vector<TSwitchStep>& steps, const std::string& folder,
                            const std::string& dataName, std::string& why);
// Renames the temporary files in folder that are still there over their targets, in
// order, and removes the targets of removal steps that are still there, flushing the
// folder; renamed counts the files renamed or removed so far. Raises EInOutError
// when one cannot be renamed or removed.
void FinishSwitchSteps(const std::string& folder, const std::vector<TSwitchStep>& steps,
                       size_t& renamed);
// Removes the temporary files that are there; false when one could not be removed.
bool UndoSwitchSteps(const std::string& folder, const std::vector<TSwitchStep>& steps);
// Removes the marker; false when it is still there.
bool RemoveSwitchMarker(const std::string& marker);
