// The import walks the source once, its records made in blocks (ImportRows.h): the
// preview only counts their losses, the write appends them to the copy of the table.
// The losses the write meets decide, before the switch, whether it goes on.
#include "operations/import/ImportTable.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/ChangeLog.h"
#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/FileSwitch.h"
#include "engine/TableReplace.h"
#include "foundation/Cp1251Text.h"
#include "foundation/PathCase.h"
#include "operations/import/ImportRows.h"

namespace {

bool HasMemoField(const TDBF_Data& table) {
  TDBF_Fields list;
  table.GetFieldList(list);
  for (const TDBF_Field& field : list.Items)
    if (field.FieldType == 'M' || (field.FieldType == 'B' && !IsFoxProFamily(table.Family())) ||
        (IsFoxProFamily(table.Family()) && (field.FieldType == 'G' || field.FieldType == 'W')))
      return true;
  return false;
}

// The table opened with the code page it keeps its text in, so that values are
// stored from the program's 1251; the code pages beyond 866 and 1251 are refused.
TTableCodePage OpenTarget(TDBF_Data& table, const std::string& basePath, const std::string& mode) {
  OpenTableOrRaise(table, basePath, mode, 0);
  uint8_t header[TableHeaderBytes];
  table.GetHeader(header);
  const TTableCodePage codePage = DetectTableCodePage(header, basePath).CodePage;
  if (IsOtherCodePage(codePage))
    throw EDbfError(Utf8ToCp1251("Импорт пишет тексты в таблицы кодовых страниц 866 и 1251, а у этой таблицы ") +
                    CodePageName(codePage));
  table.CodePage = uint8_t(codePage);
  return codePage;
}

// The losses of a block behind those noted before.
void NoteLosses(TLossPreview& losses, const TLossPreview& more) {
  for (const TValueLoss& loss : more.First) losses.Note(loss);
  losses.Count += more.Count - more.First.size();
}

std::string BaseOfDataFile(const std::string& dataFile) { return dataFile.substr(0, dataFile.size() - 4); }

// Copies the table's memo file whole to a new file at path, flushed. The bytes are
// read through the table, which holds the file locked.
void CopyMemoFile(TDBF_Data& table, const std::string& memoFile, const std::string& path) {
  std::unique_ptr<TFileHandle> to = TFileHandle::NewFile();
  errno = 0;
  if (!to->CreateExclusive(path)) RaiseFileError("create", path);
  const int64_t size = table.MemoFileSize();
  if (size < 0) RaiseFileError("read", memoFile);
  std::vector<char> buffer(size_t(1) << 20);
  for (int64_t at = 0; at < size;) {
    errno = 0;
    const int32_t got = table.ReadMemoFileAt(at, buffer.data(), int32_t(std::min<int64_t>(size - at, buffer.size())));
    if (got <= 0) RaiseFileError("read", memoFile);
    WriteAllBytes(*to, path, buffer.data(), size_t(got));
    at += got;
  }
  errno = 0;
  if (!to->Flush()) RaiseFileError("flush", path);
  CopyFileAccess(memoFile, path);
}

// Writes the copy of the table with the new records at the switch's temporary
// names: the data file (first name) and, with a memo file, the memo file (second).
void WriteImportedTable(TDBF_Data& table, TTableCodePage codePage, TImportSource& source, TFileSwitch& change,
                        const std::string& dataFile, const std::string* memoFile, TImportSurvey& survey,
                        bool force) {
  const std::string temporaryData = change.TemporaryName(0);
  table.First(false);
  WriteTableCopy(table, dataFile, temporaryData,
                 [&](uint8_t* records, uint32_t capacity) { return table.ReadRecordBlock(records, capacity); });
  if (memoFile != nullptr) CopyMemoFile(table, *memoFile, change.TemporaryName(1));

  TDBF_Data target;
  target.FlushMemoWrites = false;  // flushed once, before the switch makes any record refer to them
  OpenTableOrRaise(target, BaseOfDataFile(temporaryData), "rw", 0);
  target.CodePage = uint8_t(codePage);
  TDBF_Fields list;
  target.GetFieldList(list);
  std::vector<TDBF_Field> memoFields;
  for (const TDBF_Field& field : list.Items)
    if (IsMemoTextField(field)) memoFields.push_back(field);
  const size_t size = target.RecordSize();
  bool refused = false;
  FillBlocks(target, codePage, source, survey, [&](TFilledBlock& block) {
    NoteLosses(survey.Losses, block.Losses);
    survey.Rows += block.Rows;
    // Without force the first loss settles it: nothing will be written, and the
    // rest of the walk only counts.
    refused = refused || (survey.Losses.Count > 0 && !force);
    if (refused) return;
    if (uint64_t(target.RecordCount()) + block.Rows >= UINT32_MAX)
      throw EDbfError(Utf8ToCp1251("В таблице не может быть больше 4 294 967 295 записей"));
    if (!memoFields.empty())
      for (uint32_t r = 0; r < block.Rows; ++r) {
        uint8_t* record = block.Records.data() + size_t(r) * size;
        target.LoadRecordBuffer(record);
        for (size_t k = 0; k < memoFields.size(); ++k) {
          const std::string& text = block.Memos[size_t(r) * memoFields.size() + k];
          if (!text.empty()) target.SetFieldValue(Variant(text), memoFields[k]);
        }
        // The record alone: the buffer's spare byte would land on the next one.
        std::memcpy(record, target.RecordBuffer().data(), size);
      }
    target.AppendRecordBlock(block.Records.data(), block.Rows);
  });
  if (refused) {
    target.ReleaseFiles();
    return;
  }
  target.FlushAppendedRecords();
  errno = 0;
  if (memoFile != nullptr && !target.FlushMemoFile()) RaiseFileError("flush", change.TemporaryName(1));
  target.ReleaseFiles();
  survey.Written = true;
}

// The source, refused when it is the table itself (its records would be read
// while they are replaced).
std::unique_ptr<TImportSource> OpenSourceOf(const std::string& basePath, const TImportFrom& from) {
  if (IsTablePath(from.Path) &&
      CanonicalFolder(FolderOf(LinkTarget(from.Path))) + "/" + FileNameOf(LinkTarget(from.Path)) ==
          CanonicalFolder(FolderOf(LinkTarget(basePath + ".dbf"))) + "/" + FileNameOf(LinkTarget(basePath + ".dbf")))
    throw EDbfError(Utf8ToCp1251("Таблицу нельзя импортировать в неё саму"));
  return OpenImportSource(from);
}

}  // namespace

TImportSurvey PreviewImport(const std::string& basePath, const TImportFrom& from) {
  TDBF_Data table;
  const TTableCodePage codePage = OpenTarget(table, basePath, "r");
  const std::unique_ptr<TImportSource> source = OpenSourceOf(basePath, from);
  TImportSurvey survey;
  if (const TCsvDialect* dialect = CsvDialectOf(*source)) survey.Dialect = *dialect;
  FillBlocks(table, codePage, *source, survey, [&](TFilledBlock& block) {
    NoteLosses(survey.Losses, block.Losses);
    survey.Rows += block.Rows;
  });
  return survey;
}

TImportSurvey ImportIntoTable(const std::string& basePath, const TImportFrom& from, bool force) {
  TDBF_Data table;
  const TTableCodePage codePage = OpenTarget(table, basePath, "rw");
  const std::unique_ptr<TImportSource> source = OpenSourceOf(basePath, from);
  TImportSurvey survey;
  if (const TCsvDialect* dialect = CsvDialectOf(*source)) survey.Dialect = *dialect;

  const std::string dataFile = LinkTarget(basePath + ".dbf");
  std::vector<std::string> targets = {dataFile};
  std::string memoFile;
  if (HasMemoField(table)) {
    const std::string memoName = ResolveExistingName(table.MemoPath());
    // Texts could not go where the records refer: the memo file is missing, or the
    // open passed over it (another program holds it, no rights).
    errno = 0;
    if (!table.MemoProblem().empty()) throw ETableRefusedError(table.MemoProblem());
    if (!table.IsMemoFileOpen() && !table.ReopenMemoFile()) RaiseFileError("open memo file", memoName);
    memoFile = LinkTarget(memoName);
    targets.push_back(memoFile);
  }
  {
    TFileSwitch change(SwitchMarkerOf(dataFile), targets);
    WriteImportedTable(table, codePage, *source, change, dataFile, memoFile.empty() ? nullptr : &memoFile, survey,
                       force);
    if (!survey.Written) return survey;
    // The table stays open, and locked, until the new one has taken its place.
    change.Commit();
    table.ReleaseFiles();
  }
  AppendWholeFileLogLine(basePath, " Import, " + std::to_string(survey.Rows) + " records", false);
  return survey;
}
