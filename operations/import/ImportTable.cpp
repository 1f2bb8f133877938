// The import walks the source once: for the preview with nothing but the checks,
// for the write with every record made in a block and appended to the copy of the
// table. The losses the write meets decide, before the switch, whether it goes on.
#include "operations/import/ImportTable.h"

#include <cerrno>
#include <memory>

#include "engine/ChangeLog.h"
#include "engine/CodePageIconv.h"
#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/FileSwitch.h"
#include "engine/TableReplace.h"
#include "foundation/CodePage.h"
#include "foundation/Cp1251Text.h"
#include "foundation/PathCase.h"
#include "operations/import/TextRecoder.h"

namespace {

// Records are made and written in blocks of about this many bytes.
const size_t BlockBytes = size_t(256) << 10;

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

// Makes each new record from a row of the source.
class TRowFiller {
public:
  TRowFiller(TDBF_Data& table, TTableCodePage tableCodePage, const TImportSource& source, TImportSurvey& survey)
      : binary_(table.IsBinaryFormat()),
        family_(table.Family()),
        tableCodePage_(tableCodePage),
        sourceCodePage_(source.CodePage()),
        decimal_(source.Decimal()),
        recoder_(source.CodePage(), tableCodePage) {
    table.GetFieldList(fields_);
    survey.Match = MatchFields(fields_, tableCodePage, binary_, family_, source.Columns(), source.CodePage());
    survey.SourceCodePage = source.CodePage();
    for (const std::string& column : source.Columns())
      survey.Columns.push_back(Utf8ToCp1251(CodePageToUtf8(column, source.CodePage())));
    for (TDBF_Field& field : fields_.Items) {
      field.Name = Utf8ToCp1251(CodePageToUtf8(field.Name, tableCodePage));
      survey.FieldNames.push_back(field.Name);
    }
    match_ = survey.Match;
  }

  // Checks the row's values and, with a target (its buffer holding a blank
  // record), stores them there.
  void Fill(const std::vector<std::string>& values, uint32_t row, TLossPreview& losses, TDBF_Data* target) {
    for (size_t i = 0; i < fields_.Items.size(); ++i) {
      const int column = match_.ColumnOfField[i];
      if (column < 0) continue;
      const TDBF_Field& field = fields_.Items[i];
      // An empty value of a field that may be null is the null that gave it.
      if (values[size_t(column)].empty()) {
        if (target != nullptr && field.NullBit >= 0) target->SetFieldValue(Variant(), field);
        continue;
      }
      const bool complete = ProgramText(values[size_t(column)], text_);
      if (!complete)
        losses.Note({row, field.Name, Utf8ToCp1251(CodePageToUtf8(values[size_t(column)], sourceCodePage_)), text_, true});
      shown_ = text_;
      if (!CheckerFormOf(text_, field, binary_, family_, decimal_)) {
        losses.Note({row, field.Name, shown_, std::string(), false});
        continue;
      }
      try {
        StoreCheckedText(text_, field, binary_, family_, row, losses, target, &shown_);
      } catch (const EConvertError&) {
        // The family's codec refuses it (a binary type's value out of its range):
        // the field stays blank, and the import lists it as any value it loses.
        losses.Note({row, field.Name, shown_, std::string(), false});
      }
    }
    if (target != nullptr && match_.DeletedColumn >= 0)
      target->SetDeleted(IsDeletedMarkText(values[size_t(match_.DeletedColumn)]));
  }

private:
  // The value in the program's 1251 (866 tables store it back in 866); false when
  // a character had no place in the table's code page.
  bool ProgramText(const std::string& value, std::string& text) {
    const bool complete = recoder_.Recode(value, text);
    if (tableCodePage_ == TableCodePage866)
      for (char& c : text) c = char(Dos866ToWin1251Char(uint8_t(c)));
    return complete;
  }

  bool binary_;
  TTableFamily family_;
  TTableCodePage tableCodePage_;
  TTableCodePage sourceCodePage_;
  char decimal_;
  TTextRecoder recoder_;
  TDBF_Fields fields_;
  TFieldMatch match_;
  std::string text_;
  std::string shown_;  // the value as the source gives it (in 1251), for the losses
};

std::string BaseOfDataFile(const std::string& dataFile) { return dataFile.substr(0, dataFile.size() - 4); }

// A new record of the table: every field blank (spaces, and the zero bytes of the
// binary formats' fields), not the window's defaults of a new record.
std::vector<uint8_t> BlankImportRecord(TDBF_Data& table) {
  table.BlankRecord();
  std::vector<uint8_t> record(table.RecordBuffer().begin(), table.RecordBuffer().end());
  TDBF_Fields list;
  table.GetFieldList(list);
  for (const TDBF_Field& field : list.Items)
    if (!table.IsBinaryFormat() && !IsFoxProBinaryType(table.Family(), field.FieldType) &&
        (field.FieldType == 'D' || field.FieldType == 'L' || field.FieldType == 'N' || field.FieldType == 'F'))
      std::fill_n(record.begin() + field.Offset, field.Length, uint8_t(' '));
  return record;
}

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
  TRowFiller filler(table, codePage, source, survey);
  const std::string temporaryData = change.TemporaryName(0);
  table.First(false);
  WriteTableCopy(table, dataFile, temporaryData,
                 [&](uint8_t* records, uint32_t capacity) { return table.ReadRecordBlock(records, capacity); });
  if (memoFile != nullptr) CopyMemoFile(table, *memoFile, change.TemporaryName(1));

  TDBF_Data target;
  target.FlushMemoWrites = false;  // flushed once, before the switch makes any record refer to them
  OpenTableOrRaise(target, BaseOfDataFile(temporaryData), "rw", 0);
  target.CodePage = uint8_t(codePage);
  const size_t size = target.RecordSize();
  const uint32_t perBlock = uint32_t(std::max<size_t>(1, BlockBytes / size));
  std::vector<uint8_t> block(size_t(perBlock) * size + 1);
  const std::vector<uint8_t> blank = BlankImportRecord(target);
  std::vector<std::string> values;
  uint32_t filled = 0;
  while (source.Next(values)) {
    if (uint64_t(target.RecordCount()) + filled >= UINT32_MAX)
      throw EDbfError(Utf8ToCp1251("В таблице не может быть больше 4 294 967 295 записей"));
    target.LoadRecordBuffer(blank.data());
    filler.Fill(values, source.Row(), survey.Losses, &target);
    // Without force the first loss settles it: nothing will be written, and the
    // rest of the walk only counts.
    if (survey.Losses.Count > 0 && !force) {
      ++survey.Rows;
      while (source.Next(values)) {
        filler.Fill(values, source.Row(), survey.Losses, nullptr);
        ++survey.Rows;
      }
      target.ReleaseFiles();
      return;
    }
    target.CopyRecordBuffer(block.data() + size_t(filled) * size);
    ++survey.Rows;
    if (++filled == perBlock) {
      target.AppendRecordBlock(block.data(), filled);
      filled = 0;
    }
  }
  target.AppendRecordBlock(block.data(), filled);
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
  TRowFiller filler(table, codePage, *source, survey);
  std::vector<std::string> values;
  while (source->Next(values)) {
    filler.Fill(values, source->Row(), survey.Losses, nullptr);
    ++survey.Rows;
  }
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
