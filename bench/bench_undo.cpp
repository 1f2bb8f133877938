// Writes of several records as the table window makes them, through its checked write
// of all records or none (TTableSession::ChangeRecords: one journal, one flush).
// The undo of a replace over N records of a 100,000-record table is measured against
// the replace itself (the whole data file rewritten and switched in) and against
// writing the records back one by one, each flushed, as the undo wrote before. A
// paste into 3 records of the 1,000,000-record table is measured against one cell
// edit there and against the other safe way, rewriting the whole data file for it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/FileCopy.h"
#include "engine/DBF_File.h"
#include "engine/TableReplace.h"
#include "model/TableSession.h"
#include "operations/ReplaceMatches.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

constexpr uint32_t kReplaceTableRecords = 100000;
const std::vector<TFieldDef> kFields = {{"NAME", 'C', 20}, {"QTY", 'N', 6}};

// The records replaced: NAME "old" in records 1 .. matching, "keep" in the others.
std::string ReplaceTableBytes(uint32_t matching) {
  std::vector<std::string> records;
  records.reserve(kReplaceTableRecords);
  for (uint32_t n = 1; n <= kReplaceTableRecords; ++n) {
    std::string name = n <= matching ? "old" : "keep";
    std::string qty = std::to_string(n % 1000);
    records.push_back(name.append(20 - name.size(), ' ') + std::string(6 - qty.size(), ' ') + qty);
  }
  return TableImage(kFields, records, false);
}

TReplaceRequest OldToNew() {
  TReplaceRequest request;
  request.FieldName = "NAME";
  request.SearchText = "old";
  request.NewText = "new";
  request.Options = Context | TrimValue;
  return request;
}

// A fresh copy of the table with matching records to replace in folder.
std::string FreshReplaceTable(const TTempDir& folder, const std::string& bytes) {
  const std::string base = folder.Path("t");
  WriteFileBytes(base + ".dbf", bytes);
  return base;
}

// The replaced table loaded as the window holds it after the replace, and the undo
// of the replace as the window makes it: each changed record gets its field back
// (the value stored again, then the field's old bytes).
struct TUndoOfReplace {
  std::unique_ptr<TTableSession> Session;
  std::vector<TRecordChange> Changes;
};

TUndoOfReplace ReplaceForUndo(const std::string& base, const std::string& before) {
  if (!ReplaceMatches(base, OldToNew())) throw std::runtime_error("the replace failed");
  TUndoOfReplace undo{std::make_unique<TTableSession>(base), {}};
  if (!undo.Session->Load(0)) throw std::runtime_error("the table does not load");
  const size_t headerSize = size_t(Word16At(before, 8));
  const size_t recordSize = undo.Session->Rows()->RecordSize();
  for (uint32_t n = 1; n <= undo.Session->RecordCount(); ++n) {
    const uint8_t* now = undo.Session->Rows()->RecordBytes(int(n));
    std::vector<uint8_t> was(before.begin() + std::ptrdiff_t(headerSize + (n - 1) * recordSize),
                             before.begin() + std::ptrdiff_t(headerSize + n * recordSize));
    if (std::equal(was.begin(), was.end(), now)) continue;
    undo.Changes.push_back({n, std::vector<uint8_t>(now, now + recordSize), [was](TDBF_Data& table) {
                              table.SetFieldByIndex(0, Variant("old"));
                              table.LoadRecordBuffer(was.data());
                            }});
  }
  return undo;
}

void BM_ReplaceOverRecords(benchmark::State& state) {
  const std::string bytes = ReplaceTableBytes(uint32_t(state.range(0)));
  const TTempDir folder("dbf-bench-undo");
  for (auto _ : state) {
    state.PauseTiming();
    const std::string base = FreshReplaceTable(folder, bytes);
    state.ResumeTiming();
    if (!ReplaceMatches(base, OldToNew())) state.SkipWithError("the replace failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReplaceOverRecords)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoReplace(benchmark::State& state) {
  const std::string bytes = ReplaceTableBytes(uint32_t(state.range(0)));
  const TTempDir folder("dbf-bench-undo");
  for (auto _ : state) {
    state.PauseTiming();
    TUndoOfReplace undo = ReplaceForUndo(FreshReplaceTable(folder, bytes), bytes);
    if (undo.Changes.size() != size_t(state.range(0))) state.SkipWithError("the replace changed other records");
    state.ResumeTiming();
    if (undo.Session->ChangeRecords(undo.Changes) != TWriteResult::Written) state.SkipWithError("the undo was refused");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UndoReplace)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same records written back one by one, each flushed on its own.
void BM_UndoReplaceRecordByRecord(benchmark::State& state) {
  const std::string bytes = ReplaceTableBytes(uint32_t(state.range(0)));
  const TTempDir folder("dbf-bench-undo");
  for (auto _ : state) {
    state.PauseTiming();
    const std::string base = FreshReplaceTable(folder, bytes);
    TUndoOfReplace undo = ReplaceForUndo(base, bytes);
    state.ResumeTiming();
    TDBF_Data table(base, "rw", 0, true, true);
    for (const TRecordChange& change : undo.Changes) {
      table.GoToRecord(change.Record);
      change.Change(table);
      table.WriteCurrent(true, false);
    }
    table.Close();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UndoReplaceRecordByRecord)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A copy of the 1,000,000-record table, loaded as the window holds it; the pastes
// change it, so the shared table stays as it is.
struct TPasteTable {
  TPasteTable() {
    if (!CopyFile(BenchTableBasePath() + ".dbf", Base + ".dbf", true)) throw std::runtime_error("copy failed");
    Session = std::make_unique<TTableSession>(Base);
    if (!Session->Load(0)) throw std::runtime_error("the table does not load");
  }
  TTempDir Folder{"dbf-bench-paste"};
  std::string Base = Folder.Path("t");
  std::unique_ptr<TTableSession> Session;
};

TPasteTable& PasteTable() {
  static TPasteTable table;
  return table;
}

const uint32_t kPastedRecords[] = {10, 500000, 999990};

// A name in each pasted record, another at each call, checked against the loaded rows.
std::vector<TRecordChange> PasteChanges(TTableSession& session, int round) {
  std::vector<TRecordChange> changes;
  for (const uint32_t n : kPastedRecords) {
    const uint8_t* loaded = session.Rows()->RecordBytes(int(n));
    changes.push_back({n, std::vector<uint8_t>(loaded, loaded + session.Rows()->RecordSize()), [round](TDBF_Data& table) {
                         table.SetFieldByIndex(1, Variant("pasted " + std::to_string(round)));
                       }});
  }
  return changes;
}

void BM_PasteThreeRecords(benchmark::State& state) {
  TTableSession& session = *PasteTable().Session;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<TRecordChange> changes = PasteChanges(session, ++round);
    state.ResumeTiming();
    if (session.ChangeRecords(changes) != TWriteResult::Written) state.SkipWithError("the paste was refused");
  }
}
BENCHMARK(BM_PasteThreeRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one cell edit of the same table (open, write, flush, close).
void BM_CellEditOfLargeTable(benchmark::State& state) {
  TTableSession& session = *PasteTable().Session;
  int round = 0;
  for (auto _ : state) {
    const std::string name = "edited " + std::to_string(++round);
    if (session.ChangeRecord(10, [&](TDBF_Data& table) { table.SetFieldByIndex(1, Variant(name)); }) !=
        TWriteResult::Written)
      state.SkipWithError("the edit was refused");
  }
}
BENCHMARK(BM_CellEditOfLargeTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// The paste by the replace step instead: the whole data file written anew with the
// three records changed and switched in.
void BM_PasteThreeRecordsByRewrite(benchmark::State& state) {
  const std::string& base = PasteTable().Base;
  for (auto _ : state) {
    TDBF_Data table(base, "rw", 0, true, true);
    const size_t recordSize = table.RecordSize();
    std::vector<uint8_t> pasted(recordSize, ' ');
    uint32_t fed = 0;
    table.First(false);
    ReplaceTableFile(table, [&](uint8_t* records, uint32_t capacity) {
      const uint32_t got = table.ReadRecordBlock(records, capacity);
      for (const uint32_t n : kPastedRecords)
        if (n > fed && n <= fed + got) std::memcpy(records + size_t(n - fed - 1) * recordSize, pasted.data(), recordSize);
      fed += got;
      return got;
    });
  }
}
BENCHMARK(BM_PasteThreeRecordsByRewrite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
