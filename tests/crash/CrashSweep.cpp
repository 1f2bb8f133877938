#include "tests/crash/CrashSweep.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/crash/CrashTable.h"
#include "tests/crash/SystemCalls.h"
#include "tests/support/TempDir.h"

namespace {

// A kill can follow only calls that change files; a fault can hit every call.
const unsigned KillKinds = CallWrite | CallCreate | CallRename | CallDelete | CallTruncate;
const unsigned NoSpaceKinds = CallWrite | CallCreate | CallRename | CallTruncate | CallSync;
const unsigned IoErrorKinds = KillKinds | CallOpen | CallSync | CallRead;

const int DoneCode = 10, RefusedCode = 11;
const size_t FailuresKept = 40;

enum class TOutcome { Done, Refused, Killed, Crashed };

struct TChildRun {
  TOutcome Outcome = TOutcome::Crashed;
  std::string Detail;  // how a crashed child ended, or the error a refused run raised
};

// The error text a child sends its parent before it ends.
const size_t ErrorTextBytes = 400;

std::string ReadAllFrom(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, size_t(n));
  }
  return text;
}

// Runs the operation on the folder in a child with the calls mode; waits for it.
// A child that does not end within a minute is stopped by its alarm (a hang).
// With asNobody a child of root runs with the rights of the user nobody, for whom
// read-only files are read-only. With workingFolder the child runs there, and folder
// may name the table's folder relative to it.
TChildRun RunChild(const TCrashOperation& operation, const std::string& folder, TCrashFormat format,
                   TCallMode mode, unsigned kinds, unsigned nth, int errorNumber, int describeFd = -1,
                   bool asNobody = false, const std::string& workingFolder = std::string()) {
  std::fflush(stdout);
  std::fflush(stderr);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(errorPipe[0]);
    alarm(60);
    if (asNobody && getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(1);
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(1);
    std::string watched = std::filesystem::absolute(folder).lexically_normal().string();
    if (watched.size() > 1 && watched.back() == '/') watched.pop_back();
    CallsWatch(watched.c_str());
    CallsDescribeTo(describeFd);
    CallsStart(mode, kinds, nth, errorNumber);
    int code = RefusedCode;
    std::string error = "refused";
    try {
      code = operation.Run(folder, format) ? DoneCode : RefusedCode;
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "an error of another kind";
    }
    CallsStop();
    if (code == RefusedCode) ssize_t(::write(errorPipe[1], error.data(), std::min(error.size(), ErrorTextBytes)));
    _exit(code);
  }
  ::close(errorPipe[1]);
  const std::string errorText = ReadAllFrom(errorPipe[0]);
  ::close(errorPipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  TChildRun run;
  run.Detail = errorText;
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == DoneCode) run.Outcome = TOutcome::Done;
    else if (code == RefusedCode) run.Outcome = TOutcome::Refused;
    else if (code == KilledExitCode) run.Outcome = TOutcome::Killed;
    else run.Detail = "exit code " + std::to_string(code);
  } else if (WIFSIGNALED(status)) {
    run.Detail = WTERMSIG(status) == SIGALRM ? std::string("hung") : "signal " + std::to_string(WTERMSIG(status));
  }
  return run;
}

// The calls of an uninterrupted run, one description each.
std::vector<std::string> CountCalls(const TCrashOperation& operation, const std::string& folder, TCrashFormat format,
                                    unsigned kinds, const std::string& listPath, TChildRun& run,
                                    const std::string& workingFolder = std::string()) {
  const int fd = ::open(listPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + listPath);
  run = RunChild(operation, folder, format, CallsCount, kinds, 0, 0, fd, false, workingFolder);
  ::close(fd);
  std::vector<std::string> calls;
  std::ifstream list(listPath);
  for (std::string line; std::getline(list, line);) calls.push_back(line);
  return calls;
}

std::vector<unsigned> ChosenCalls(unsigned count, const TSweepLimits& limits) {
  std::vector<unsigned> chosen;
  const unsigned limit = limits.CallsPerPass;
  if (limit == 0 || count <= limit || limit < 2) {
    for (unsigned n = 1; n <= count; ++n) chosen.push_back(n);
    return chosen;
  }
  for (unsigned k = 0; k < limit; ++k) {
    const unsigned n = 1 + static_cast<unsigned>(uint64_t(k) * (count - 1) / (limit - 1));
    if (chosen.empty() || chosen.back() != n) chosen.push_back(n);
  }
  return chosen;
}

// Where the recovery sweep moves the table's folder: another depth, another name.
const char MovedFolder[] = "moved/renamed";

// The folder as a place names it: the absolute path when the place gives none.
std::string PlaceFolder(const char* given, const std::string& absolute) {
  return *given == '\0' ? absolute : std::string(given);
}

// The working folder of the test for as long as the object lives.
class TWorkingFolder {
public:
  explicit TWorkingFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~TWorkingFolder() { std::filesystem::current_path(saved_); }
  TWorkingFolder(const TWorkingFolder&) = delete;
  TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
  std::filesystem::path saved_;
};

// Everything under folder but the table's folder: each entry's path with its kind,
// and a file's bytes or a link's target.
std::map<std::string, std::string> OutsideOf(const std::string& folder, const std::string& tableFolder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> image;
  for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string name = fs::relative(entry->path(), folder).string();
    const fs::file_status status = entry->symlink_status();
    if (entry->path() == fs::path(tableFolder)) {
      entry.disable_recursion_pending();
      image[name] = "the table's folder";
    } else if (fs::is_symlink(status)) {
      image[name] = "link to " + fs::read_symlink(entry->path()).string();
    } else if (fs::is_regular_file(status)) {
      image[name] = "file " + ReadFileBytes(entry->path().string());
    } else {
      image[name] = "entry of kind " + std::to_string(int(status.type()));
    }
  }
  return image;
}

// The first entry that differs between two images of OutsideOf, and how; empty when
// none does.
std::string FirstChange(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  for (const auto& [name, what] : before) {
    const auto now = after.find(name);
    if (now == after.end()) return name + " is gone";
    if (now->second != what) return name + " changed";
  }
  for (const auto& entry : after)
    if (!before.contains(entry.first)) return entry.first + " was made";
  return std::string();
}

// The chosen calls, and in a bounded sweep also every call that steps through the
// switch (a file made, renamed, removed or cut, a write of the marker or of a record
// journal): the states a recovery has to tell apart lie between them. calls are the
// calls' descriptions.
std::vector<unsigned> ChosenAndSwitchCalls(const std::vector<std::string>& calls, const TSweepLimits& limits) {
  std::vector<unsigned> chosen = ChosenCalls(unsigned(calls.size()), limits);
  for (unsigned n = 1; n <= calls.size(); ++n) {
    const std::string& call = calls[n - 1];
    const bool dataWrite = (call.starts_with("write ") || call.starts_with("pwrite ")) &&
                           call.find(".switch ") == std::string::npos && call.find(".journal ") == std::string::npos;
    if (!dataWrite) chosen.push_back(n);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

struct TSweep {
  const TCrashOperation& operation;
  TCrashFormat format;
  std::string runFolder;
  TFolderImage start;
  TTableState old, now;
  TSweepCounts counts;

  std::string Target() const { return runFolder + "/" + operation.Target; }

  void Fail(std::string line) {
    if (counts.Failures.size() < FailuresKept) counts.Failures.push_back(std::move(line));
  }

  // Checks the table after one broken run; what = "kill at call 3/40 (pwrite ...)".
  // With mustStayOld, the run may not change the table at all (its files could not
  // be written).
  void Check(const std::string& what, const TChildRun& run, bool fault, bool mustStayOld = false) {
    CheckCopies(what);
    Judge(what, run, OperationState(operation, runFolder), fault, mustStayOld);
  }

  // Judges what the next open saw, seen, after a broken run.
  void Judge(const std::string& what, const TChildRun& run, const TTableState& seen, bool fault,
             bool mustStayOld = false) {
    if (run.Outcome == TOutcome::Crashed) {
      ++counts.Crashed;
      Fail(what + ": the child crashed (" + run.Detail + ")");
    }
    if (seen == old) {
      ++counts.OldStates;
      if (fault && run.Outcome == TOutcome::Done) {
        ++counts.Silent;
        Fail(what + ": said done, but the table holds its old state");
      }
      CheckRerun(what);
    } else if (seen == now) {
      ++counts.NewStates;
      if (mustStayOld) {
        ++counts.Mixed;
        Fail(what + ": changed a table whose files it could not write" +
             (run.Outcome == TOutcome::Done ? std::string(" (said done)") : " (reported: " + run.Detail + ")"));
      } else if (fault && run.Outcome == TOutcome::Done) {
        ++counts.Absorbed;
      }
    } else {
      // A table that no longer opens has lost its data; a leftover of a table that
      // did not exist before is damage, not loss.
      const bool lost = !seen.Status.empty() && old.Status.empty();
      ++(lost ? counts.Lost : counts.Mixed);
      Fail(what + (lost ? ": lost: " : ": mixed: ") + DescribeState(seen, old, now) +
           (run.Outcome == TOutcome::Done      ? std::string(" (said done)")
            : run.Outcome == TOutcome::Refused ? " (reported: " + run.Detail + ")"
                                               : std::string()));
    }
  }

  // A copy the repair keeps (t.orig.dbf, t.orig.2.dbt, ...) is whole under its final
  // name: the table's file as the run found it, never cut short.
  void CheckCopies(const std::string& what) {
    for (const auto& entry : std::filesystem::directory_iterator(runFolder)) {
      const std::string name = entry.path().filename().string();
      const std::string extension = entry.path().extension().string();
      if (name.rfind("t.orig.", 0) != 0 || (extension != ".dbf" && extension != ".dbt")) continue;
      const auto original = start.find("t" + extension);
      if (original == start.end() || ReadFileBytes(entry.path().string()) != original->second.Bytes) {
        ++counts.Mixed;
        Fail(what + ": the copy " + name + " is not the whole file it copies");
      }
    }
  }

  // What an interrupted run left behind must not stop the next run from finishing.
  void CheckRerun(const std::string& what) {
    const TChildRun rerun = RunChild(operation, runFolder, format, CallsOff, 0, 0, 0);
    const TTableState seen = OperationState(operation, runFolder);
    if (rerun.Outcome != TOutcome::Done || !(seen == now)) {
      ++counts.Mixed;
      Fail(what + ": the next run " + (rerun.Outcome == TOutcome::Done ? "said done" : "failed (" + rerun.Detail + ")") +
           " and left: " + DescribeState(seen, old, now));
    }
  }

  void KillPass(const std::vector<std::string>& calls, const TSweepLimits& limits) {
    for (unsigned n : ChosenCalls(unsigned(calls.size()), limits)) {
      WriteFolder(runFolder, start);
      const TChildRun run = RunChild(operation, runFolder, format, CallsKill, KillKinds, n, 0);
      ++counts.Kills;
      const std::string what = "kill at call " + std::to_string(n) + "/" + std::to_string(calls.size()) + " (" +
                               calls[n - 1] + ")";
      if (run.Outcome != TOutcome::Killed && run.Outcome != TOutcome::Crashed)
        Fail(what + ": the run ended before the call (the calls differ from run to run)");
      Check(what, run, false);
    }
  }

  // Kills the run, given its table as the place says, at each chosen call; then the
  // table's folder may move, and the next open names the table from another working
  // folder. What it sees must be the old or the new table, and nothing outside the
  // table's folder may change (outside and outsideImage, taken before the pass).
  void RecoveryPass(const std::vector<std::string>& calls, const TRecoveryPlace& place, const std::string& sweepFolder,
                    const TSweepLimits& limits) {
    const std::string moved = sweepFolder + "/" + MovedFolder;
    const std::map<std::string, std::string> outsideImage = OutsideOf(sweepFolder, runFolder);
    for (unsigned n : ChosenAndSwitchCalls(calls, limits)) {
      WriteFolder(runFolder, start);
      const TChildRun run = RunChild(operation, PlaceFolder(place.KillFolder, runFolder), format, CallsKill,
                                     KillKinds, n, 0, -1, false, sweepFolder + "/" + place.KillFrom);
      ++counts.Kills;
      const std::string what = std::string(place.Name) + ": kill at call " + std::to_string(n) + "/" +
                               std::to_string(calls.size()) + " (" + calls[n - 1] + ")";
      if (run.Outcome != TOutcome::Killed && run.Outcome != TOutcome::Crashed)
        Fail(what + ": the run ended before the call (the calls differ from run to run)");
      if (place.Moved) std::filesystem::rename(runFolder, moved);
      TTableState seen;
      {
        const TWorkingFolder there(sweepFolder + "/" + place.OpenFrom);
        seen = OperationState(operation, PlaceFolder(place.OpenFolder, place.Moved ? moved : runFolder));
      }
      if (place.Moved) std::filesystem::rename(moved, runFolder);
      if (const std::string changed = FirstChange(outsideImage, OutsideOf(sweepFolder, runFolder)); !changed.empty()) {
        ++counts.Mixed;
        Fail(what + ": outside the table's folder, " + changed);
      }
      CheckCopies(what);
      Judge(what, run, seen, false);
    }
  }

  void SetMode(const std::string& extension, mode_t mode) { chmod((runFolder + "/t" + extension).c_str(), mode); }

  void RestoreModes() {
    for (const auto& [name, file] : start) chmod((runFolder + "/" + name).c_str(), file.Mode);
  }

  // Another program holds the memo file locked (flock and a record lock); then the
  // data and memo files are symbolic links; then the memo file is read-only for the
  // user; then all files are. A run of root's test runs as nobody in a folder
  // everyone may write, so that a read-only file is one.
  void ForeignPass() {
    if (std::string(operation.Target) != "t") return;
    WriteFolder(runFolder, start);
    const std::string memo = MemoExtensionOf(format);
    const int fd = ::open((runFolder + "/t" + memo).c_str(), O_RDWR | O_CLOEXEC);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || fcntl(fd, F_OFD_SETLK, &range) != 0)
      throw std::runtime_error("cannot lock the memo file");
    const TChildRun locked = RunChild(operation, runFolder, format, CallsOff, 0, 0, 0);
    ::close(fd);
    ++counts.Faults;
    Check("memo file locked by another program", locked, true);

    // The data and memo files are symbolic links into another folder: the links must
    // stay links, and the files they lead to take the change.
    WriteFolder(runFolder, start);
    const std::string linked = runFolder + "/linked";
    std::filesystem::create_directory(linked);
    for (const std::string& extension : {std::string(".dbf"), memo}) {
      std::filesystem::rename(runFolder + "/t" + extension, linked + "/t" + extension);
      std::filesystem::create_symlink(std::string("linked/t") + extension, runFolder + "/t" + extension);
    }
    const TChildRun throughLinks = RunChild(operation, runFolder, format, CallsOff, 0, 0, 0);
    ++counts.Faults;
    for (const std::string& extension : {std::string(".dbf"), memo})
      if (!std::filesystem::is_symlink(runFolder + "/t" + extension)) {
        ++counts.Mixed;
        Fail(std::string("symbolic link t") + extension + " to linked/t" + extension + ": replaced by a regular file");
      }
    if (operation.RefusedThroughLinks) {
      // Refused before anything is written, the table as it was.
      if (throughLinks.Outcome == TOutcome::Done || OperationState(operation, runFolder) != old) {
        ++counts.Mixed;
        Fail("data and memo files behind symbolic links: not refused, or the table changed");
      }
    } else {
      Check("data and memo files behind symbolic links", throughLinks, true);
    }

    for (const bool allReadOnly : {false, true}) {
      WriteFolder(runFolder, start);
      chmod(runFolder.c_str(), 0777);
      SetMode(".dbf", allReadOnly ? 0444 : 0666);
      SetMode(".log", allReadOnly ? 0444 : 0666);
      SetMode(memo, 0444);
      // An export must not replace a read-only output either.
      if (operation.Output && allReadOnly) chmod((runFolder + "/" + operation.Output).c_str(), 0444);
      const TChildRun run = RunChild(operation, runFolder, format, CallsOff, 0, 0, 0, -1, true);
      RestoreModes();
      ++counts.Faults;
      Check(allReadOnly ? "all files read-only" : "memo file read-only", run, true, allReadOnly);
    }
  }

  void FaultPass(const std::vector<std::string>& calls, unsigned kinds, int errorNumber, const TSweepLimits& limits) {
    for (unsigned n : ChosenCalls(unsigned(calls.size()), limits)) {
      WriteFolder(runFolder, start);
      const TChildRun run = RunChild(operation, runFolder, format, CallsFail, kinds, n, errorNumber);
      ++counts.Faults;
      Check(std::string(strerrorname_np(errorNumber)) + " at call " + std::to_string(n) + "/" +
                std::to_string(calls.size()) + " (" + calls[n - 1] + ")",
            run, true);
    }
  }
};

uint64_t FreeBytes(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) throw std::runtime_error("statvfs failed on " + folder);
  return uint64_t(info.f_bavail) * info.f_frsize;
}

// Fills the file system of folder with one file until only free bytes stay free.
void FillDisk(const std::string& fillerPath, uint64_t free) {
  const uint64_t available = FreeBytes(std::filesystem::path(fillerPath).parent_path().string());
  const int fd = ::open(fillerPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot make " + fillerPath);
  const bool filled = available <= free || posix_fallocate(fd, 0, off_t(available - free)) == 0;
  ::close(fd);
  if (!filled) throw std::runtime_error("cannot fill the disk with " + fillerPath);
}

uint64_t ImageBytes(const TFolderImage& image) {
  uint64_t bytes = 0;
  for (const auto& entry : image) bytes += entry.second.Bytes.size();
  return bytes;
}

// The starting table and the state before and after an uninterrupted run; false
// (with a failure) when the operation does not run.
bool PrepareSweep(TSweep& sweep, const std::string& startFolder) {
  sweep.old = OperationState(sweep.operation, startFolder);
  WriteFolder(sweep.runFolder, sweep.start);
  if (RunChild(sweep.operation, sweep.runFolder, sweep.format, CallsOff, 0, 0, 0).Outcome != TOutcome::Done) {
    sweep.Fail("the uninterrupted run did not complete");
    return false;
  }
  sweep.now = OperationState(sweep.operation, sweep.runFolder);
  if (sweep.now == sweep.old) sweep.Fail("the uninterrupted run changed nothing");
  return true;
}

// Sweeps run in memory where the system has a tmpfs at /dev/shm: the engine flushes
// with fsync, which on a disk would make every run wait for it.
void PreferMemoryTempFolder() {
  if (std::getenv("TMPDIR") == nullptr && access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
}

// The folder "start" in dir with the crash table "t" that every run begins from, and
// the earlier output of an export.
std::string MakeStartFolder(const TTempDir& dir, const TCrashOperation& operation, TCrashFormat format) {
  const std::string startFolder = dir.Path("start");
  std::filesystem::create_directory(startFolder);
  MakeOperationFolder(operation, startFolder, format);
  return startFolder;
}

}  // namespace

TSweepLimits SweepLimitsFromEnvironment() {
  const char* full = std::getenv("DBF_CRASH_FULL");
  TSweepLimits limits;
  limits.CallsPerPass = full != nullptr && std::strcmp(full, "1") == 0 ? 0 : 24;
  return limits;
}

TSweepCounts SweepOperation(const TCrashOperation& operation, TCrashFormat format, const TSweepLimits& limits) {
  PreferMemoryTempFolder();
  TTempDir dir;
  const std::string startFolder = MakeStartFolder(dir, operation, format);
  TSweep sweep{operation, format, dir.Path("run"), ReadFolder(startFolder), {}, {}, {}};
  sweep.old = OperationState(operation, startFolder);

  struct TPass {
    unsigned kinds;
    int errorNumber;
  };
  std::vector<std::vector<std::string>> lists;
  for (const TPass pass : {TPass{KillKinds, 0}, TPass{NoSpaceKinds, ENOSPC}, TPass{IoErrorKinds, EIO}}) {
    WriteFolder(sweep.runFolder, sweep.start);
    TChildRun run;
    lists.push_back(CountCalls(operation, sweep.runFolder, format, pass.kinds, dir.Path("calls.txt"), run));
    if (run.Outcome != TOutcome::Done) {
      sweep.Fail("the uninterrupted run did not complete");
      return sweep.counts;
    }
  }
  sweep.now = OperationState(operation, sweep.runFolder);
  if (sweep.now == sweep.old) sweep.Fail("the uninterrupted run changed nothing");
  if (sweep.old.Status.empty() && !operation.ChangesLayout && sweep.now.Layout != sweep.old.Layout)
    sweep.Fail("the uninterrupted run changed the table's layout: " + sweep.old.Layout + " became " +
               sweep.now.Layout);
  if (lists[0].empty()) sweep.Fail("no file-changing call was seen");
  // DBF_CRASH_LIST=1 prints the calls of an uninterrupted run, for reading the
  // failure lines' call numbers.
  if (const char* list = std::getenv("DBF_CRASH_LIST"); list != nullptr && std::strcmp(list, "1") == 0)
    for (size_t n = 0; n < lists[2].size(); ++n) std::printf("  fault call %zu: %s\n", n + 1, lists[2][n].c_str());
  sweep.counts.KillCalls = unsigned(lists[0].size());
  sweep.counts.FaultCalls = unsigned(lists[2].size());

  sweep.KillPass(lists[0], limits);
  sweep.FaultPass(lists[1], NoSpaceKinds, ENOSPC, limits);
  sweep.FaultPass(lists[2], IoErrorKinds, EIO, limits);
  // nobody must reach the run folder's files.
  chmod(dir.Dir().c_str(), 0755);
  sweep.ForeignPass();
  return sweep.counts;
}

const std::vector<TRecoveryPlace>& RecoveryPlaces() {
  static const std::vector<TRecoveryPlace> places = {
      {"absolute path from another folder", "run", ".", false, "elsewhere", ""},
      {"relative path from another folder", "run", ".", false, "elsewhere", "../run"},
      {"own folder after a run from another", "elsewhere", "../run", false, "run", "."},
      {"moved folder, opened in it", "run", ".", true, MovedFolder, "."},
      {"moved folder, relative path from another folder", "elsewhere", "../run", true, "elsewhere",
       "../moved/renamed"},
      {"moved folder, absolute path from another folder", "elsewhere", "", true, "elsewhere", ""},
  };
  return places;
}

TSweepCounts SweepRecoveryPlace(const TCrashOperation& operation, TCrashFormat format, const TRecoveryPlace& place,
                                const TSweepLimits& limits) {
  PreferMemoryTempFolder();
  TTempDir dir;
  const std::string sweepFolder = dir.Dir().string();
  const std::string startFolder = MakeStartFolder(dir, operation, format);
  TSweep sweep{operation, format, dir.Path("run"), ReadFolder(startFolder), {}, {}, {}};
  std::filesystem::create_directory(std::filesystem::path(dir.Path(MovedFolder)).parent_path());
  // Files under the names of the table's own set, where a name resolved from the
  // wrong folder would find them: beside the table's folder and in the other
  // working folder.
  for (const std::string& folder : {sweepFolder, dir.Path("elsewhere")}) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> names = {"sentinel", "t.dbf", "t.dbt", "t_tmp.dbf", "t_tmp.dbt", "new.dbf", "new_tmp.dbf"};
    if (operation.Output) names.push_back(operation.Output);
    for (const std::string& name : names) WriteFileBytes(folder + "/" + name, "not the table's: " + name);
  }
  if (!PrepareSweep(sweep, startFolder)) return sweep.counts;
  WriteFolder(sweep.runFolder, sweep.start);
  TChildRun run;
  const std::vector<std::string> calls =
      CountCalls(operation, PlaceFolder(place.KillFolder, sweep.runFolder), format, KillKinds,
                 dir.Path("calls.txt"), run, dir.Path(place.KillFrom));
  if (run.Outcome != TOutcome::Done || !(OperationState(operation, sweep.runFolder) == sweep.now)) {
    sweep.Fail("the uninterrupted run from " + std::string(place.KillFrom) + " did not complete");
    return sweep.counts;
  }
  if (calls.empty()) sweep.Fail("no file-changing call was seen");
  sweep.counts.KillCalls = unsigned(calls.size());
  sweep.RecoveryPass(calls, place, sweepFolder, limits);
  return sweep.counts;
}

TSweepCounts SweepFullDisk(const TCrashOperation& operation, TCrashFormat format, const std::string& folder,
                           unsigned levels) {
  PreferMemoryTempFolder();
  TTempDir dir;
  const std::string startFolder = MakeStartFolder(dir, operation, format);
  TSweep sweep{operation, format, folder + "/run", ReadFolder(startFolder), {}, {}, {}};
  const std::string filler = folder + "/filler";
  std::filesystem::remove(filler);
  if (!PrepareSweep(sweep, startFolder)) return sweep.counts;
  const uint64_t page = 4096, most = ImageBytes(sweep.start) + 16 * page;
  for (unsigned level = 0; level < levels; ++level) {
    // Every page at the low end, where most operations stop, then wider steps.
    const uint64_t free = level < levels / 2 ? level * page : most * (level - levels / 2 + 1) / (levels - levels / 2);
    std::filesystem::remove(filler);
    WriteFolder(sweep.runFolder, sweep.start);
    FillDisk(filler, free);
    const TChildRun run = RunChild(operation, sweep.runFolder, format, CallsOff, 0, 0, 0);
    ++sweep.counts.Faults;
    // The filler goes first: reading the table back must not fail for lack of space.
    std::filesystem::remove(filler);
    sweep.Check("disk full with " + std::to_string(free) + " bytes free", run, true);
  }
  return sweep.counts;
}

std::string CountsLine(const TSweepCounts& c) {
  char states[200];
  std::snprintf(states, sizeof states, "old %u, new %u, lost %u, mixed %u, silent %u, crashed %u, absorbed %u",
                c.OldStates, c.NewStates, c.Lost, c.Mixed, c.Silent, c.Crashed, c.Absorbed);
  // A full-disk sweep counts no calls: its runs are the levels of free space.
  if (c.KillCalls == 0 && c.Kills == 0) return "levels " + std::to_string(c.Faults) + ": " + states;
  return "calls " + std::to_string(c.KillCalls) + " (kill) / " + std::to_string(c.FaultCalls) + " (fault), kills " +
         std::to_string(c.Kills) + ", faults " + std::to_string(c.Faults) + ": " + states;
}
