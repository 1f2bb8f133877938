// Packs killed at each of their calls that change the storage, in turn: the next open
// of the table finds either the old table or the packed one, memo texts included,
// with nothing of the killed pack left behind, and the next pack completes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/engine/KillingFileClass.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/FileClassGuard.h"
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

// 40 records with two memo fields, every fifth deleted, some without a text, and
// rewritten texts that leave unused blocks behind.
void MakeMemoTable(const std::string& basePath, bool binary) {
  MakeTable(basePath, {{"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}, {"MORE", 'M', 10, 0}}, binary);
  for (int i = 1; i <= 40; ++i) {
    const std::string n = std::to_string(i);
    AppendRecord(basePath, {"R" + n, i % 7 == 0 ? "" : "note " + n, std::string(40 * i, 'a' + i % 26)},
                 i % 5 == 0);
  }
  TDBF_Data table(basePath, "rw", 0, true, true);
  for (uint32_t n = 2; n <= 40; n += 3) {
    table.GoToRecord(n);
    table.SetFieldByIndex(1, Variant("rewritten " + std::to_string(n)));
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

// Runs pack on basePath in a child that ends at counted call killAt (0: never); the
// child's exit status.
int PackInChild(const TPackCase& c, const std::string& basePath, uint32_t killAt) {
  const pid_t child = fork();
  if (child == 0) {
    TKillingFileClass killing(PosixFileClass(), killAt);
    TFileClassGuard guard(killing);
    try {
      c.pack(basePath);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(PackKill, EveryKillLeavesOldOrNewTable) {
  TClockGuard clock{[] { return FixedMoment(); }};
  const std::vector<TPackCase> cases = {
      {"record pack", false, [](const std::string& b) { PackRecords(b); }},
      {"memo pack", false, [](const std::string& b) { PackMemo(b); }},
      {"memo pack, binary", true, [](const std::string& b) { PackMemo(b); }},
      {"record pack, binary", true, [](const std::string& b) { PackRecords(b); }},
  };
  for (const TPackCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string original = dir.Path("original");
    MakeMemoTable(original, c.binary);
    const std::string dataBefore = ReadFileBytes(original + ".dbf");
    const std::string memoBefore = ReadFileBytes(original + ".dbt");
    const TContent before = ReadContent(original);

    // A pack that runs through gives the new table and counts the calls to kill at.
    const std::string packed = dir.Path("packed");
    WriteFileBytes(packed + ".dbf", dataBefore);
    WriteFileBytes(packed + ".dbt", memoBefore);
    uint32_t calls = 0;
    {
      TKillingFileClass counting(PosixFileClass(), 0);
      TFileClassGuard guard(counting);
      c.pack(packed);
      calls = counting.Calls();
    }
    const TContent after = ReadContent(packed);
    const std::string dataAfter = RecordsArea(ReadFileBytes(packed + ".dbf"));
    const std::string memoAfter = ReadFileBytes(packed + ".dbt");
    ASSERT_GT(calls, 10u);
    ASSERT_NE(dataAfter, RecordsArea(dataBefore));  // the case packs something

    const std::string base = dir.Path("t");
    uint32_t oldTables = 0;
    uint32_t newTables = 0;
    for (uint32_t n = 1; n <= calls; ++n) {
      WriteFileBytes(base + ".dbf", dataBefore);
      WriteFileBytes(base + ".dbt", memoBefore);
      ASSERT_EQ(PackInChild(c, base, n), KilledExitCode) << "kill at call " << n;
      const TContent now = ReadContent(base);  // the next open finishes or undoes
      const std::string records = RecordsArea(ReadFileBytes(base + ".dbf"));
      const std::string memo = Bytes(base + ".dbt");
      const bool oldFiles = records == RecordsArea(dataBefore) && memo == memoBefore;
      const bool newFiles = records == dataAfter && memo == memoAfter;
      EXPECT_TRUE(oldFiles || newFiles) << "kill at call " << n << ": mixed files";
      EXPECT_EQ(now, newFiles ? after : before) << "kill at call " << n;
      oldTables += oldFiles;
      newTables += newFiles;
      for (const char* left : {"_tmp.dbf", "_tmp.dbt", "_tmp.switch"})
        EXPECT_EQ(Bytes(base + left), "(none)") << left << " left by a kill at call " << n;
      // The next run of the command completes the pack.
      EXPECT_EQ(PackInChild(c, base, 0), 0) << "pack after a kill at call " << n;
      EXPECT_EQ(ReadContent(base), after) << "pack after a kill at call " << n;
    }
    // Kills before the switch leave the old table, kills after the first rename the
    // new one: both must have happened.
    EXPECT_GT(oldTables, 0u);
    EXPECT_GT(newTables, 0u);
  }
}

}  // namespace
