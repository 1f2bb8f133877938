// Kills during single writes: the writer runs in a child that ends at its n-th
// call of a kind (before the call reaches the file), for every n; the table then
// opens with the old or the new state whole, memo texts included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

std::string Text(size_t n, char first) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += char(first + i % 26);
  return text;
}

// NAME C(10) and NOTE M(10), three records with memo texts of 1,500 characters.
void MakeMemoTable(const std::string& base, bool binary) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 10, 0, binary);
  AddField(list, "NOTE", 'M', 10, 0, binary);
  CreateTableFileWithoutLog(base, list, binary);
  TDBF_Data table(base, "rw", 0, true, true);
  for (int i = 0; i < 3; ++i) {
    table.Append(true);
    table.SetFieldByIndex(0, Variant("R" + std::to_string(i + 1)));
    table.SetFieldByIndex(1, Variant(Text(1500, char('a' + i))));
    table.WriteCurrent(true, false);
  }
  table.Close();
}

std::vector<std::string> TableState(const std::string& base) {
  TDBF_Data table(base, "r", 0, true, true);
  if (!table.IsOpen()) return {"not opened"};
  std::vector<std::string> state;
  Variant value;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    state.push_back(table.IsDeleted() ? "*" : " ");
    for (uint8_t i = 0; i < table.FieldCount(); ++i) {
      table.GetFieldByIndex(i, value);
      state.push_back(VariantToText(value));
    }
  }
  return state;
}

struct TOperation {
  const char* name;
  std::function<void(TDBF_Data& table)> run;
};

const std::vector<TOperation> Operations = {
    {"cell edit", [](TDBF_Data& t) {
       t.GoToRecord(2);
       t.SetFieldByIndex(0, Variant("EDITED"));
       t.WriteCurrent(true, false);
     }},
    {"memo edit", [](TDBF_Data& t) {
       t.GoToRecord(2);
       t.SetFieldByIndex(1, Variant(Text(5000, 'A')));
       t.WriteCurrent(true, false);
     }},
    {"append with memo", [](TDBF_Data& t) {
       t.Append(true);
       t.SetFieldByIndex(0, Variant("NEW"));
       t.SetFieldByIndex(1, Variant(Text(2000, 'n')));
       t.WriteCurrent(true, false);
     }},
    {"deletion toggle", [](TDBF_Data& t) {
       t.GoToRecord(1);
       t.SetDeleted(true);
       t.WriteCurrent(true, false);
     }},
};

TEST(KillSweep, EveryWriteCallOfEverySingleWriteLeavesTheOldOrTheNewState) {
  for (bool binary : {false, true}) {
    for (const TOperation& operation : Operations) {
      TTempDir dir;
      const std::string base = dir.Path("t");
      MakeMemoTable(base, binary);
      const std::string dataBefore = ReadFileBytes(base + ".dbf");
      const std::string memoBefore = ReadFileBytes(base + ".dbt");
      const std::vector<std::string> old = TableState(base);
      TFailingFileClass counting(PosixFileClass());
      {
        TFileClassGuard guard(counting);
        TDBF_Data table(base, "rw", 0, true, true);
        counting.Reset();
        operation.run(table);
        table.Close();
      }
      const std::vector<std::string> stored = TableState(base);
      ASSERT_NE(stored, old) << operation.name;
      for (TFileCall call : {TFileCall::Write, TFileCall::Flush, TFileCall::Seek}) {
        const uint32_t calls = counting.CallCount(call);
        for (uint32_t n = 1; n <= calls; ++n) {
          SCOPED_TRACE(testing::Message() << operation.name << (binary ? " binary" : " plain")
                                          << " call kind " << int(call) << " number " << n);
          WriteFileBytes(base + ".dbf", dataBefore);
          WriteFileBytes(base + ".dbt", memoBefore);
          const int status = RunInChild([&] {
            TFailingFileClass killing(PosixFileClass());
            TFileClassGuard guard(killing);
            TDBF_Data table(base, "rw", 0, true, true);
            killing.EndProcessAtNth(call, n);
            operation.run(table);
            table.Close();
            return 0;
          });
          ASSERT_TRUE(status == KilledExitCode || status == 0) << "status " << status;
          // Compared as a flag: a failure would print every memo text.
          const std::vector<std::string> state = TableState(base);
          EXPECT_TRUE(state == old || state == stored) << "status " << status;
        }
      }
    }
  }
}

// A creation killed anywhere leaves the table it replaces, or the new one whole.
TEST(KillSweep, CreationKilledAnywhereLeavesTheOldOrTheNewTable) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeMemoTable(base, false);
  const std::string dataBefore = ReadFileBytes(base + ".dbf");
  const std::string memoBefore = ReadFileBytes(base + ".dbt");
  const std::vector<std::string> old = TableState(base);
  TDBF_Fields list;
  AddField(list, "OTHER", 'C', 30, 0, false);
  AddField(list, "TEXT", 'M', 10, 0, false);
  const auto create = [&] { CreateTableFileWithoutLog(base, list, false); };
  TFailingFileClass counting(PosixFileClass());
  {
    TFileClassGuard guard(counting);
    create();
  }
  const std::vector<std::string> made = TableState(base);
  const auto fieldsOf = [](const std::string& b) {
    TDBF_Data table(b, "r", 0, true, true);
    return table.FieldCount() > 0 ? table.FieldName(0) : std::string("none");
  };
  ASSERT_EQ(fieldsOf(base), "OTHER");
  for (TFileCall call : {TFileCall::CreateNew, TFileCall::Write, TFileCall::Flush, TFileCall::Rename}) {
    const uint32_t calls = counting.CallCount(call);
    for (uint32_t n = 1; n <= calls; ++n) {
      SCOPED_TRACE(testing::Message() << "call kind " << int(call) << " number " << n);
      WriteFileBytes(base + ".dbf", dataBefore);
      WriteFileBytes(base + ".dbt", memoBefore);
      const int status = RunInChild([&] {
        TFailingFileClass killing(PosixFileClass());
        TFileClassGuard guard(killing);
        killing.EndProcessAtNth(call, n);
        create();
        return 0;
      });
      ASSERT_EQ(status, KilledExitCode);
      const std::string fields = fieldsOf(base);
      EXPECT_TRUE((fields == "NAME" && TableState(base) == old) || (fields == "OTHER" && TableState(base) == made))
          << "fields " << fields;
    }
  }
}

}  // namespace
