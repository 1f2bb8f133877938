// The damaged and foreign files of tests/data/damaged (made by make_tables.py from
// peer-written tables): each is refused with a reason, opens for reading only, or
// opens with its memo file said to be missing, as its case says; and no writing
// command (cell edit, memo edit, append, deletion mark, both packs, sort, replace,
// creation over it) changes a byte of its files or leaves a file beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "operations/BufSort.h"
#include "operations/ReplaceMatches.h"
#include "tests/support/DamagedTables.h"
#include "tests/support/ReadAll.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

enum class TExpect { Refused, ReadOnly, MemoMissing, Writable };

struct TDamagedFile {
  const char* Name;  // base name in DamagedTablesDir()
  TExpect Expect;
};

// Every file of the folder has its case; Writable ones carry faults of their values
// and memo references only, which the check reports.
const TDamagedFile DamagedFiles[] = {
    {"patched_header_size_5000", TExpect::ReadOnly},
    {"patched_count_too_large", TExpect::ReadOnly},
    {"patched_last_record_cut", TExpect::ReadOnly},
    {"patched_no_terminator", TExpect::ReadOnly},
    {"patched_count_plus_one_no_end_byte", TExpect::ReadOnly},
    {"patched_memo_file_missing", TExpect::MemoMissing},
    {"patched_memo_references_past_end", TExpect::Writable},
    {"patched_values_that_do_not_read", TExpect::Writable},
    {"patched_empty_file", TExpect::Refused},
    {"patched_all_ff", TExpect::Refused},
    {"patched_header_size_12", TExpect::Refused},
    {"patched_stub_100", TExpect::Refused},
    {"patched_text_file", TExpect::Refused},
};

// The first field of the type, -1 when none (the field list of a refused file is
// empty).
int FieldOfType(const std::string& base, bool memo) {
  TDBF_Data table(base, "r", 0, true, true);
  for (uint8_t i = 0; i < table.FieldCount(); ++i) {
    TDBF_Fields fields;
    table.GetFieldList(fields);
    if ((fields.Items[i].FieldType == 'M') == memo) return i;
  }
  return -1;
}

// One record changed through its own table object, as the window does it.
void ChangeRecord(const std::string& base, const std::function<void(TDBF_Data&)>& change) {
  TDBF_Data table(base, "rw", 0, true, true);
  if (!table.IsOpen()) return;
  table.GoToRecord(1);
  change(table);
  table.WriteCurrent(true, false);
  table.Close();
}

struct TCommand {
  const char* Name;
  bool ForMemoMissing;  // also run on a table whose memo file is missing
  std::function<void(const std::string& base)> Run;
};

const std::vector<TCommand>& WritingCommands() {
  static const std::vector<TCommand> commands = {
      {"cell edit", false,
       [](const std::string& base) {
         const int field = FieldOfType(base, false);
         ChangeRecord(base, [&](TDBF_Data& t) { t.SetFieldByIndex(uint8_t(std::max(field, 0)), Variant("1")); });
       }},
      {"memo edit", true,
       [](const std::string& base) {
         const int field = FieldOfType(base, true);
         if (field >= 0)
           ChangeRecord(base, [&](TDBF_Data& t) { t.SetFieldByIndex(uint8_t(field), Variant("new text")); });
       }},
      {"append", false,
       [](const std::string& base) {
         TDBF_Data table(base, "rw", 1, true, true);
         if (!table.IsOpen()) return;
         table.Append(true);
         table.WriteCurrent(true, false);
         table.Close();
       }},
      {"deletion mark", false,
       [](const std::string& base) { ChangeRecord(base, [](TDBF_Data& t) { t.SetDeleted(!t.IsDeleted()); }); }},
      {"record pack", false, [](const std::string& base) { PackRecords(base); }},
      {"memo pack", false, [](const std::string& base) { PackMemo(base); }},
      {"sort", false,
       [](const std::string& base) {
         TDBF_Data table(base, "r", 0, true, true);
         const std::string field = table.FieldName(0);
         table.Close();
         CBufSort sort;
         sort.Load(base, field, "", "", "");
         sort.Sort(true, nullptr);
         sort.WriteBack(base);
       }},
      {"replace", true,
       [](const std::string& base) {
         const int memo = FieldOfType(base, true);
         TDBF_Data table(base, "r", 0, true, true);
         TReplaceRequest request;
         request.FieldName = table.FieldName(uint8_t(std::max(memo, 0)));
         table.Close();
         // Matches every memo field that says its text is missing.
         request.SearchText = "memo";
         request.NewText = "x";
         request.Options = Context | IgnoreCase;
         request.CodePage = TableCodePage1251;
         ReplaceMatches(base, request);
       }},
      {"create over it", false,
       [](const std::string& base) {
         TDBF_Fields list;
         AddField(list, "NEW", 'C', 5, 0, false);
         CreateTableFile(base, list, false);
       }},
  };
  return commands;
}

TEST(DamagedFiles, EveryFileOfTheFolderHasItsCase) {
  std::set<std::string> named;
  for (const TDamagedFile& f : DamagedFiles) named.insert(f.Name);
  std::set<std::string> there;
  for (const auto& entry : fs::directory_iterator(DamagedTablesDir()))
    if (entry.path().extension() == ".dbf") there.insert(entry.path().stem().string());
  EXPECT_EQ(there, named);
}

class DamagedFile : public ::testing::TestWithParam<TDamagedFile> {};

TEST_P(DamagedFile, OpensAsItsCaseSaysWithItsReason) {
  const TDamagedFile& c = GetParam();
  const TTempDir dir;
  const std::string base = CopyDamagedTable(dir, c.Name);
  TDBF_Data reader;
  const bool opened = reader.Open(base, "r", 0, true, true);
  ASSERT_EQ(opened, c.Expect != TExpect::Refused) << reader.RefusalReason();
  if (!opened) {
    EXPECT_FALSE(reader.RefusalReason().empty());
    return;
  }
  EXPECT_TRUE(reader.RefusalReason().empty());
  EXPECT_EQ(reader.IsDamaged(), c.Expect == TExpect::ReadOnly) << reader.DamageReason();
  EXPECT_EQ(!reader.MemoProblem().empty(), c.Expect == TExpect::MemoMissing);
  reader.Close();
  TDBF_Data writer;
  EXPECT_EQ(writer.Open(base, "rw", 0, true, true), c.Expect != TExpect::ReadOnly);
  if (c.Expect == TExpect::ReadOnly) {
    EXPECT_FALSE(writer.RefusalReason().empty());
  }
}

TEST_P(DamagedFile, NoWritingCommandChangesAByte) {
  const TDamagedFile& c = GetParam();
  if (c.Expect == TExpect::Writable) GTEST_SKIP() << "its faults are the check's";
  for (const TCommand& command : WritingCommands()) {
    if (c.Expect == TExpect::MemoMissing && !command.ForMemoMissing) continue;
    SCOPED_TRACE(command.Name);
    const TTempDir dir;
    const std::string base = CopyDamagedTable(dir, c.Name);
    const auto before = FolderBytes(dir.Path(""));
    try {
      command.Run(base);
    } catch (const EDbfError&) {
      // Refused: what counts is that nothing changed.
    }
    EXPECT_EQ(FolderBytes(dir.Path("")), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, ::testing::ValuesIn(DamagedFiles),
                         [](const ::testing::TestParamInfo<TDamagedFile>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
