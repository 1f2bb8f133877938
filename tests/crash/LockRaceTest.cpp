// Two processes on one table: edits in one, packs in the other, with a stall injected
// between an open and its lock (SystemCalls.h), where another process can rename a
// new file over the table's name. No edit reported written may be lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "engine/DBF_File.h"
#include "tests/crash/SystemCalls.h"
#include "tests/support/TempDir.h"

namespace {

constexpr uint32_t Records = 80;

std::string EditedName(uint32_t record, unsigned round) {
  return "e" + std::to_string(record) + "r" + std::to_string(round);
}

// NAME C(16), NOTE M(10): records with memo texts, none deleted, so that packs keep
// every record where it is.
void MakeTable(const std::string& basePath) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 16, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  CreateTableFile(basePath, list, false);
  TDBF_Data table(basePath, "rw", 0, true, true);
  for (uint32_t i = 1; i <= Records; ++i) {
    table.Append(true);
    table.SetFieldByIndex(0, Variant("r" + std::to_string(i)));
    table.SetFieldByIndex(1, Variant(std::string(100 + i * 7, 'a' + char(i % 26))));
    table.WriteCurrent(true, false);
  }
  table.Close();
}

std::string NameOf(const std::string& basePath, uint32_t record) {
  TDBF_Data table(basePath, "r", 1, true, true);
  if (!table.IsOpen()) return "(does not open)";
  table.GoToRecord(record);
  Variant value;
  table.GetFieldByIndex(0, value);
  std::string text = VariantToText(value);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One edit as the table window makes it: open, change, store, close. True when it
// was reported written.
bool EditRecord(const std::string& basePath, uint32_t record, const std::string& name) {
  try {
    TDBF_Data table(basePath, "rw", 1, true, true);
    if (!table.IsOpen()) return false;
    table.GoToRecord(record);
    table.SetFieldByIndex(0, Variant(name));
    table.WriteCurrent(true, false);
    table.Close();
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

int WaitFor(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// An open that a pack overtakes between its open and its lock (the pack renames its
// new table over the name meanwhile) locks the old, nameless file: its edit, reported
// written, would be lost. The open checks and opens the new file.
TEST(LockRace, OpenOvertakenByAPackLocksTheFileThatHasTheName) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTable(base);
  const pid_t child = fork();
  if (child == 0) {
    CallsStallBeforeLock(400000);
    _exit(EditRecord(base, 5, "edited") ? 0 : 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the child waits before its lock
  PackRecords(base);
  PackMemo(base);
  ASSERT_EQ(WaitFor(child), 0) << "the edit was not reported written";
  EXPECT_EQ(NameOf(base, 5), "edited");
}

// Edits in one process, record and memo packs in another, every lock stalled: every
// edit reported written is in the table at the end.
TEST(LockRace, NoAcknowledgedEditIsLostToConcurrentPacks) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTable(base);
  int acknowledged[2];
  ASSERT_EQ(pipe(acknowledged), 0);
  const pid_t editor = fork();
  if (editor == 0) {
    close(acknowledged[0]);
    CallsStallBeforeLock(1500);
    for (unsigned round = 0; round < 3; ++round)
      for (uint32_t record = 1; record <= Records; ++record)
        if (EditRecord(base, record, EditedName(record, round))) {
          const uint32_t done[2] = {record, round};
          if (write(acknowledged[1], done, sizeof done) != sizeof done) _exit(2);
        }
    _exit(0);
  }
  close(acknowledged[1]);
  const pid_t packer = fork();
  if (packer == 0) {
    CallsStallBeforeLock(1500);
    unsigned packs = 0;
    // Until the test ends it (a kill in the middle of a pack is finished by the
    // next open); bounded, should it not.
    while (packs < 5000) {
      try {
        (packs % 2 == 0) ? void(PackRecords(base)) : void(PackMemo(base));
      } catch (const EInOutError&) {
        // The editor held the table: the pack refused, nothing changed.
      }
      ++packs;
    }
    _exit(0);
  }
  // The last round an edit of each record was acknowledged in is what it must hold.
  std::map<uint32_t, unsigned> last;
  uint32_t done[2];
  unsigned count = 0;
  while (read(acknowledged[0], done, sizeof done) == sizeof done) {
    last[done[0]] = done[1];
    ++count;
  }
  close(acknowledged[0]);
  EXPECT_EQ(WaitFor(editor), 0);
  kill(packer, SIGTERM);
  WaitFor(packer);
  EXPECT_GT(count, Records);
  unsigned lost = 0;
  for (const auto& [record, round] : last) {
    if (NameOf(base, record) == EditedName(record, round)) continue;
    ++lost;
    ADD_FAILURE() << "record " << record << " lost its edit of round " << round << ": " << NameOf(base, record);
  }
  std::printf("lock race: %u edits acknowledged, %u lost\n", count, lost);
}

}  // namespace
