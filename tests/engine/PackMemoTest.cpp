// The memo pack: a new memo file with only the referenced texts, every text kept, and
// the old memo file back whenever a step fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TempDir.h"

namespace {

// The memo text (file bytes, untrimmed) of one field in every record; "-" for a
// field that refers to no memo.
std::vector<std::string> MemoTexts(const std::string& basePath, uint8_t field) {
  std::vector<std::string> texts;
  TDBF_Data table;
  table.CodePage = 0;
  EXPECT_TRUE(table.Open(basePath, "r", 0, true, true));
  TDBF_Fields list;
  table.GetFieldList(list);
  for (table.First(true); !table.Eof(); table.Next(true)) {
    const uint32_t block = table.MemoBlockOf(list.Items[field]);
    texts.push_back(block == 0 ? "-" : table.ReadMemo(block));
  }
  return texts;
}

// Writes a memo text (file bytes) into a field of record n without the codec.
void PutMemo(const std::string& basePath, uint32_t n, uint8_t field, const std::string& text) {
  TDBF_Data table;
  table.CodePage = 0;
  ASSERT_TRUE(table.Open(basePath, "rw", 0, true, true));
  TDBF_Fields list;
  table.GetFieldList(list);
  table.GoToRecord(n);
  ASSERT_TRUE(table.StoreMemoBlock(list.Items[field], table.WriteMemo(0, text)));
  table.WriteCurrent(true, false);
  table.Close();
}

// Swaps the bytes of records a and b, as a sort does.
void SwapRecords(const std::string& basePath, uint32_t a, uint32_t b) {
  TDBF_Data table(basePath, "rw", 0, true, true);
  ar_buf first(table.RecordSize() + 1), second(table.RecordSize() + 1);
  table.SeekRecord(a);
  table.ReadRecord(first.data(), true);
  table.SeekRecord(b);
  table.ReadRecord(second.data(), true);
  table.WriteRecord(first.data(), true);
  table.SeekRecord(a);
  table.WriteRecord(second.data(), true);
  table.Close();
}

// Another process that holds an exclusive flock on a file while it lives.
class TLockHolder {
public:
  explicit TLockHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      const int fd = open(path.c_str(), O_RDONLY);
      const char held = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) _exit(1);
      char done;
      _exit(read(release_[0], &done, 1) == 1 ? 0 : 1);
    }
    char held = 'n';
    locked_ = child_ > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
    close(ready[0]);
    close(ready[1]);
  }
  ~TLockHolder() {
    const char done = 'x';
    if (child_ > 0 && write(release_[1], &done, 1) == 1) waitpid(child_, nullptr, 0);
    close(release_[0]);
    close(release_[1]);
  }
  bool Locked() const { return locked_; }

private:
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
  bool locked_ = false;
};

struct TPackMemoTest : ::testing::Test {
  TTempDir dir;
  std::string base = dir.Path("t");
  TClockGuard clock{[] { return FixedMoment(); }};

  // Five records: texts in 1, 2, 4 and 5 (record 3 refers to none), 2 deleted,
  // wasted blocks from rewrites, and record order different from block order.
  void MakeScatteredMemos(bool binary) {
    MakeTable(base, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}, binary);
    for (int i = 1; i <= 5; ++i) AppendRecord(base, {"R" + std::to_string(i)}, i == 2);
    PutMemo(base, 1, 1, "first");
    PutMemo(base, 2, 1, std::string(700, 'x') + " deleted record's text");
    PutMemo(base, 4, 1, "  spaces around\r\nand a second line  ");
    PutMemo(base, 5, 1, "\xC4\xC4\xB3 \x8F\xE0\xA8\xA2\xA5\xE2");  // 866 box lines, Привет
    PutMemo(base, 1, 1, std::string(1200, 'y'));
    SwapRecords(base, 1, 5);
  }
};

TEST_F(TPackMemoTest, ReplacedMemoShrinksFileTo1113Bytes) {
  MakeTable(base, {{"NOTE", 'M', 10, 0}});
  AppendRecord(base, {"abc"});
  const std::string text(600, 'z');
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.SetFieldByIndex(0, Variant(text));
    table.WriteCurrent(true, false);
    table.Close();
  }
  ASSERT_EQ(ReadFileBytes(base + ".dbt").size(), 1625u);
  WriteFileBytes(base + ".log", "");
  EXPECT_EQ(PackMemo(base), 512);
  const std::string memo = ReadFileBytes(base + ".dbt");
  EXPECT_EQ(memo.size(), 1113u);
  EXPECT_EQ(memo.substr(0, 4), std::string("\x02\0\0\0", 4));  // the text spans blocks 1-2
  EXPECT_EQ(memo.substr(512), text + "\x1A");
  EXPECT_EQ(RecordsArea(ReadFileBytes(base + ".dbf")), "          1");
  EXPECT_EQ(ReadFileBytes(base + ".log"),
            "14.03.2009 10:22:05 1|||MemoWrite :> {[" + text + "]}\r\n"
            "14.03.2009 10:22:05 Memo Pack, deletes for 512 bytes\r\n");
  EXPECT_FALSE(std::filesystem::exists(base + ".dbt.bak"));
}

TEST_F(TPackMemoTest, EveryRecordKeepsItsTextInBothFormats) {
  for (bool binary : {false, true}) {
    TTempDir caseDir;
    base = caseDir.Path("t");
    MakeScatteredMemos(binary);
    const std::vector<std::string> before = MemoTexts(base, 1);
    ASSERT_EQ(before[2], "-");
    ASSERT_EQ(before[4], std::string(1200, 'y'));
    const int64_t size = int64_t(ReadFileBytes(base + ".dbt").size());
    const int32_t shrunk = PackMemo(base);
    EXPECT_GT(shrunk, 0) << "binary " << binary;
    EXPECT_EQ(int64_t(ReadFileBytes(base + ".dbt").size()), size - shrunk);
    EXPECT_EQ(MemoTexts(base, 1), before) << "binary " << binary;
    EXPECT_EQ(ReadMarks(base), " *   ");
    // Laid in record order: record 1's text (first) begins at block 1.
    TDBF_Data table(base, "r", 0, true, true);
    TDBF_Fields list;
    table.GetFieldList(list);
    EXPECT_EQ(table.MemoBlockOf(list.Items[1]), 1u);
  }
}

TEST_F(TPackMemoTest, PackingTwiceChangesNothingMore) {
  MakeScatteredMemos(false);
  PackMemo(base);
  const std::string memo = ReadFileBytes(base + ".dbt");
  WriteFileBytes(base + ".log", "");
  EXPECT_EQ(PackMemo(base), 0);
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
  const std::string log = ReadFileBytes(base + ".log");
  EXPECT_NE(log.find("14.03.2009 10:22:05 Memo Pack, deletes for 0 bytes\r\n"), std::string::npos);
}

// A B field of a binary table that another program pointed into the memo file keeps
// its text in the new file.
TEST_F(TPackMemoTest, BinaryFieldReferenceIsCarriedIntoNewFile) {
  MakeTable(base, {{"NOTE", 'M', 10, 0}, {"BLOB", 'B', 10, 0}}, true);
  AppendRecord(base, {});
  PutMemo(base, 1, 1, "waste");
  PutMemo(base, 1, 1, "blob text");
  PutMemo(base, 1, 0, "memo text");
  PackMemo(base);
  EXPECT_EQ(MemoTexts(base, 0), std::vector<std::string>{"memo text"});
  EXPECT_EQ(MemoTexts(base, 1), std::vector<std::string>{"blob text"});
  EXPECT_EQ(ReadFileBytes(base + ".dbt").size(), 3u * 512);
}

TEST_F(TPackMemoTest, NothingToPackReturnsZeroAndChangesNothing) {
  MakeTable(base, {{"NAME", 'C', 10, 0}});
  AppendRecord(base, {"A"});
  EXPECT_EQ(PackMemo(base), 0);  // no memo file
  WriteFileBytes(base + ".dbt", std::string(1024, '\x5A'));
  WriteFileBytes(base + ".log", "");
  const std::string data = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(PackMemo(base), 0);  // no memo field
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), std::string(1024, '\x5A'));
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
  EXPECT_EQ(ReadFileBytes(base + ".log"), "");
}

TEST_F(TPackMemoTest, TableThatCannotBeWrittenKeepsMemoFile) {
  MakeScatteredMemos(false);
  const std::string memo = ReadFileBytes(base + ".dbt");
  const std::vector<std::string> texts = MemoTexts(base, 1);
  TFailingFileClass failing(PosixFileClass());
  failing.AddRule({TFileCall::Open, 2, ".dbf", true});  // the open for writing
  {
    TFileClassGuard guard(failing);
    EXPECT_THROW(PackMemo(base), EInOutError);
  }
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
  EXPECT_EQ(MemoTexts(base, 1), texts);
}

// A memo file that exists but cannot be opened for writing (another process holds its
// lock; an open that fails, as when no descriptor is left) would read as block
// numbers: the pack refuses and changes nothing.
TEST_F(TPackMemoTest, MemoFileNotOpenForWritingIsRefused) {
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "held by another process" : "open fails");
    TTempDir caseDir;
    base = caseDir.Path("t");
    MakeScatteredMemos(false);
    const std::string data = ReadFileBytes(base + ".dbf");
    const std::string memo = ReadFileBytes(base + ".dbt");
    {
      TLockHolder holder(base + ".dbt");
      TFailingFileClass failing(PosixFileClass());
      failing.AddRule({TFileCall::Open, 1, ".dbt", true});
      TFileClassGuard guard(locked ? PosixFileClass() : failing);
      ASSERT_TRUE(!locked || holder.Locked());
      EXPECT_THROW(PackMemo(base), EInOutError);
    }
    EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
    EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
    for (const char* left : {"_tmp.dbf", "_tmp.dbt", "_tmp.switch"})
      EXPECT_FALSE(std::filesystem::exists(base + left)) << left;
  }
}

// A read-only memo file beside a data file that may be written, in a folder that may
// be written: refused, not replaced.
TEST_F(TPackMemoTest, ReadOnlyMemoFileIsRefusedUnchanged) {
  namespace fs = std::filesystem;
  MakeScatteredMemos(false);
  const std::string data = ReadFileBytes(base + ".dbf");
  const std::string memo = ReadFileBytes(base + ".dbt");
  OpenForEverybody(dir.Dir().string());
  fs::permissions(base + ".dbt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(RefusedToOrdinaryUser<EInOutError>([&] { PackMemo(base); }), 0);
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), data);
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
}

TEST_F(TPackMemoTest, KeepsMemoFileMode) {
  namespace fs = std::filesystem;
  MakeScatteredMemos(false);
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::group_write;
  fs::permissions(base + ".dbt", mode);
  EXPECT_GT(PackMemo(base), 0);
  EXPECT_EQ(fs::status(base + ".dbt").permissions() & fs::perms::all, mode);
}

// Data and memo file reached through links into another folder: the files the links
// lead to are packed, and the links stay links.
TEST_F(TPackMemoTest, PacksTheFilesLinksLeadTo) {
  namespace fs = std::filesystem;
  fs::create_directory(dir.Path("data"));
  const std::string real = dir.Path("data/real");
  base = real;
  MakeScatteredMemos(false);
  const std::vector<std::string> texts = MemoTexts(real, 1);
  const int64_t size = int64_t(ReadFileBytes(real + ".dbt").size());
  base = dir.Path("t");
  fs::create_symlink(real + ".dbf", base + ".dbf");
  fs::create_symlink(real + ".dbt", base + ".dbt");
  const int32_t shrunk = PackMemo(base);
  EXPECT_GT(shrunk, 0);
  EXPECT_TRUE(fs::is_symlink(base + ".dbf"));
  EXPECT_TRUE(fs::is_symlink(base + ".dbt"));
  EXPECT_EQ(int64_t(ReadFileBytes(real + ".dbt").size()), size - shrunk);
  EXPECT_EQ(MemoTexts(real, 1), texts);
  for (const char* left : {"_tmp.dbf", "_tmp.dbt", "_tmp.switch"})
    EXPECT_FALSE(fs::exists(real + left)) << left;
}

// Files of the user's beside the table, under names that the old backup step used:
// the pack neither replaces nor removes them.
TEST_F(TPackMemoTest, UserFilesBesideTheTableAreNeverTouched) {
  for (const char* name : {"t.dbt.bak", "T.DBT.BAK"}) {
    SCOPED_TRACE(name);
    TTempDir caseDir;
    base = caseDir.Path("t");
    MakeScatteredMemos(false);
    WriteFileBytes(caseDir.Path(name), "user's backup");
    EXPECT_GT(PackMemo(base), 0);
    EXPECT_EQ(ReadFileBytes(caseDir.Path(name)), "user's backup");
  }
}

// Every write and the first create, flush and rename of a memo pack fail in turn:
// each time the error reaches the caller, every record keeps its text, and no backup
// of the memo file is made.
TEST_F(TPackMemoTest, FailedStepRestoresOldMemoFile) {
  MakeScatteredMemos(false);
  const std::string memo = ReadFileBytes(base + ".dbt");
  const std::string records = RecordsArea(ReadFileBytes(base + ".dbf"));
  const std::vector<std::string> texts = MemoTexts(base, 1);
  TFailingFileClass failing(PosixFileClass());
  uint32_t writes = 0;
  std::string packedMemo;
  {
    const std::string copy = dir.Path("copy");
    WriteFileBytes(copy + ".dbf", ReadFileBytes(base + ".dbf"));
    WriteFileBytes(copy + ".dbt", memo);
    TFileClassGuard guard(failing);
    ASSERT_GT(PackMemo(copy), 0);
    writes = failing.CallCount(TFileCall::Write);
    packedMemo = ReadFileBytes(copy + ".dbt");
  }
  struct TStep {
    TFileCall call;
    uint32_t nth;
  };
  std::vector<TStep> steps = {{TFileCall::Rename, 1}, {TFileCall::CreateNew, 1},
                              {TFileCall::Flush, 1}};
  for (uint32_t n = 1; n <= writes; ++n) steps.push_back({TFileCall::Write, n});
  int failures = 0;
  for (const TStep& step : steps) {
    failing.Reset();
    failing.FailNth(step.call, step.nth);
    bool failed = false;
    {
      TFileClassGuard guard(failing);
      try {
        PackMemo(base);
      } catch (const EInOutError&) {
        failed = true;
      }
    }
    // Whatever failed, every record has its text and no backup is left; while the
    // old memo file is in place the records keep their old block numbers.
    const std::string where = std::to_string(int(step.call)) + " #" + std::to_string(step.nth);
    EXPECT_EQ(MemoTexts(base, 1), texts) << where;
    EXPECT_FALSE(std::filesystem::exists(base + ".dbt.bak")) << where;
    if (!failed) break;  // the last writes come after the pack is complete
    ++failures;
    if (ReadFileBytes(base + ".dbt") == memo)
      EXPECT_EQ(RecordsArea(ReadFileBytes(base + ".dbf")), records) << where;
    else
      EXPECT_EQ(ReadFileBytes(base + ".dbt"), packedMemo) << where;
  }
  EXPECT_GT(failures, 10);
}

}  // namespace
