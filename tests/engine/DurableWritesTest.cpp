// Single-record writes reach the storage (fsync) before they are reported: a write
// whose flush fails is reported failed, and an append flushes its record before the
// header counts it. (The power-loss replay of tests/crash checks the same in the
// strict model, change log included.)
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "engine/DBF_File.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TempDir.h"

namespace {

struct TWriteCase {
  const char* name;
  std::function<void(TDBF_Data&)> change;
};

const std::vector<TWriteCase>& WriteCases() {
  static const std::vector<TWriteCase> cases = {
      {"cell edit", [](TDBF_Data& t) { t.GoToRecord(2); t.SetFieldByIndex(0, Variant("edited")); }},
      {"memo edit", [](TDBF_Data& t) { t.GoToRecord(2); t.SetFieldByIndex(1, Variant(std::string(900, 'm'))); }},
      {"deletion mark", [](TDBF_Data& t) { t.GoToRecord(2); t.SetDeleted(true); }},
      {"append", [](TDBF_Data& t) { t.Append(true); t.SetFieldByIndex(0, Variant("new")); }},
  };
  return cases;
}

void MakeSmallTable(const std::string& basePath) {
  MakeTable(basePath, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
  for (int i = 1; i <= 3; ++i) AppendRecord(basePath, {"R" + std::to_string(i), "memo " + std::to_string(i)});
}

// The data file's flush fails: the write is reported failed, never done.
TEST(DurableWrites, FailedFlushOfTheDataFileIsReported) {
  for (const TWriteCase& c : WriteCases()) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakeSmallTable(base);
    TFailingFileClass failing(PosixFileClass());
    failing.AddRule({TFileCall::Flush, 1, ".dbf", true, false, EIO});
    TFileClassGuard guard(failing);
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    c.change(table);
    EXPECT_THROW(table.WriteCurrent(true, false), EInOutError);
    EXPECT_GT(failing.FailureCount(), 0u);
  }
}

// An append whose record cannot be flushed never writes the count: the header on
// disk still counts the records before it.
TEST(DurableWrites, AppendFlushesItsRecordBeforeTheCount) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeSmallTable(base);
  {
    TFailingFileClass failing(PosixFileClass());
    failing.AddRule({TFileCall::Flush, 1, ".dbf", false, false, EIO});
    TFileClassGuard guard(failing);
    TDBF_Data table(base, "rw", 0, true, true);
    table.Append(true);
    table.SetFieldByIndex(0, Variant("new"));
    EXPECT_THROW(table.WriteCurrent(true, false), EInOutError);
    EXPECT_EQ(HeaderRecordCount(ReadFileBytes(base + ".dbf")), 3u);
  }
  // Flushed, the append is counted on disk before WriteCurrent returns.
  TDBF_Data table(base, "rw", 0, true, true);
  table.Append(true);
  table.SetFieldByIndex(0, Variant("new"));
  table.WriteCurrent(true, false);
  EXPECT_EQ(HeaderRecordCount(ReadFileBytes(base + ".dbf")), 4u);
}

}  // namespace
