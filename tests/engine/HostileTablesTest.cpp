// Hostile table files: every table of the corpus and tables the engine writes itself
// (text and binary format, every field type, memos in both layouts), damaged by a
// fixed list of mutations and by seeded random byte changes. For every damaged table:
// - reads ("r") and writes ("rw") end, raise nothing but EDbfError, and never read
//   outside the files (the sanitizer build catches out-of-bounds access);
// - a walk visits exactly the records the open reports, no more than the file holds;
// - a record write, an append, a record pack, a memo pack and a sort either succeed
//   or raise EDbfError, and the records that could be read before are still there:
//   after a pack the live records in their order, byte for byte, with their memo
//   texts; after a sort the same records.
// A case that hangs (a memo chain that loops) shows as the timeout of its test: the
// cases are split by source table, one test each.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/engine/HostileTableCases.h"
#include "tests/engine/HostileTableChecks.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

const std::string& kBase = HostileBase;

// ---------------------------------------------------------------------------
// The tests: one per source table.
// ---------------------------------------------------------------------------
struct TSource {
  std::string label;
  std::function<TTableBytes()> make;
};

std::vector<TSource> Sources() {
  std::vector<TSource> sources = {{"engine_text", [] { return EngineTable(false); }},
                                  {"engine_binary", [] { return EngineTable(true); }}};
  for (const TTableBytes& t : CorpusTables()) {
    const std::string label = t.label;
    sources.push_back({label, [label] {
                         for (TTableBytes& c : CorpusTables())
                           if (c.label == label) return c;
                         return TTableBytes{};
                       }});
  }
  return sources;
}

// GoogleTest prints a failing case's parameter by its label, not as raw bytes.
void PrintTo(const TSource& source, std::ostream* out) { *out << source.label; }

class HostileTables : public ::testing::TestWithParam<TSource> {};

TEST_P(HostileTables, DamagedCopiesNeverCrashHangOrLoseRecords) {
  const TTableBytes seed = GetParam().make();
  ASSERT_FALSE(seed.dbf.empty());
  uint32_t randomSeed = 0x5EED;
  for (char c : seed.label) randomSeed = randomSeed * 31 + uint8_t(c);
  const std::vector<TCase> cases = CasesOf(seed, randomSeed, 150);
  // Each case's failures are collected and passed on with the case's name; a
  // source stops after ten failing cases, so that one fault does not flood the log.
  int failedCases = 0;
  for (size_t k = 0; k < cases.size() && failedCases < 10; ++k) {
    ::testing::TestPartResultArray results;
    {
      const ::testing::ScopedFakeTestPartResultReporter collect(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
      RunCase(cases[k], k % 2 == 0 ? 0 : 3);
      if (k % 20 == 0) RunCaseOnDisk(cases[k]);
    }
    if (results.size() > 0) ++failedCases;
    for (int i = 0; i < results.size(); ++i) {
      const ::testing::TestPartResult& r = results.GetTestPartResult(i);
      ADD_FAILURE_AT(r.file_name() ? r.file_name() : "", r.line_number())
          << seed.label << " / " << cases[k].label << ": " << r.message();
    }
  }
}

std::string SourceName(const ::testing::TestParamInfo<TSource>& info) {
  std::string name;
  for (char c : info.param.label) name += std::isalnum(uint8_t(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sources, HostileTables, ::testing::ValuesIn(Sources()), SourceName);


// ---------------------------------------------------------------------------
// The faults the mutations found, each on the smallest table that shows it.
// ---------------------------------------------------------------------------
TTableImage CutLastRecord() {
  TTableImage image;
  image.Field("NAME", 'C', 6).Field("QTY", 'N', 3);
  image.Record("alpha   1").Record("beta    2", '*').Record("gamma   3");
  image.Truncate(image.RecordOffset(3) + 4);  // " gam" of the last record
  return image;
}

// A cut last record makes the table read-only; written all the same (as the
// repair may), an append behind it keeps the missing bytes as spaces.
TEST(HostileTableFaults, AppendBehindCutLastRecordKeepsItsMissingBytesAsSpaces) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  CutLastRecord().WriteTo(files, kBase);
  {
    TDBF_Data table;
    table.AllowDamaged = true;
    ASSERT_TRUE(table.Open(kBase, "rw", 0, true, true));
    EXPECT_TRUE(table.IsDamaged());
    ASSERT_EQ(table.RecordCount(), 3u);
    table.Append(true);
    table.WriteCurrent(true, false);
    table.Close();
  }
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_EQ(after.records.size(), 4u);
  EXPECT_EQ(after.records[2], " gam      ");
}

// The pack once dropped the cut record; it now leaves the damaged table as it is,
// which reads with the cut record whole as far as the file holds it.
TEST(HostileTableFaults, RecordPackLeavesTableWithCutLastRecordAsItIs) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  TTableImage image = CutLastRecord();
  image.WriteTo(files, kBase);
  EXPECT_THROW(PackRecords(kBase), ETableRefusedError);
  EXPECT_EQ(files.FileBytes(kBase + ".dbf"), image.Bytes());
  const TSnapshot after = Walk(files, "r", 0);
  EXPECT_EQ(after.records, (std::vector<std::string>{" alpha   1", "*beta    2", " gam      "}));
}

TEST(HostileTableFaults, MemoWriteUnderLastBlockFarPastTheFileStaysInTheFile) {
  for (const uint8_t version : {uint8_t(0x83), uint8_t(0xFF)}) {
    SCOPED_TRACE("version " + Hex(version));
    TMemoryFileClass files;
    const TFileClassGuard guard(files);
    TTableImage image(version);
    image.Field("NOTE", 'M', 10).Record(version == 0x83 ? "         1" : std::string("\1\0\0\0", 4));
    image.MemoBlocks("abc\x1A");
    image.WriteTo(files, kBase);
    std::string memo = files.FileBytes(kBase + ".dbt");
    StoreLE(memo, 0, 4, 0x7FFFFFFF);
    files.SetFile(kBase + ".dbt", memo);
    {
      TDBF_Data table(kBase, "rw", 0, true, true);
      Variant old;
      table.GetFieldByIndex(0, old);
      EXPECT_EQ(VariantToText(old), "abc");
      table.SetFieldByIndex(0, Variant(std::string(600, 'n')));
      table.WriteCurrent(true, false);
      table.Close();
    }
    EXPECT_LE(files.FileBytes(kBase + ".dbt").size(), 5u * 512);
    const TSnapshot after = Walk(files, "r", 0);
    ASSERT_EQ(after.memos.size(), 1u);
    EXPECT_EQ(after.memos[0][0], std::string(600, 'n'));
  }
}

// ---------------------------------------------------------------------------
// Memory: a damaged header must not make the engine allocate by what it claims.
// ---------------------------------------------------------------------------
#if defined(__SANITIZE_ADDRESS__)
#define DBF_HOSTILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DBF_HOSTILE_ASAN 1
#endif
#endif

// Caps the heap (RLIMIT_DATA) at what the process uses now plus headroom while it
// lives: an allocation beyond it raises std::bad_alloc instead of succeeding.
class THeapCap {
public:
  explicit THeapCap(uint64_t headroom) {
    getrlimit(RLIMIT_DATA, &saved_);
    rlimit capped = saved_;
    capped.rlim_cur = std::min<uint64_t>(saved_.rlim_max, DataInUse() + headroom);
    setrlimit(RLIMIT_DATA, &capped);
  }
  ~THeapCap() { setrlimit(RLIMIT_DATA, &saved_); }
  THeapCap(const THeapCap&) = delete;
  THeapCap& operator=(const THeapCap&) = delete;

private:
  static uint64_t DataInUse() {
    const std::string status = ReadFileBytes("/proc/self/status");
    const size_t at = status.find("VmData:");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + 7)) * 1024;
  }
  rlimit saved_{};
};

// Two records of 65535 bytes under a header that claims 0xFFFFFFFF of them, with a
// memo: the open and walks with and without the record cache work within a few
// megabytes (the file, one record buffer, a cache block of 64 records), far below
// the 256 TB claimed; the writes that the damaged count refuses allocate no more.
TEST(HostileTableMemory, HugeRecordSizeAndCountAllocateOnlyWhatTheFileHolds) {
#ifdef DBF_HOSTILE_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory counts against the heap cap";
#else
  std::string dbf(32, '\0');
  dbf[0] = char(0x83);
  StoreLE(dbf, 4, 4, 0xFFFFFFFF);
  StoreLE(dbf, 8, 2, 32 * 3 + 1);
  StoreLE(dbf, 10, 2, 0xFFFF);
  for (const auto& [name, type, length] : {std::tuple{"TEXT", 'C', 255}, std::tuple{"NOTE", 'M', 10}}) {
    std::string descriptor(32, '\0');
    std::memcpy(descriptor.data(), name, std::strlen(name));
    descriptor[11] = type;
    descriptor[16] = char(length);
    dbf += descriptor;
  }
  dbf += '\x0D';
  for (char mark : {' ', '*'}) {
    std::string record(0xFFFF, ' ');
    record[0] = mark;
    record.replace(256, 10, "         1");
    dbf += record;
  }
  std::string dbt(512, '\0');
  StoreLE(dbt, 0, 4, 1);
  dbt += "memo text\x1A";

  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  files.SetFile(kBase + ".dbf", dbf);
  files.SetFile(kBase + ".dbt", dbt);
  const THeapCap cap(uint64_t(256) << 20);
  for (const uint16_t cacheBlock : {uint16_t(0), uint16_t(64)}) {
    TDBF_Data table;
    table.CacheBlock = cacheBlock;
    ASSERT_TRUE(Guarded("open", [&] { ASSERT_TRUE(table.Open(kBase, "r", 0, true, true)); }));
    EXPECT_TRUE(table.IsDamaged());
    EXPECT_EQ(table.RecordCount(), 2u);
    uint32_t walked = 0;
    EXPECT_TRUE(Guarded("walk", [&] {
      for (table.First(true); !table.Eof() && walked < 3; table.Next(true)) {
        Variant value;
        for (uint8_t i = 0; i < table.FieldCount(); ++i) table.GetFieldByIndex(i, value);
        ++walked;
      }
    }));
    EXPECT_EQ(walked, 2u);
    table.Close();
  }
  // The count says more records than the file holds: the table is read, not
  // written, and the refusals allocate nothing near the header's sizes either.
  const std::string dbfBefore = files.FileBytes(kBase + ".dbf");
  TDBF_Data writer;
  EXPECT_FALSE(writer.Open(kBase, "rw", 0, true, true));
  EXPECT_EQ(writer.RefusalReason(), writer.DamageReason());
  EXPECT_THROW(PackRecords(kBase), ETableRefusedError);
  EXPECT_THROW(PackMemo(kBase), ETableRefusedError);
  EXPECT_EQ(files.FileBytes(kBase + ".dbf"), dbfBefore);
  EXPECT_EQ(files.FileBytes(kBase + ".dbt"), dbt);
#endif
}

}  // namespace

