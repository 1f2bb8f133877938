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
#include "engine/FileSwitch.h"
#include "engine/TableCodePage.h"
#include "engine/TableCreate.h"
#include "foundation/Cp1251Text.h"
#include "foundation/PathCase.h"

namespace {

bool IsMemoType(char type) { return type == 'M' || type == 'B'; }

// Records are made and written in blocks of about this many bytes.
const size_t BlockBytes = size_t(256) << 10;

// The table opened with the code page it keeps its text in, so that values read as
// the window shows them.
void OpenInItsCodePage(TDBF_Data& table, const std::string& basePath, const std::string& mode) {
  OpenTableOrRaise(table, basePath, mode);
  uint8_t header[TableHeaderBytes];
  table.GetHeader(header);
  // The structure change writes this program's own layouts and .dbt memo files:
  // a table of another family (FoxPro's .fpt memos and binary fields, dBase IV and
  // 7 memos and descriptors) is refused before anything is read, never rewritten
  // into another format.
  if (table.Family() != TTableFamily::DBase)
    throw EDbfError(Utf8ToCp1251("Структуру таблицы этого формата (байт версии ") + std::to_string(header[0]) +
                    Utf8ToCp1251(") изменить нельзя: меняется структура таблиц dBase III и двух форматов окна "
                                 "создания таблицы."));
  // Texts of a code page other than 866 and 1251 go over byte for byte: the
  // program's 1251 would not hold all their characters.
  const TTableCodePage codePage = DetectTableCodePage(header, basePath).CodePage;
  table.CodePage = IsOtherCodePage(codePage) ? uint8_t(TableCodePage1251) : uint8_t(codePage);
  // The open passes over a memo file it cannot open (another program holds it, no
  // rights): its memo reads would then give block numbers for the texts.
  TDBF_Fields list;
  table.GetFieldList(list);
  const bool memoFields = std::any_of(list.Items.begin(), list.Items.end(),
                                      [](const TDBF_Field& field) { return IsMemoType(field.FieldType); });
  errno = 0;
  if (memoFields && TFileHandle::Exists(basePath + ".dbt") && !table.IsMemoFileOpen() && !table.ReopenMemoFile())
    RaiseFileError("open memo file", ResolveExistingName(basePath + ".dbt"));
}

// The walk over the records of source that makes the new table's records.
class TRecordMaker {
public:
  TRecordMaker(TDBF_Data& source, const TAlterPlan& plan)
      : source_(source), plan_(plan), newList_(PlanFieldList(plan)), binary_(source.IsBinaryFormat()) {
    source.GetFieldList(oldList_);
    for (const TAlterField& field : plan.Fields)
      if (field.Source >= int(oldList_.Items.size()))
        throw EDbfError("The structure change names a field the table does not have");
    // Without its memo file a memo field reads as a placeholder, which the new table
    // would store as the text: the change waits for the file (or drops the fields).
    if (!source.MemoProblem().empty() &&
        std::any_of(plan.Fields.begin(), plan.Fields.end(), [this](const TAlterField& field) {
          return field.Source >= 0 && IsMemoType(oldList_.Items[size_t(field.Source)].FieldType);
        }))
      throw ETableRefusedError(source.MemoProblem());
    for (size_t j = 0; j < plan.Fields.size(); ++j) {
      const int s = plan.Fields[j].Source;
      const TDBF_Field* old = s >= 0 ? &oldList_.Items[size_t(s)] : nullptr;
      const TDBF_Field& neu = newList_.Items[j];
      keepsBytes_.push_back(old != nullptr && old->FieldType == neu.FieldType && old->Length == neu.Length &&
                            old->Decimals == neu.Decimals && StoredWidth(*old, binary_) == StoredWidth(neu, binary_));
      widens_.push_back(old != nullptr && !keepsBytes_.back() && Widens(*old, neu));
    }
  }

  const TDBF_Fields& NewList() const { return newList_; }

  // Notes the losses of the source's current record (read into its buffer); with a
  // target (open on the new table, its buffer holding a blank record of the new
  // list), also makes the new record in the target's buffer.
  void MakeRecord(TLossPreview& losses, TDBF_Data* target, std::vector<uint8_t>& record) {
    const uint8_t* old = source_.RecordBuffer().data();
    if (target != nullptr) {
      record[0] = old[0];  // the deletion mark
      for (size_t j = 0; j < newList_.Items.size(); ++j) {
        const TDBF_Field& to = newList_.Items[j];
        if ((!keepsBytes_[j] && !widens_[j]) || IsMemoType(to.FieldType)) continue;
        const TDBF_Field& from = oldList_.Items[size_t(plan_.Fields[j].Source)];
        const size_t width = StoredWidth(from, binary_);
        // Numbers stand right-aligned in their field, texts left-aligned.
        const size_t shift = to.FieldType == 'C' ? 0 : StoredWidth(to, binary_) - width;
        std::memcpy(record.data() + to.Offset + shift, old + from.Offset, width);
        if (plan_.Recoding && to.FieldType == 'C') Recode(record.data() + to.Offset + shift, width);
      }
      target->LoadRecordBuffer(record.data());
    }
    for (size_t j = 0; j < newList_.Items.size(); ++j) {
      const int s = plan_.Fields[j].Source;
      if (s < 0) continue;
      const TDBF_Field& from = oldList_.Items[size_t(s)];
      const TDBF_Field& to = newList_.Items[j];
      if (widens_[j]) continue;
      if (keepsBytes_[j]) {
        if (target != nullptr && IsMemoType(to.FieldType)) CopyMemo(from, to, *target);
        continue;
      }
      Convert(ShownText(from), to, losses, target);
    }
  }

private:
  // A wider field of the same kind holds the same value with more blanks around
  // it: the bytes go over as they are, without reading the value (the widening of
  // a field of a large table costs about what its pack does). Text-format numbers
  // keep their decimals; a blank-filled text keeps its blanks.
  bool Widens(const TDBF_Field& from, const TDBF_Field& to) const {
    if (from.FieldType != to.FieldType || to.Length < from.Length) return false;
    if (from.FieldType == 'C') return binary_ || (from.Decimals == 0 && to.Decimals == 0);
    return !binary_ && (from.FieldType == 'N' || from.FieldType == 'F') && from.Decimals == to.Decimals;
  }

  // The value as the window shows it; a text-format field of blanks is blank (the
  // read of a blank date gives 1 January 1900).
  std::string ShownText(const TDBF_Field& field) {
    if (!binary_ && !IsMemoType(field.FieldType)) {
      const uint8_t* bytes = source_.RecordBuffer().data() + field.Offset;
      if (std::all_of(bytes, bytes + field.Length, [](uint8_t b) { return b == ' ' || b == 0; }))
        return std::string();
    }
    // A fresh value: the read of a field that refers to no memo assigns none.
    Variant value;
    source_.GetFieldValue(field, value);
    std::string text = VariantToText(value);
    // Character fields read with the blanks that fill them, which the window does
    // not show and no conversion keeps; a text-format F reads as its stored,
    // right-aligned text.
    if (field.FieldType == 'C') text.erase(text.find_last_not_of(' ') + 1);
    if (field.FieldType == 'F' && value.IsString()) text.erase(0, text.find_first_not_of(' '));
    return text;
  }

  // A memo text that stays in a memo field goes over byte for byte.
  void CopyMemo(const TDBF_Field& from, const TDBF_Field& to, TDBF_Data& target) {
    const uint32_t block = source_.MemoBlockOf(from);
    std::string text = block == 0 ? std::string() : source_.ReadMemo(block);
    if (plan_.Recoding && to.FieldType == 'M') Recode(reinterpret_cast<uint8_t*>(text.data()), text.size());
    const uint32_t newBlock = text.empty() ? 0 : target.WriteMemo(0, text);
    if (!target.StoreMemoBlock(to, newBlock))
      throw EInOutError("write memo block number", "field " + to.Name, "the block number does not fit the field");
  }

  void Recode(uint8_t* bytes, size_t count) const {
    for (size_t i = 0; i < count; ++i) bytes[i] = plan_.Recoding->Bytes[bytes[i]];
  }

  void Convert(const std::string& text, const TDBF_Field& to, TLossPreview& losses, TDBF_Data* target) {
    StoreCheckedText(text, to, binary_, TTableFamily::DBase, source_.RecNo(), losses, target);
  }

  TDBF_Data& source_;
  const TAlterPlan& plan_;
  TDBF_Fields oldList_;
  TDBF_Fields newList_;
  bool binary_;
  std::vector<bool> keepsBytes_;
  std::vector<bool> widens_;
};

// Every record of source in turn, read into its buffer.
void ForEachRecord(TDBF_Data& source, const std::function<void()>& visit) {
  for (source.First(true); !source.Eof(); source.Next(true)) visit();
}

bool HasMemoField(const TDBF_Fields& list) {
  return std::any_of(list.Items.begin(), list.Items.end(),
                     [](const TDBF_Field& field) { return IsMemoType(field.FieldType); });
}

// A record of the new list with every field blank: spaces, and zero bytes for the
// binary format's numbers, dates and memo references.
std::vector<uint8_t> BlankRecordOf(const TDBF_Fields& list, bool binary) {
  uint16_t size = 1;
  for (const TDBF_Field& field : list.Items) size = uint16_t(size + StoredWidth(field, binary));
  std::vector<uint8_t> record(size_t(size) + 1, ' ');
  if (binary)
    for (const TDBF_Field& field : list.Items)
      if (field.FieldType != 'C') std::memset(record.data() + field.Offset, 0, field.BinarySize);
  return record;
}

std::string BaseOfDataFile(const std::string& dataFile) {
  return dataFile.substr(0, dataFile.size() - std::string(".dbf").size());
}

// Writes the new table at the switch's temporary names: the data file (first
// temporary name) and, with memo fields, the memo file (the second).
void WriteNewTable(TDBF_Data& source, TRecordMaker& maker, TFileSwitch& change, const std::string& dataFile,
                   const std::string& memoFile, bool memo, TLossPreview& losses, const TAlterPlan& plan) {
  uint8_t header[TableHeaderBytes];
  source.GetHeader(header);
  TDBF_Fields list = maker.NewList();
  const bool binary = source.IsBinaryFormat();
  const std::string temporaryData = change.TemporaryName(0);
  WriteDataFile(temporaryData, temporaryData, list, binary, uint8_t(header[HeaderVersionAt] & ~MemoFileBit),
                plan.Recoding ? plan.Recoding->LanguageDriver : header[LanguageDriverAt]);
  CopyFileAccess(dataFile, temporaryData);
  if (memo) {
    CreateEmptyMemoFile(change.TemporaryName(1));
    CopyFileAccess(TFileHandle::Exists(memoFile) ? memoFile : dataFile, change.TemporaryName(1));
  }

  TDBF_Data target;
  target.FlushMemoWrites = false;  // flushed once, before the switch makes any record refer to them
  OpenTableOrRaise(target, BaseOfDataFile(temporaryData), "rw", 0);
  target.CodePage = source.CodePage;
  const size_t size = target.RecordSize();
  const uint32_t perBlock = uint32_t(std::max<size_t>(1, BlockBytes / size));
  std::vector<uint8_t> block(size_t(perBlock) * size + 1);
  const std::vector<uint8_t> blank = BlankRecordOf(list, binary);
  std::vector<uint8_t> record = blank;
  uint32_t filled = 0;
  ForEachRecord(source, [&] {
    std::copy(blank.begin(), blank.end(), record.begin());
    maker.MakeRecord(losses, &target, record);
    target.CopyRecordBuffer(block.data() + size_t(filled) * size);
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
  return PlanOfFields(list, table.IsBinaryFormat());
}

TLossPreview PreviewAlter(const std::string& basePath, const TAlterPlan& plan) {
  TDBF_Data source;
  OpenInItsCodePage(source, basePath, "r");
  TRecordMaker maker(source, plan);
  TLossPreview losses;
  std::vector<uint8_t> unused;
  ForEachRecord(source, [&] { maker.MakeRecord(losses, nullptr, unused); });
  return losses;
}

TLossPreview AlterTable(const std::string& basePath, const TAlterPlan& plan) {
  if (plan.Fields.empty()) throw EDbfError("A table needs at least one field");
  TDBF_Data source;
  OpenInItsCodePage(source, basePath, "rw");
  if (source.IsBinaryFormat() != plan.Binary) throw EDbfError("The structure change was planned for another format");
  TRecordMaker maker(source, plan);
  const bool memo = HasMemoField(maker.NewList());

  const std::string dataFile = LinkTarget(basePath + ".dbf");
  const std::string memoName = TFileHandle::Exists(basePath + ".dbt") ? ResolveExistingName(basePath + ".dbt")
                                                                       : basePath + ".dbt";
  const std::string memoFile = LinkTarget(memoName);
  std::vector<std::string> targets = {dataFile};
  if (memo) targets.push_back(memoFile);
  const std::vector<std::string> removals =
      memo ? std::vector<std::string>() : OldMemoFileRemoval(basePath, dataFile);
  // A memo file that the switch may not remove (a link, or a file elsewhere) would
  // outlive the last memo field and pass for the texts of a later one.
  if (!memo && removals.empty() && TFileHandle::Exists(basePath + ".dbt"))
    throw EInOutError("remove memo file", memoName,
                      "it is not a file beside the table, and would be left with no field to refer to it");
  TLossPreview losses;
  {
    TFileSwitch change(SwitchMarkerOf(dataFile), targets, removals);
    WriteNewTable(source, maker, change, dataFile, memoFile, memo, losses, plan);
    // The old table stays open, and locked, until the new one has taken its place.
    change.Commit();
    source.ReleaseFiles();
  }
  AppendWholeFileLogLine(basePath, ChangeLogLine(plan), false);
  return losses;
}
