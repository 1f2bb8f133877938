// The structure change: one walk over the old table's records makes each new
// record (and finds the values that do not go over whole); the rewrite writes the
// new records into a new table under the switch's temporary names.
#include "operations/AlterTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "engine/ChangeLog.h"
#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/FamilyTableCreate.h"
#include "engine/FileSwitch.h"
#include "engine/TableCodePage.h"
#include "engine/TableCreate.h"
#include "engine/ValueCheck.h"
#include "foundation/Cp1251Text.h"
#include "foundation/PathCase.h"
#include "operations/AlterRecords.h"

namespace {

// Records are made and written in blocks of about this many bytes.
const size_t BlockBytes = size_t(256) << 10;

bool HasMemoField(const TDBF_Fields& list, TTableFamily family, bool binary) {
  return std::any_of(list.Items.begin(), list.Items.end(),
                     [&](const TDBF_Field& field) { return IsMemoFieldType(family, binary, field.FieldType); });
}

// The table opened with the code page it keeps its text in, so that values read as
// the window shows them.
void OpenInItsCodePage(TDBF_Data& table, const std::string& basePath, const std::string& mode) {
  OpenTableOrRaise(table, basePath, mode);
  uint8_t header[TableHeaderBytes];
  table.GetHeader(header);
  // Texts of a code page other than 866 and 1251 go over byte for byte: the
  // program's 1251 would not hold all their characters.
  const TTableCodePage codePage = DetectTableCodePage(header, basePath).CodePage;
  table.CodePage = IsOtherCodePage(codePage) ? uint8_t(TableCodePage1251) : uint8_t(codePage);
  // The open passes over a memo file it cannot open (another program holds it, no
  // rights): its memo reads would then give block numbers for the texts.
  TDBF_Fields list;
  table.GetFieldList(list);
  const std::string memoPath = basePath + MemoExtensionOf(table.Family());
  errno = 0;
  if (HasMemoField(list, table.Family(), table.IsBinaryFormat()) && TFileHandle::Exists(memoPath) && !table.IsMemoFileOpen() &&
      !table.ReopenMemoFile())
    RaiseFileError("open memo file", ResolveExistingName(memoPath));
}

// Every record of source in turn, read in blocks straight from the data file: its
// bytes and its number (from 1).
void ForEachRecord(TDBF_Data& source, const std::function<void(const uint8_t*, uint32_t)>& visit) {
  const size_t size = source.RecordSize();
  const uint32_t perBlock = uint32_t(std::max<size_t>(1, BlockBytes / size));
  std::vector<uint8_t> block(size_t(perBlock) * size + 1);
  uint32_t record = 0;
  source.First(false);
  for (uint32_t got; (got = source.ReadRecordBlock(block.data(), perBlock)) > 0;)
    for (uint32_t i = 0; i < got; ++i) visit(block.data() + size_t(i) * size, ++record);
}

std::string BaseOfDataFile(const std::string& dataFile) {
  return dataFile.substr(0, dataFile.size() - std::string(".dbf").size());
}

// The new data file, empty, in the source's own header layout.
void WriteEmptyDataFile(TDBF_Data& source, const std::string& path, TDBF_Fields list, const TAlterPlan& plan) {
  uint8_t header[TableHeaderBytes];
  source.GetHeader(header);
  const uint8_t languageDriver = plan.Recoding ? plan.Recoding->LanguageDriver : header[LanguageDriverAt];
  const TTableFamily family = source.Family();
  if (family == TTableFamily::DBase) {
    WriteDataFile(path, path, list, source.IsBinaryFormat(), header[HeaderVersionAt],
                  languageDriver);
    return;
  }
  const std::vector<uint8_t> area = source.ReadHeaderArea();
  std::vector<TFamilyField> fields;
  for (size_t j = 0; j < list.Items.size(); ++j) {
    const int s = plan.Fields[j].Source;
    TFamilyField field = s >= 0 ? AutoIncrementOfArea(family, area, size_t(s)) : TFamilyField();
    field.Field = list.Items[j];
    fields.push_back(field);
  }
  WriteFamilyDataFile(path, family, fields, area, languageDriver);
}

// Writes the new table at the switch's temporary names: the data file (first
// temporary name) and, with memo fields, the memo file (the second).
void WriteNewTable(TDBF_Data& source, TRecordMaker& maker, TFileSwitch& change, const std::string& dataFile,
                   const std::string& memoFile, bool memo, TLossPreview& losses, const TAlterPlan& plan) {
  const std::string temporaryData = change.TemporaryName(0);
  WriteEmptyDataFile(source, temporaryData, maker.NewList(), plan);
  CopyFileAccess(dataFile, temporaryData);
  if (memo) {
    // The memo file's block size is kept where its layout has one.
    const uint32_t blockBytes = source.IsMemoFileOpen() ? source.MemoBlockBytes() : 0;
    CreateEmptyFamilyMemoFile(source.Family(), change.TemporaryName(1), blockBytes);
    CopyFileAccess(TFileHandle::Exists(memoFile) ? memoFile : dataFile, change.TemporaryName(1));
  }

  TDBF_Data target;
  target.FlushMemoWrites = false;  // flushed once, before the switch makes any record refer to them
  OpenTableOrRaise(target, BaseOfDataFile(temporaryData), "rw", 0);
  target.CodePage = source.CodePage;
  maker.Attach(target);
  const size_t size = target.RecordSize();
  const uint32_t perBlock = uint32_t(std::max<size_t>(1, BlockBytes / size));
  // Every slot starts blank: a record made by byte copies alone leaves the rest so.
  std::vector<uint8_t> block(size_t(perBlock) * size + 1);
  for (uint32_t i = 0; i < perBlock; ++i) std::memcpy(block.data() + size_t(i) * size, maker.BlankRecord().data(), size);
  uint32_t filled = 0;
  ForEachRecord(source, [&](const uint8_t* old, uint32_t record) {
    maker.MakeRecord(old, record, losses, block.data() + size_t(filled) * size);
    if (++filled == perBlock) {
      target.AppendRecordBlock(block.data(), filled);
      filled = 0;
    }
  });
  target.AppendRecordBlock(block.data(), filled);
  target.FlushAppendedRecords();
  errno = 0;
  if (memo && !target.FlushMemoFile()) RaiseFileError("flush", change.TemporaryName(1));
  target.ReleaseFiles();
}

std::string ChangeLogLine(const TAlterPlan& plan) {
  if (plan.Recoding) return plan.Recoding->LogLine;
  return " Modify Structure, " + std::to_string(plan.Fields.size()) + " fields";
}

}  // namespace

TAlterPlan PlanOfTable(const std::string& basePath) {
  TDBF_Data table;
  OpenTableOrRaise(table, basePath, "r");
  TDBF_Fields list;
  table.GetFieldList(list);
  return PlanOfFields(list, table.IsBinaryFormat(), table.Family());
}

TLossPreview PreviewAlter(const std::string& basePath, const TAlterPlan& plan) {
  TDBF_Data source;
  OpenInItsCodePage(source, basePath, "r");
  TRecordMaker maker(source, plan);
  TLossPreview losses;
  ForEachRecord(source, [&](const uint8_t* old, uint32_t record) { maker.MakeRecord(old, record, losses, nullptr); });
  return losses;
}

TLossPreview AlterTable(const std::string& basePath, const TAlterPlan& plan) {
  if (plan.Fields.empty()) throw EDbfError("A table needs at least one field");
  TDBF_Data source;
  OpenInItsCodePage(source, basePath, "rw");
  if (source.IsBinaryFormat() != plan.Binary || source.Family() != plan.Family)
    throw EDbfError("The structure change was planned for another format");
  TRecordMaker maker(source, plan);
  const bool memo = HasMemoField(maker.NewList(), plan.Family, plan.Binary);

  const std::string dataFile = LinkTarget(basePath + ".dbf");
  const std::string extension = MemoExtensionOf(plan.Family);
  const std::string memoName = TFileHandle::Exists(basePath + extension) ? ResolveExistingName(basePath + extension)
                                                                          : basePath + extension;
  const std::string memoFile = LinkTarget(memoName);
  std::vector<std::string> targets = {dataFile};
  if (memo) targets.push_back(memoFile);
  // A new code page that the header cannot name comes in a .cpg with the texts.
  const bool cpg = plan.Recoding && !plan.Recoding->CpgText.empty();
  if (cpg) {
    const std::string cpgFile = LinkTarget(TFileHandle::Exists(basePath + ".cpg") ? ResolveExistingName(basePath + ".cpg")
                                                                                 : basePath + ".cpg");
    // The engine reads the .cpg beside the table's name, and a switch acts in the
    // data file's folder alone: a table reached through a link into another folder
    // would get its new texts without the file that names their code page.
    if (CanonicalFolder(FolderOf(cpgFile)) != CanonicalFolder(FolderOf(dataFile)))
      throw EInOutError("write code page file", cpgFile,
                        "it is not in the folder of the data file " + dataFile +
                            ", so it cannot be replaced together with it; nothing was changed");
    targets.push_back(cpgFile);
  }
  const std::vector<std::string> removals =
      memo ? std::vector<std::string>() : OldMemoFileRemoval(basePath, dataFile, extension);
  // A memo file that the switch may not remove (a link, or a file elsewhere) would
  // outlive the last memo field and pass for the texts of a later one.
  if (!memo && removals.empty() && TFileHandle::Exists(basePath + extension))
    throw EInOutError("remove memo file", memoName,
                      "it is not a file beside the table, and would be left with no field to refer to it");
  TLossPreview losses;
  {
    TFileSwitch change(SwitchMarkerOf(dataFile), targets, removals);
    WriteNewTable(source, maker, change, dataFile, memoFile, memo, losses, plan);
    if (cpg) WriteNewFile(change.TemporaryName(targets.size() - 1), plan.Recoding->CpgText);
    // The old table stays open, and locked, until the new one has taken its place.
    change.Commit();
    source.ReleaseFiles();
  }
  AppendWholeFileLogLine(basePath, ChangeLogLine(plan), false);
  return losses;
}
