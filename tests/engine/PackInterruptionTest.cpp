// Packs interrupted at each of their calls in turn, by a kill or by an error of the
// storage (ENOSPC, EIO): the next open of the table finds either the old table or the
// packed one, memo texts included, with nothing of the pack left behind, and the next
// pack completes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/SavedTable.h"
#include "tests/support/TempDir.h"

namespace {

// What a reader sees of a table: each record's bytes with its memo fields blanked,
// and each memo field's text ("-" for none).
struct TContent {
  std::vector<std::string> records;
  std::vector<std::vector<std::string>> memos;
  bool operator==(const TContent&) const = default;
};

TContent ReadContent(const std::string& basePath) {
  TContent content;
  TDBF_Data table;
  table.CodePage = 0;
  EXPECT_TRUE(table.Open(basePath, "r", 0, true, true)) << basePath;
  TDBF_Fields list;
  table.GetFieldList(list);
  for (table.First(true); !table.Eof(); table.Next(true)) {
    std::string record(table.RecordBuffer().begin(), table.RecordBuffer().end() - 1);
    std::vector<std::string> memos;
    for (const TDBF_Field& field : list.Items) {
      if (field.FieldType != 'M') continue;
      const uint32_t block = table.MemoBlockOf(field);
      memos.push_back(block == 0 ? "-" : table.ReadMemo(block));
      record.replace(field.Offset, StoredWidth(field, table.IsBinaryFormat()),
                     StoredWidth(field, table.IsBinaryFormat()), '#');
    }
    content.records.push_back(record);
    content.memos.push_back(memos);
  }
  return content;
}

// 12 records with two memo fields, every fifth deleted, some without a text, and
// rewritten texts that leave unused blocks behind.
void MakeMemoTable(const std::string& basePath, bool binary) {
  MakeTable(basePath, {{"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}, {"MORE", 'M', 10, 0}}, binary);
  for (int i = 1; i <= 12; ++i) {
    const std::string n = std::to_string(i);
    AppendRecord(basePath, {"R" + n, i % 7 == 0 ? "" : "note " + n, std::string(40 * i, 'a' + i % 26)},
                 i % 5 == 0);
  }
  TDBF_Data table(basePath, "rw", 0, true, true);
  for (uint32_t n = 2; n <= 12; n += 3) {
    table.GoToRecord(n);
    table.SetFieldByIndex(1, Variant(std::string(600, 'r') + std::to_string(n)));  // moved behind
    table.WriteCurrent(true, false);
  }
  table.Close();
}

struct TPackCase {
  const char* name;
  bool binary;
  std::function<void(const std::string&)> pack;
};

std::string Bytes(const std::string& path) {
  return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string("(none)");
}

// The calls an interruption is swept over: those that change the storage, and for
// an error also the opens and reads (of every file: the errors hit the memo file's
// reads too, which the memo reader reports). A kill before any other call leaves
// what a kill before the next of these leaves.
TFileCalls InterruptedCalls(int errorNumber) {
  if (errorNumber == 0)
    return {TFileCall::Write, TFileCall::CreateNew, TFileCall::Flush, TFileCall::Rename, TFileCall::Delete};
  return {TFileCall::Write, TFileCall::CreateNew, TFileCall::Flush, TFileCall::Rename, TFileCall::Delete,
          TFileCall::Open, TFileCall::Read};
}

// Runs pack on basePath in a child whose file class interrupts the call at of
// InterruptedCalls (0: none) by a kill or errorNumber. The child's exit status: 0 done, 1 EInOutError, 3 an
// EInOutError that says a file is replaced already, 2 any other exception,
// KilledExitCode killed.
int PackInChild(const TPackCase& c, const std::string& basePath, uint32_t at, int errorNumber) {
  const pid_t child = fork();
  if (child == 0) {
    TFailingFileClass interrupting(PosixFileClass());
    if (at != 0) interrupting.InterruptNth(InterruptedCalls(errorNumber), at, errorNumber);
    TFileClassGuard guard(interrupting);
    try {
      c.pack(basePath);
    } catch (const EInOutError& error) {
      _exit(std::string(error.what()).find("is replaced already") == std::string::npos ? 1 : 3);
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct TInterruption {
  const char* name;
  int errorNumber;  // 0: a kill
};

TEST(PackInterruption, EveryInterruptionLeavesOldOrNewTable) {
  TClockGuard clock{[] { return FixedMoment(); }};
  const std::vector<TPackCase> cases = {
      {"record pack", false, [](const std::string& b) { PackRecords(b); }},
      {"record pack, binary", true, [](const std::string& b) { PackRecords(b); }},
      {"memo pack", false, [](const std::string& b) { PackMemo(b); }},
      {"memo pack, binary", true, [](const std::string& b) { PackMemo(b); }},
  };
  const std::vector<TInterruption> interruptions = {{"kill", 0}, {"ENOSPC", ENOSPC}, {"EIO", EIO}};
  for (const TPackCase& c : cases) {
    TTempDir dir;
    const std::string original = dir.Path("original");
    MakeMemoTable(original, c.binary);
    const TSavedTable files = TSavedTable::Of(original);
    const TContent before = ReadContent(original);
    for (const TInterruption& interruption : interruptions) {
      SCOPED_TRACE(std::string(c.name) + ", " + interruption.name);
      // A pack that runs through gives the new table and counts the calls.
      const std::string packed = dir.Path("packed");
      files.WriteTo(packed);
      uint32_t calls = 0;
      {
        TFailingFileClass counting(PosixFileClass());
        TFileClassGuard guard(counting);
        c.pack(packed);
        calls = counting.CallCount(InterruptedCalls(interruption.errorNumber));
      }
      const TContent after = ReadContent(packed);
      const std::string dataAfter = RecordsArea(ReadFileBytes(packed + ".dbf"));
      const std::string memoAfter = ReadFileBytes(packed + ".dbt");
      ASSERT_GT(calls, 10u);
      RecordProperty(std::string(c.name) + ", " + interruption.name + ": calls", int(calls));
      ASSERT_NE(dataAfter, RecordsArea(files.Data));  // the case packs something

      const std::string base = dir.Path("t");
      uint32_t oldTables = 0;
      uint32_t newTables = 0;
      for (uint32_t n = 1; n <= calls; ++n) {
        const std::string at = "interrupted at call " + std::to_string(n);
        files.WriteTo(base);
        const int status = PackInChild(c, base, n, interruption.errorNumber);
        if (interruption.errorNumber == 0) {
          ASSERT_EQ(status, KilledExitCode) << at;
        } else {
          ASSERT_TRUE(status == 0 || status == 1 || status == 3) << at << ": status " << status;
        }
        const TContent now = ReadContent(base);  // the next open finishes or undoes
        const std::string records = RecordsArea(ReadFileBytes(base + ".dbf"));
        const std::string memo = Bytes(base + ".dbt");
        const bool oldFiles = records == RecordsArea(files.Data) && memo == files.Memo;
        const bool newFiles = records == dataAfter && memo == memoAfter;
        EXPECT_TRUE(oldFiles || newFiles) << at << ": mixed files";
        EXPECT_EQ(now, newFiles ? after : before) << at;
        // An error that the pack reported left the old table, unless it says that a
        // file is replaced already: then the next open has completed the switch.
        if (status == 1) {
          EXPECT_TRUE(oldFiles) << at << ": reported failed, but changed";
        }
        if (status == 3) {
          EXPECT_TRUE(newFiles) << at << ": reported replaced, but old";
        }
        oldTables += oldFiles;
        newTables += newFiles;
        for (const char* left : {"_tmp.dbf", "_tmp.dbt", "_tmp.switch"})
          EXPECT_EQ(Bytes(base + left), "(none)") << left << " left, " << at;
        // The next run of the command completes the pack.
        EXPECT_EQ(PackInChild(c, base, 0, 0), 0) << "pack after " << at;
        EXPECT_EQ(ReadContent(base), after) << "pack after " << at;
      }
      EXPECT_GT(oldTables, 0u);
      if (interruption.errorNumber == 0) {
        EXPECT_GT(newTables, 0u);  // kills after the first rename
      }
    }
  }
}

}  // namespace
