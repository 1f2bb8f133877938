// The power-loss replay: recording the calls, rebuilding the states a power loss may
// leave, and checking each.
#include "tests/crash/PowerLoss.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "tests/crash/CrashTable.h"
#include "tests/crash/SystemCalls.h"
#include "tests/support/TempDir.h"

namespace {

// One recorded call with its own copies of the names and bytes, so it can be replayed long after
// the callback that delivered it has returned.
struct TCall {
  TRecordedKind Kind;
  std::string Name;
  std::string Other;
  uint64_t Inode = 0;
  int64_t Offset = 0;
  std::string Bytes;
};

// Where RecordCall appends. It is dereferenced unchecked, so it must be set before the callback is
// installed and cleared only after the callback is removed.
std::vector<TCall>* recording = nullptr;

// Null names become empty strings, and a call without data keeps empty Bytes. Describe and Apply
// rely on this and need no null checks.
void RecordCall(const TRecordedCall* call) {
  TCall recorded{call->Kind, call->Name ? call->Name : "", call->Other ? call->Other : "", call->Inode,
                 call->Offset, std::string()};
  if (call->Bytes != nullptr) recorded.Bytes.assign(static_cast<const char*>(call->Bytes), size_t(call->Count));
  recording->push_back(std::move(recorded));
}

// These calls become durable by an fsync of the folder, not of the file. A create carries no
// bytes: the new file starts empty in ContentAt.
bool ChangesNames(TRecordedKind kind) {
  return kind == RecordedCreate || kind == RecordedRename || kind == RecordedUnlink || kind == RecordedLink;
}

// These calls become durable by an fsync of the file itself, matched by inode, whatever name it
// has by then.
bool ChangesContent(TRecordedKind kind) { return kind == RecordedWrite || kind == RecordedTruncate; }

void Apply(std::string& content, const TCall& call) {
  if (call.Kind == RecordedTruncate) {
    // Truncation can also lengthen a file; the added part reads as zeros.
    content.resize(size_t(call.Offset), '\0');
    return;
  }
  // A write beyond the end leaves a gap of zeros, which also happens when an earlier append was
  // dropped. With 10 bytes of content, 4 bytes written at offset 12 make 16, and bytes 10 and 11
  // are zero.
  const size_t end = size_t(call.Offset) + call.Bytes.size();
  if (content.size() < end) content.resize(end, '\0');
  content.replace(size_t(call.Offset), call.Bytes.size(), call.Bytes);
}

// Which of a file's unflushed changes a state keeps: all subsets of a few, and for
// more the telling ones (none, all, all but the first or last, the first or last
// alone, the first half).
std::vector<std::vector<bool>> KeptChoices(size_t count) {
  std::vector<std::vector<bool>> choices;
  if (count <= 4) {
    // Bit i of the mask keeps change i, so 3 changes give 8 choices. Mask 0, nothing kept, comes
    // first, as in the longer case below; the final check in ReplayPowerLoss depends on that
    // order.
    for (unsigned mask = 0; mask < (1u << count); ++mask) {
      std::vector<bool> kept(count);
      for (size_t i = 0; i < count; ++i) kept[i] = (mask >> i) & 1u;
      choices.push_back(kept);
    }
    return choices;
  }
  const auto make = [count](const std::function<bool(size_t)>& keep) {
    std::vector<bool> kept(count);
    for (size_t i = 0; i < count; ++i) kept[i] = keep(i);
    return kept;
  };
  choices.push_back(make([](size_t) { return false; }));
  choices.push_back(make([](size_t) { return true; }));
  choices.push_back(make([](size_t i) { return i != 0; }));
  choices.push_back(make([count](size_t i) { return i + 1 != count; }));
  choices.push_back(make([](size_t i) { return i == 0; }));
  choices.push_back(make([count](size_t i) { return i + 1 == count; }));
  // With 5 changes this keeps the first two, as 5 / 2 is 2.
  choices.push_back(make([count](size_t i) { return i < count / 2; }));
  return choices;
}

// Rebuilds folder images from the starting files and the recorded calls. Bytes and modes belong to
// inode numbers and names only point at them, so a rename or link never touches content. Name
// changes are lost from the end backwards, while unflushed content changes may be lost in many
// combinations.
class TReplay {
public:
  TReplay(const TFolderImage& before, const std::map<std::string, uint64_t>& inodes,
          const std::map<uint64_t, mode_t>& modes, std::vector<TCall> calls)
      : modes_(modes), calls_(std::move(calls)) {
    for (const auto& [name, file] : before) {
      // Throws when the image holds a name that inodes lacks, so both must be taken from the
      // folder in the same state.
      names_[name] = inodes.at(name);
      content_[inodes.at(name)] = file.Bytes;
    }
  }

  size_t Calls() const { return calls_.size(); }

  // Every state a power loss after the first point calls may leave.
  void StatesAt(size_t point, const std::function<void(const TFolderImage&, const std::string&)>& visit) const {
    // If the last folder fsync before the point is call 3, this becomes 4, and only name changes
    // from call 4 on may still be lost.
    size_t folderSynced = 0;  // calls before it: their name changes are durable
    for (size_t i = 0; i < point; ++i)
      if (calls_[i].Kind == RecordedSyncFolder) folderSynced = i + 1;
    std::vector<size_t> pendingNames;
    for (size_t i = folderSynced; i < point; ++i)
      if (ChangesNames(calls_[i].Kind)) pendingNames.push_back(i);

    // Per file: the changes before its last fsync, and those after it.
    std::map<uint64_t, size_t> synced;
    for (size_t i = 0; i < point; ++i)
      if (calls_[i].Kind == RecordedSync) synced[calls_[i].Inode] = i + 1;
    // Looking up synced with [] enters 0 for a file that was never flushed, so all its changes
    // count as pending. A file gets an entry here only with at least one pending change, hence at
    // least two choices below.
    std::map<uint64_t, std::vector<size_t>> pending;
    for (size_t i = 0; i < point; ++i)
      if (ChangesContent(calls_[i].Kind) && i >= synced[calls_[i].Inode]) pending[calls_[i].Inode].push_back(i);

    std::vector<uint64_t> varied;
    std::vector<std::vector<std::vector<bool>>> choices;
    for (const auto& [inode, changes] : pending) {
      varied.push_back(inode);
      choices.push_back(KeptChoices(changes.size()));
    }
    // Combinations of the files' choices: all of them while few, else each file's
    // choices with the others' changes all kept or all lost.
    std::vector<std::vector<size_t>> combinations;
    size_t product = 1;
    // The cap keeps the product from overflowing when many files vary; only whether it exceeds 64
    // matters.
    for (const auto& c : choices) product = std::min<size_t>(product * c.size(), 100000);
    if (product <= 64) {
      // Counts through the picks like an odometer, the first file turning fastest: sizes 2 and 4
      // give (0,0), (1,0), (0,1) and so on, 8 in all. With no pending changes the single empty
      // pick still yields one combination, so the name states are visited all the same.
      std::vector<size_t> pick(varied.size(), 0);
      for (;;) {
        combinations.push_back(pick);
        size_t f = 0;
        while (f < pick.size() && ++pick[f] == choices[f].size()) pick[f++] = 0;
        if (f == pick.size()) break;
      }
    } else {
      // Two files with 4 changes each would make 16 * 16 = 256 combinations; this way there are 2
      // * (16 + 16) = 64. Some repeat, which the caller filters out. The first pick is again all
      // zeros.
      for (size_t others : {size_t(0), size_t(1)})
        for (size_t f = 0; f < varied.size(); ++f)
          for (size_t c = 0; c < choices[f].size(); ++c) {
            std::vector<size_t> pick(varied.size(), others);  // choice 0: none kept, 1: all kept
            pick[f] = c;
            combinations.push_back(pick);
          }
    }

    // Pending name changes are kept as a prefix in call order: 3 of them give 4 sets of names,
    // from none to all. The set with none comes first.
    for (size_t keptNames = 0; keptNames <= pendingNames.size(); ++keptNames) {
      const std::map<std::string, uint64_t> names = NamesAt(folderSynced, pendingNames, keptNames);
      for (const std::vector<size_t>& pick : combinations) {
        TFolderImage image;
        for (const auto& [name, inode] : names) {
          // A file without pending changes is not in varied; it gets a null choice and just its
          // flushed content.
          const auto at = std::find(varied.begin(), varied.end(), inode);
          const std::vector<bool>* kept = at == varied.end() ? nullptr : &choices[size_t(at - varied.begin())][pick[size_t(at - varied.begin())]];
          // Only files that have a name in this state appear. Bytes written to a file whose create
          // was lost vanish with it, and two linked names get the same content.
          image[name] = {ContentAt(inode, synced.count(inode) ? synced.at(inode) : 0,
                                   pending.count(inode) ? &pending.at(inode) : nullptr, kept),
                         ModeOf(inode)};
        }
        visit(image, "names " + std::to_string(keptNames) + "/" + std::to_string(pendingNames.size()));
      }
    }
  }

  // What the call did, for a failure's line.
  std::string Describe(size_t i) const {
    // Indexed by the value of TRecordedKind, so the order here must follow that enumeration.
    static const char* const kinds[] = {"write", "truncate", "fsync", "fsync folder", "create",
                                        "rename", "unlink", "link", "unsupported"};
    const TCall& call = calls_[i];
    std::string text = kinds[call.Kind];
    if (!call.Name.empty()) text += " " + call.Name;
    if (!call.Other.empty()) text += " -> " + call.Other;
    // A write shows as offset+length: "512+32" is 32 bytes at offset 512.
    if (call.Kind == RecordedWrite) text += " " + std::to_string(call.Offset) + "+" + std::to_string(call.Bytes.size());
    return text;
  }

private:
  std::map<std::string, uint64_t> NamesAt(size_t folderSynced, const std::vector<size_t>& pendingNames,
                                          size_t keptNames) const {
    std::map<std::string, uint64_t> names = names_;
    const auto apply = [&names](const TCall& call) {
      switch (call.Kind) {
        case RecordedCreate: names[call.Name] = call.Inode; break;
        case RecordedRename:
          if (names.count(call.Name)) {
            // The inode is read before the erase, and the new name is set after it, so a file
            // already under that name loses it, as with rename(). A missing source is passed over.
            const uint64_t inode = names[call.Name];
            names.erase(call.Name);
            names[call.Other] = inode;
          }
          break;
        case RecordedLink:
          if (names.count(call.Name)) names[call.Other] = names[call.Name];
          break;
        case RecordedUnlink: names.erase(call.Name); break;
        default: break;
      }
    };
    // Content calls in this range fall through to the default case.
    for (size_t i = 0; i < folderSynced; ++i) apply(calls_[i]);
    for (size_t i = 0; i < keptNames; ++i) apply(calls_[pendingNames[i]]);
    return names;
  }

  std::string ContentAt(uint64_t inode, size_t syncedBefore, const std::vector<size_t>* pending,
                        const std::vector<bool>* kept) const {
    // A file made during the run has no starting content and begins empty.
    std::string content = content_.count(inode) ? content_.at(inode) : std::string();
    // Everything before the file's last fsync is applied in call order; the kept pending changes
    // follow, also in order, so a later write over the same bytes wins.
    for (size_t i = 0; i < syncedBefore; ++i)
      if (ChangesContent(calls_[i].Kind) && calls_[i].Inode == inode) Apply(content, calls_[i]);
    if (pending != nullptr && kept != nullptr)
      for (size_t j = 0; j < pending->size(); ++j)
        if ((*kept)[j]) Apply(content, calls_[(*pending)[j]]);
    return content;
  }

  // The fallback serves files whose mode was never read, such as one made and removed within the
  // run.
  mode_t ModeOf(uint64_t inode) const { return modes_.count(inode) ? modes_.at(inode) : 0600; }

  std::map<std::string, uint64_t> names_;
  std::map<uint64_t, std::string> content_;
  std::map<uint64_t, mode_t> modes_;
  std::vector<TCall> calls_;
};

// Adds to modes instead of replacing it, so a second call after the run brings in the new files
// while removed ones keep their entries. lstat reads a symbolic link itself, not its target.
std::map<std::string, uint64_t> InodesOf(const std::string& folder, std::map<uint64_t, mode_t>& modes) {
  std::map<std::string, uint64_t> inodes;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat info {};
    if (lstat(entry.path().c_str(), &info) != 0) continue;
    inodes[entry.path().filename().string()] = info.st_ino;
    modes[info.st_ino] = info.st_mode & 07777;
  }
  return inodes;
}

// A missing log and an empty one both give an empty string and so compare equal.
std::string LogOf(const TFolderImage& image, const std::string& target) {
  const auto found = image.find(target + ".log");
  return found == image.end() ? std::string() : found->second.Bytes;
}

}  // namespace

// Runs the operation once under recording, then rebuilds the states possible after each call and
// demands that each reads as the old or the new table. Last comes a stricter check: once the
// operation has reported done, even the state with everything unflushed lost must be the new one.
TReplayCounts ReplayPowerLoss(const TCrashOperation& operation, TCrashFormat format) {
  TReplayCounts counts;
  TTempDir dir("dbf-power-loss");
  const std::string folder = dir.Path("table");
  std::filesystem::create_directory(folder);
  MakeOperationFolder(operation, folder, format);
  const TFolderImage before = ReadFolder(folder);
  std::map<uint64_t, mode_t> modes;
  const std::map<std::string, uint64_t> inodes = InodesOf(folder, modes);
  const TTableState oldState = OperationState(operation, folder);

  std::vector<TCall> calls;
  recording = &calls;
  CallsWatch(folder.c_str());
  CallsRecordTo(RecordCall);
  bool done = false;
  try {
    done = operation.Run(folder, format);
  } catch (const std::exception& error) {
    // done stays false after an exception, so the block below adds a second line and ends the
    // replay.
    counts.Failures.push_back(std::string("the run failed: ") + error.what());
  }
  CallsRecordTo(nullptr);
  recording = nullptr;
  if (!done) {
    counts.Failures.push_back("the uninterrupted run did not finish");
    ++counts.Bad;
    return counts;
  }
  for (const TCall& call : calls)
    if (call.Kind == RecordedUnsupported) counts.Failures.push_back("a call the replay does not model: " + call.Name);
  // The final modes: chmod is not recorded, and every file keeps the mode it ends with.
  const TFolderImage after = ReadFolder(folder);
  InodesOf(folder, modes);
  const TTableState newState = OperationState(operation, folder);
  const std::string newLog = LogOf(after, operation.Target);

  // A removed file's inode number may come back for a new file: each file made gets
  // a number of its own.
  std::map<uint64_t, uint64_t> current;
  // Starting files keep their real numbers, which the constructor uses for their names and
  // content.
  for (const auto& [name, inode] : inodes) current[inode] = inode;
  uint64_t made = uint64_t(1) << 62;
  for (TCall& call : calls) {
    // The mapping changes before the call itself is renumbered. If inode 77 is removed and then
    // reused, calls up to the removal keep 77, and the create and later calls get the made-up
    // number. A call with inode 0 is left as it is.
    if (call.Kind == RecordedCreate) current[call.Inode] = ++made;
    if (call.Inode != 0) call.Inode = current.count(call.Inode) ? current[call.Inode] : call.Inode;
  }
  std::map<uint64_t, mode_t> fileModes;
  // After the loop, current names the last holder of each number, which is the file the final mode
  // was read from.
  for (const auto& [inode, mode] : modes) fileModes[current.count(inode) ? current[inode] : inode] = mode;
  // A starting file whose number was taken over has no entry yet; emplace adds one and leaves
  // existing entries alone.
  for (const auto& [name, inode] : inodes) fileModes.emplace(inode, modes[inode]);
  const TReplay replay(before, inodes, fileModes, std::move(calls));
  counts.Calls = unsigned(replay.Calls());
  const std::string runFolder = dir.Path("run");
  // Neighbouring points share many states, and each is written and opened only once. A failure
  // therefore names the first point at which its state came up.
  std::unordered_set<size_t> seen;
  // The end is included: N calls have N + 1 points, from before the first to after the last.
  for (size_t point = 0; point <= replay.Calls(); ++point) {
    ++counts.Points;
    replay.StatesAt(point, [&](const TFolderImage& image, const std::string& variant) {
      std::string key;
      // The size and the zero bytes mark where each name and content end, since contents may hold
      // any byte.
      for (const auto& [name, file] : image) key += name + '\0' + std::to_string(file.Bytes.size()) + '\0' + file.Bytes;
      if (!seen.insert(std::hash<std::string>()(key)).second) return;
      ++counts.States;
      WriteFolder(runFolder, image);
      const TTableState state = OperationState(operation, runFolder);
      // The old state is tested first, so an operation that leaves the table reading the same
      // counts everything as old.
      if (state == oldState) {
        ++counts.OldStates;
      } else if (state == newState) {
        ++counts.NewStates;
      } else {
        ++counts.Bad;
        // Only the lines are limited; Bad goes on counting.
        if (counts.Failures.size() < 20)
          counts.Failures.push_back("power loss at point " + std::to_string(point) + "/" +
                                    std::to_string(replay.Calls()) +
                                    (point > 0 ? " (after " + replay.Describe(point - 1) + ")" : "") + ", " +
                                    variant + ": " + DescribeState(state, oldState, newState));
      }
    });
  }

  // The end: only what was flushed, names as of the folder's last fsync.
  bool endChecked = false;
  replay.StatesAt(replay.Calls(), [&](const TFolderImage& image, const std::string& variant) {
    if (endChecked) return;  // the first state: every unflushed change lost
    endChecked = true;
    WriteFolder(runFolder, image);
    // Taken from the image, not from the run folder, so opening the table there cannot influence
    // the comparison.
    const std::string log = LogOf(image, operation.Target);
    const TTableState state = OperationState(operation, runFolder);
    if (!(state == newState)) {
      ++counts.Bad;
      counts.Failures.push_back("after the command reported done, a power loss (" + variant +
                                ") leaves " + DescribeState(state, oldState, newState));
    }
    if (log != newLog) {
      ++counts.Bad;
      counts.Failures.push_back("after the command reported done, a power loss leaves " +
                                std::to_string(log.size()) + " bytes of the change log instead of " +
                                std::to_string(newLog.size()));
    }
  });
  return counts;
}

// Old, new and bad add up to the states of the sweep, but the final check can raise bad by up to
// two more.
std::string ReplayLine(const TReplayCounts& counts) {
  return "calls " + std::to_string(counts.Calls) + ", points " + std::to_string(counts.Points) + ", states " +
         std::to_string(counts.States) + ": old " + std::to_string(counts.OldStates) + ", new " +
         std::to_string(counts.NewStates) + ", bad " + std::to_string(counts.Bad);
}
