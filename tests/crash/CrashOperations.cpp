#include "tests/crash/CrashOperations.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/DBF_File.h"
#include "engine/MemoBlockField.h"
#include "engine/MemoReadWindow.h"
#include "model/TableSession.h"
#include "operations/AlterTable.h"
#include "operations/BufSort.h"
#include "operations/CodePageChange.h"
#include "operations/ReplaceMatches.h"
#include "operations/TableRepair.h"
#include "operations/export/TableExport.h"
#include "operations/import/ImportTable.h"
#include "tests/support/TempDir.h"

namespace {

const uint8_t NameField = 0, QtyField = 1, DayField = 2, NoteField = 4;

std::string TableOf(const std::string& folder) { return folder + "/t"; }

// The cell edit and deletion mark of the table window: one record changed through
// its own table object, one open attempt.
template <typename TChange>
bool ChangeRecord(const std::string& folder, uint32_t n, TChange change) {
  TDBF_Data table(TableOf(folder), "rw", 0, true, true);
  if (!table.IsOpen()) return false;
  table.GoToRecord(n);
  change(table);
  table.WriteCurrent(true, false);
  table.Close();
  return true;
}

bool EditCell(const std::string& folder, TCrashFormat) {
  return ChangeRecord(folder, 150, [](TDBF_Data& table) {
    table.SetFieldByIndex(NameField, Variant(std::string("\xCF\xF0\xE0\xE2\xEA\xE0")));  // "Правка"
  });
}

// A text of many blocks moves behind the last block in use.
bool EditMemoLonger(const std::string& folder, TCrashFormat) {
  return ChangeRecord(folder, 151, [](TDBF_Data& table) {
    table.SetFieldByIndex(NoteField, Variant(std::string(5000, '\xE6')));
  });
}

// A shorter text is rewritten where the old one begins.
bool EditMemoShorter(const std::string& folder, TCrashFormat) {
  return ChangeRecord(folder, 152, [](TDBF_Data& table) {
    table.SetFieldByIndex(NoteField, Variant(std::string("\xEA\xEE\xF0\xEE\xF2\xEA\xEE")));  // "коротко"
  });
}

bool ToggleDeletion(const std::string& folder, TCrashFormat) {
  return ChangeRecord(folder, 77, [](TDBF_Data& table) { table.SetDeleted(!table.IsDeleted()); });
}

bool AppendRecord(const std::string& folder, TCrashFormat) {
  TDBF_Data table(TableOf(folder), "rw", 1, true, true);
  if (!table.IsOpen()) return false;
  table.Append(true);
  table.SetFieldByIndex(NameField, Variant(std::string("\xCD\xEE\xE2\xE0\xFF")));  // "Новая"
  table.SetFieldByIndex(QtyField, Variant(int64_t(5)));
  table.SetFieldByIndex(DayField, Variant(std::string("20241231")));
  table.SetFieldByIndex(NoteField, Variant(std::string(800, '\xE1')));
  table.WriteCurrent(true, false);
  table.Close();
  return true;
}

bool PackTableRecords(const std::string& folder, TCrashFormat) {
  PackRecords(TableOf(folder));
  return true;
}

bool PackTableMemo(const std::string& folder, TCrashFormat) {
  PackMemo(TableOf(folder));
  return true;
}

// The sort dialog: load, sort descending by the name, write back.
bool SortTable(const std::string& folder, TCrashFormat) {
  CBufSort sort;
  sort.Load(TableOf(folder), "NAME", "", "", "");
  sort.Sort(true, nullptr);
  sort.WriteBack(TableOf(folder));
  return true;
}

// The replace dialog: every live record whose name contains "7" gets a new memo text.
bool ReplaceMemos(const std::string& folder, TCrashFormat) {
  TReplaceRequest request;
  request.FieldName = "NOTE";
  request.SearchText = "7";
  request.NewText = "\xC7\xE0\xEC\xE5\xED\xE0";  // "Замена"
  request.Options = Context | TrimValue | IgnoreCase | SkipDeleted;
  return ReplaceMatches(TableOf(folder), request);
}

// The table window's paste into several records: a name and a memo text each in
// records 10, 150 and 299, written through the window's checked write of several
// records, all or none.
bool PasteRecords(const std::string& folder, TCrashFormat) {
  TTableSession session(TableOf(folder));
  if (!session.Load(0)) return false;
  std::vector<TRecordChange> changes;
  for (const uint32_t n : {10u, 150u, 299u}) {
    const uint8_t* loaded = session.Rows()->RecordBytes(int(n));
    changes.push_back({n, std::vector<uint8_t>(loaded, loaded + session.Rows()->RecordSize()), [n](TDBF_Data& table) {
                         table.SetFieldByIndex(NameField, Variant("\xC2\xF1\xF2\xE0\xE2\xEA\xE0 " + std::to_string(n)));  // "Вставка"
                         table.SetFieldByIndex(NoteField, Variant(std::string(700, '\xE2')));
                       }});
  }
  return session.ChangeRecords(changes) == TWriteResult::Written;
}

// The data file before the replace that ReplaceUndo undoes.
std::string BeforeReplacePath(const std::string& basePath) { return basePath + ".before"; }

// The start of ReplaceUndo: the replace dialog's replace done, the data file before
// it kept beside the table.
void ReplaceForUndo(const std::string& basePath, bool) {
  const std::string before = ReadFileBytes(basePath + ".dbf");
  ReplaceMemos(std::filesystem::path(basePath).parent_path().string(), TCrashFormat::Text);
  WriteFileBytes(BeforeReplacePath(basePath), before);
}

// The table window's undo of that replace: every record it changed gets its memo text
// back, as the undo restores a field (the text stored again, then the field's bytes
// pointing back to the old blocks), all records at once.
bool UndoReplace(const std::string& folder, TCrashFormat) {
  TTableSession session(TableOf(folder));
  if (!session.Load(0) || !session.Rows()) return false;
  const std::string before = ReadFileBytes(BeforeReplacePath(TableOf(folder)));
  const uint8_t* header = session.Header();
  const size_t headerSize = size_t(header[8] | header[9] << 8);
  const size_t recordSize = session.Rows()->RecordSize();
  std::vector<TRecordChange> changes;
  for (uint32_t n = 1; n <= session.RecordCount(); ++n) {
    const uint8_t* now = session.Rows()->RecordBytes(int(n));
    std::vector<uint8_t> was(before.begin() + std::ptrdiff_t(headerSize + (n - 1) * recordSize),
                             before.begin() + std::ptrdiff_t(headerSize + n * recordSize));
    if (std::equal(was.begin(), was.end(), now)) continue;
    changes.push_back({n, std::vector<uint8_t>(now, now + recordSize), [was](TDBF_Data& table) {
                         const std::vector<uint8_t> current(table.RecordBuffer().begin(),
                                                            table.RecordBuffer().begin() + table.RecordSize());
                         table.LoadRecordBuffer(was.data());
                         Variant text;
                         table.GetFieldByIndex(NoteField, text);
                         table.LoadRecordBuffer(current.data());
                         table.SetFieldByIndex(NoteField, text);
                         table.LoadRecordBuffer(was.data());
                       }});
  }
  if (changes.size() < 2) throw std::logic_error("the replace to undo changed fewer than two records");
  return session.ChangeRecords(changes) == TWriteResult::Written;
}

// The window's and the command line's export: the table read, OUT replaced whole.
template <TExportFormat Format>
bool ExportTo(const std::string& folder, TCrashFormat) {
  const std::unique_ptr<TDBF_Data> table = NewTableReadingMemosInWindow();
  if (!table->Open(TableOf(folder), "r", 0, true, true)) return false;
  TExportOptions options;
  options.Format = Format;
  options.Deleted = TDeletedRecords::Include;
  ExportTable(*table, TableCodePage866, options, folder + "/out." + ExportFormatName(Format));
  return true;
}

bool CreateTable(const std::string& folder, TCrashFormat format) {
  const bool binary = IsBinary(format);
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 20, 0, binary);
  AddField(list, "SUM", 'N', 10, 2, binary);
  AddField(list, "NOTE", 'M', 10, 0, binary);
  CreateTableFile(folder + "/new", list, binary);
  return true;
}

// The structure dialog: a wider name and a new number field; the memo texts go
// over into a new memo file.
bool AlterWiden(const std::string& folder, TCrashFormat) {
  TAlterPlan plan = PlanOfTable(TableOf(folder));
  ResizePlanField(plan, "NAME", 24, 0);
  AddPlanField(plan, "EXTRA", 'N', 5, 0);
  AlterTable(TableOf(folder), plan);
  return true;
}

// Values converted: the names become memo texts, the numbers texts, and the memo
// field moves first.
bool AlterRetype(const std::string& folder, TCrashFormat) {
  TAlterPlan plan = PlanOfTable(TableOf(folder));
  RetypePlanField(plan, "NAME", 'M', 10, 0);
  RetypePlanField(plan, "QTY", 'C', 8, 0);
  MovePlanField(plan, "NOTE", 0);
  AlterTable(TableOf(folder), plan);
  return true;
}

// The crash table's 866 texts and memos rewritten in 1251, and marked so.
bool ConvertCodePage(const std::string& folder, TCrashFormat) {
  ConvertTableCodePage(TableOf(folder), TableCodePage1251);
  return true;
}

// KOI8-R, which no header byte names: its .cpg switches in with the texts.
bool ConvertCodePageToKoi8r(const std::string& folder, TCrashFormat) {
  ConvertTableCodePage(TableOf(folder), TableCodePageKoi8R);
  return true;
}

// Only the header's language byte changes.
bool MarkCodePage(const std::string& folder, TCrashFormat) {
  MarkTableCodePage(TableOf(folder), TableCodePage1251);
  return true;
}

// The import of a CSV file beside the table: a few records with Cyrillic names and
// memo texts of one and of several blocks.
void WriteImportCsv(const std::string& basePath, bool) {
  std::string csv = "NAME,QTY,DAY,OK,NOTE\r\n";
  for (int i = 1; i <= 12; ++i)
    csv += "\xD0\x98\xD0\xBC\xD0\xBF\xD0\xBE\xD1\x80\xD1\x82 " + std::to_string(i) + "," + std::to_string(i * 3) +
           ",2024-03-" + std::to_string(10 + i) + "," + (i % 2 ? "true" : "false") + ",\"" +
           std::string(size_t(i) * 97, char('a' + i)) + "\r\n\"\"\xD0\xB6\"\"\"\r\n";
  WriteFileBytes(std::filesystem::path(basePath).parent_path().string() + "/in.csv", csv);
}

bool ImportCsv(const std::string& folder, TCrashFormat) {
  TImportFrom from;
  from.Path = folder + "/in.csv";
  return ImportIntoTable(TableOf(folder), from, false).Written;
}

// The import of another table: a copy of the crash table beside it, "src".
void CopyTableAsSource(const std::string& basePath, bool) {
  const std::string folder = std::filesystem::path(basePath).parent_path().string();
  for (const char* extension : {".dbf", ".dbt", ".fpt"})
    if (std::filesystem::exists(basePath + extension))
      std::filesystem::copy_file(basePath + extension, folder + "/src" + extension);
}

bool ImportTable(const std::string& folder, TCrashFormat) {
  TImportFrom from;
  from.Path = folder + "/src.dbf";
  return ImportIntoTable(TableOf(folder), from, false).Written;
}

// A copy broken off in the middle of the last record, and record 10 referring to a
// memo block far past the memo file's end: the repair drops the cut record, blanks
// the reference and adds the end byte.
void DamageForRepair(const std::string& basePath, bool) {
  TDBF_Fields fields;
  uint32_t recordOffset10 = 0, recordSize = 0, lastRecord = 0;
  bool binary = false;
  {
    TDBF_Data table(basePath, "r", 0, true, true);
    table.GetFieldList(fields);
    recordSize = table.RecordSize();
    recordOffset10 = table.HeaderSize() + 9 * recordSize;
    lastRecord = table.HeaderSize() + (table.RecordCount() - 1) * recordSize;
    binary = table.IsBinaryFormat();
  }
  std::string bytes = ReadFileBytes(basePath + ".dbf");
  StoreMemoBlockIn(reinterpret_cast<uint8_t*>(bytes.data()) + recordOffset10, recordSize, fields.Items[NoteField],
                   binary, 999999);
  bytes.resize(lastRecord + recordSize / 2);
  WriteFileBytes(basePath + ".dbf", bytes);
}

bool RepairDamagedTable(const std::string& folder, TCrashFormat) {
  return RepairTable(TableOf(folder), TRepairOptions()).Written;
}

}  // namespace

const std::vector<TCrashOperation>& CrashOperations() {
  static const std::vector<TCrashOperation> operations = {
      {"CellEdit", "t", EditCell},
      {"MemoEditLonger", "t", EditMemoLonger},
      {"MemoEditShorter", "t", EditMemoShorter},
      {"Append", "t", AppendRecord},
      {"DeletionToggle", "t", ToggleDeletion},
      {"RecordPack", "t", PackTableRecords},
      {"MemoPack", "t", PackTableMemo, true},
      {"SortWriteBack", "t", SortTable},
      {"Replace", "t", ReplaceMemos},
      {"PasteRecords", "t", PasteRecords},
      {"ReplaceUndo", "t", UndoReplace, false, nullptr, ReplaceForUndo},
      {"Create", "new", CreateTable, false, nullptr, nullptr, false},
      {"ExportCsv", "t", ExportTo<TExportFormat::Csv>, false, "out.csv"},
      {"ExportSqlite", "t", ExportTo<TExportFormat::Sqlite>, false, "out.sqlite"},
      {"Repair", "t", RepairDamagedTable, false, nullptr, DamageForRepair, false},
      {"AlterWiden", "t", AlterWiden, false, nullptr, nullptr, true, true},
      {"AlterRetype", "t", AlterRetype, false, nullptr, nullptr, true, true},
      {"CodePageConvert", "t", ConvertCodePage, false, nullptr, nullptr, true, true},
      {"CodePageConvertKoi8r", "t", ConvertCodePageToKoi8r, false, nullptr, nullptr, true, true, true},
      {"CodePageMark", "t", MarkCodePage, false, nullptr, nullptr, true, true},
      {"ImportCsv", "t", ImportCsv, false, nullptr, WriteImportCsv},
      {"ImportTable", "t", ImportTable, false, nullptr, CopyTableAsSource},
  };
  return operations;
}

void MakeOperationFolder(const TCrashOperation& operation, const std::string& folder, TCrashFormat format) {
  MakeCrashTable(folder + "/t", format);
  if (operation.Prepare) operation.Prepare(folder + "/t", IsBinary(format));
  if (operation.Output) WriteFileBytes(folder + "/" + operation.Output, OldOutputBytes);
}

TTableState OperationState(const TCrashOperation& operation, const std::string& folder) {
  TTableState state = ReadTableState(folder + "/" + operation.Target, operation.StateHasMemoSize);
  if (operation.Output) {
    const std::string path = folder + "/" + operation.Output;
    state.Output = std::filesystem::exists(path) ? ReadFileBytes(path) : "(no file)";
  }
  return state;
}
