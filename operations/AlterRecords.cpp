// The new records of a structure change: byte copies where a field keeps or widens
// its bytes, the value checker where it changes type, the memo file's own write for
// the memo texts.
#include "operations/AlterRecords.h"

#include <algorithm>
#include <cstring>

#include "engine/Dbase7Numbers.h"

namespace {

bool IsVariable(char type) { return type == 'V' || type == 'Q'; }

}  // namespace

TRecordMaker::TRecordMaker(TDBF_Data& source, const TAlterPlan& plan)
    : source_(source), plan_(plan), family_(source.Family()), binary_(source.IsBinaryFormat()),
      newList_(PlanFieldList(plan)) {
  source.GetFieldList(oldList_);
  for (const TAlterField& field : plan.Fields)
    if (field.Source >= int(oldList_.Items.size()))
      throw EDbfError("The structure change names a field the table does not have");
  // Without its memo file a memo field reads as a placeholder, which the new table
  // would store as the text: the change waits for the file (or drops the fields).
  if (!source.MemoProblem().empty() &&
      std::any_of(plan.Fields.begin(), plan.Fields.end(), [this](const TAlterField& field) {
        return field.Source >= 0 && IsMemoField(oldList_.Items[size_t(field.Source)].FieldType);
      }))
    throw ETableRefusedError(source.MemoProblem());
  for (size_t j = 0; j < plan.Fields.size(); ++j) {
    const int s = plan.Fields[j].Source;
    const TDBF_Field& to = newList_.Items[j];
    if (s < 0) {
      kinds_.push_back(TKind::Blank);
      continue;
    }
    const TDBF_Field& from = oldList_.Items[size_t(s)];
    const bool keeps = from.FieldType == to.FieldType && from.Length == to.Length && from.Decimals == to.Decimals &&
                       StoredWidth(from, binary_) == StoredWidth(to, binary_);
    if (keeps && IsMemoField(to.FieldType))
      kinds_.push_back(TKind::Memo);
    else if (keeps)
      kinds_.push_back(TKind::Bytes);
    else if (Widens(from, to))
      kinds_.push_back(TKind::Widened);
    else
      kinds_.push_back(TKind::Value);
    converts_ = converts_ || kinds_.back() == TKind::Value;
    // Visual FoxPro keeps a field's null and length bits apart from its bytes.
    const bool bits = from.NullBit >= 0 || from.LengthBit >= 0 || to.NullBit >= 0 || to.LengthBit >= 0;
    slow_ = slow_ || bits || kinds_.back() == TKind::Memo || kinds_.back() == TKind::Value;
  }
  PlanRuns();
}

bool TRecordMaker::IsMemoField(char type) const { return IsMemoFieldType(family_, binary_, type); }

// A wider field of the same kind holds the same value with more blanks around
// it: the bytes go over as they are, without reading the value (the widening of
// a field of a large table costs about what its pack does). Text-format numbers
// keep their decimals; a blank-filled text keeps its blanks.
bool TRecordMaker::Widens(const TDBF_Field& from, const TDBF_Field& to) const {
  if (from.FieldType != to.FieldType || to.Length < from.Length) return false;
  if (from.FieldType == 'C') return binary_ || (from.Decimals == 0 && to.Decimals == 0);
  return !binary_ && (from.FieldType == 'N' || from.FieldType == 'F') && from.Decimals == to.Decimals;
}

void TRecordMaker::PlanRuns() {
  runs_.clear();
  for (size_t j = 0; j < kinds_.size(); ++j) {
    if (kinds_[j] != TKind::Bytes && kinds_[j] != TKind::Widened) continue;
    const TDBF_Field& to = newList_.Items[j];
    const TDBF_Field& from = oldList_.Items[size_t(plan_.Fields[j].Source)];
    const uint16_t width = StoredWidth(from, binary_);
    // Numbers stand right-aligned in their field, texts left-aligned.
    const uint16_t shift = to.FieldType == 'C' ? 0 : uint16_t(StoredWidth(to, binary_) - width);
    // Texts of the code page; a Visual FoxPro field flagged binary keeps its bytes,
    // and a varchar's length byte is no character (it goes over through its value).
    const bool recoded = plan_.Recoding && to.FieldType == 'C' && !(to.Flags & FieldFlagBinary);
    const TRun run{from.Offset, uint16_t(to.Offset + shift), width, recoded};
    if (!runs_.empty() && shift == 0 && runs_.back().Recoded == recoded &&
        runs_.back().From + runs_.back().Width == run.From && runs_.back().To + runs_.back().Width == run.To) {
      runs_.back().Width = uint16_t(runs_.back().Width + width);
      continue;
    }
    runs_.push_back(run);
  }
}

void TRecordMaker::Attach(TDBF_Data& target) {
  target_ = &target;
  TDBF_Fields list;
  target.GetFieldList(list);
  if (list.Items.size() != newList_.Items.size())
    throw EDbfError("The new table's fields are not those of the structure change");
  newList_ = list;
  PlanRuns();
  // Spaces, and zero bytes for the binary values (and Visual FoxPro's _NullFlags);
  // a dBase 7 number is blank as 0, a varchar or varbinary as a value of length 0.
  blank_.assign(size_t(target.RecordSize()) + 1, ' ');
  size_t end = 1;
  for (const TDBF_Field& field : newList_.Items) {
    uint8_t* bytes = blank_.data() + field.Offset;
    const size_t width = StoredWidth(field, binary_);
    end = std::max(end, size_t(field.Offset) + width);
    if (IsDbase7BinaryType(family_, field.FieldType))
      StoreDbase7Blank(bytes, width, field.FieldType);
    else if ((binary_ && field.FieldType != 'C') || IsFoxProBinaryType(family_, field.FieldType) ||
             IsVariable(field.FieldType))
      std::memset(bytes, 0, width);
  }
  if (family_ == TTableFamily::VisualFoxPro && end < target.RecordSize())
    std::memset(blank_.data() + end, 0, target.RecordSize() - end);
  target.LoadRecordBuffer(blank_.data());
  for (const TDBF_Field& field : newList_.Items) target.SetNullFlag(field.LengthBit, true);
  target.CopyRecordBuffer(blank_.data());
}

void TRecordMaker::CopyRuns(const uint8_t* old, uint8_t* out, uint32_t record) const {
  out[0] = old[0];  // the deletion mark
  for (const TRun& run : runs_) {
    std::memcpy(out + run.To, old + run.From, run.Width);
    if (run.Recoded) Recode(out + run.To, run.Width, record, TFieldAt{&newList_, run.To});
  }
}

void TRecordMaker::MakeRecord(const uint8_t* old, uint32_t record, TLossPreview& losses, uint8_t* out) {
  if (out == nullptr) {
    if (!converts_) return;
    source_.LoadRecordBuffer(old);
    for (size_t j = 0; j < kinds_.size(); ++j)
      if (kinds_[j] == TKind::Value) Convert(j, record, losses);
    return;
  }
  if (!slow_) return CopyRuns(old, out, record);
  std::memcpy(out, blank_.data(), blank_.size() - 1);
  CopyRuns(old, out, record);
  source_.LoadRecordBuffer(old);
  if (plan_.Recoding) RecodeVarchars(out, record);
  target_->LoadRecordBuffer(out);
  for (size_t j = 0; j < kinds_.size(); ++j) {
    if (kinds_[j] == TKind::Blank) continue;
    const TDBF_Field& from = oldList_.Items[size_t(plan_.Fields[j].Source)];
    const TDBF_Field& to = newList_.Items[j];
    switch (kinds_[j]) {
      case TKind::Bytes:
        target_->SetNullFlag(to.LengthBit, source_.NullFlag(from.LengthBit));
        [[fallthrough]];
      case TKind::Widened:
        target_->SetNullFlag(to.NullBit, source_.NullFlag(from.NullBit));
        break;
      case TKind::Memo:
        target_->SetNullFlag(to.NullBit, source_.NullFlag(from.NullBit));
        CopyMemo(from, to, record, j);
        break;
      default:
        Convert(j, record, losses);
        break;
    }
  }
  target_->CopyRecordBuffer(out);
}

// The value as the window shows it; a text-format field of blanks is blank (the
// read of a blank date gives 1 January 1900). null tells a Visual FoxPro null.
std::string TRecordMaker::ShownText(const TDBF_Field& field, bool& null) {
  null = source_.NullFlag(field.NullBit);
  if (null) return std::string();
  if (!binary_ && !IsMemoField(field.FieldType) && !IsDecodedField(family_, field)) {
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
  if (field.FieldType == 'C' || field.FieldType == 'V') text.erase(text.find_last_not_of(' ') + 1);
  if (field.FieldType == 'F' && value.IsString()) text.erase(0, text.find_first_not_of(' '));
  return text;
}

// A memo that stays in a memo field goes over byte for byte, of its kind (an .fpt's
// pictures and objects stay so). Only texts of the code page are recoded: binary
// memos (B, G, P, a Visual FoxPro memo flagged binary) keep every byte.
void TRecordMaker::CopyMemo(const TDBF_Field& from, const TDBF_Field& to, uint32_t record, size_t j) {
  const uint32_t block = source_.MemoBlockOf(from);
  if (block == 0) return;
  std::string text = source_.ReadMemo(block);
  const uint32_t kind = source_.MemoKindAt(block);
  if (plan_.Recoding && to.FieldType == 'M' && !(to.Flags & FieldFlagBinary))
    Recode(reinterpret_cast<uint8_t*>(text.data()), text.size(), record, [j](size_t) { return j; });
  const uint32_t newBlock = text.empty() ? 0 : target_->WriteMemoOfKind(kind, text);
  if (!target_->StoreMemoBlock(to, newBlock))
    throw EInOutError("write memo block number", "field " + to.Name, "the block number does not fit the field");
}

// A varchar shorter than its field keeps its length in the last byte, which is no
// character.
void TRecordMaker::RecodeVarchars(uint8_t* out, uint32_t record) const {
  for (size_t j = 0; j < kinds_.size(); ++j) {
    const TDBF_Field& to = newList_.Items[j];
    if (kinds_[j] != TKind::Bytes || to.FieldType != 'V' || (to.Flags & FieldFlagBinary) || to.Length == 0) continue;
    const TDBF_Field& from = oldList_.Items[size_t(plan_.Fields[j].Source)];
    const size_t count = source_.NullFlag(from.LengthBit) ? std::min<size_t>(out[to.Offset + to.Length - 1], to.Length - 1u)
                                                          : to.Length;
    Recode(out + to.Offset, count, record, [j](size_t) { return j; });
  }
}

template <typename TFieldOf>
void TRecordMaker::Recode(uint8_t* bytes, size_t count, uint32_t record, TFieldOf fieldOf) const {
  const TTextRecoding& recoding = *plan_.Recoding;
  for (size_t i = 0; i < count; ++i) {
    if (recoding.Missing[bytes[i]] && recoding.NoteMissing)
      recoding.NoteMissing(record, newList_.Items[fieldOf(i)].Name, bytes[i]);
    bytes[i] = recoding.Bytes[bytes[i]];
  }
}

size_t TRecordMaker::TFieldAt::operator()(size_t i) const {
  size_t j = 0;
  while (j + 1 < List->Items.size() && List->Items[j + 1].Offset <= Offset + i) ++j;
  return j;
}

void TRecordMaker::Convert(size_t j, uint32_t record, TLossPreview& losses) {
  const TDBF_Field& from = oldList_.Items[size_t(plan_.Fields[j].Source)];
  const TDBF_Field& to = newList_.Items[j];
  bool null = false;
  const std::string text = ShownText(from, null);
  // A null stays null where the new field may hold one, and is blank elsewhere.
  if (null) {
    if (target_ != nullptr && to.NullBit >= 0) target_->SetFieldValue(Variant(), to);
    return;
  }
  if (IsMemoField(to.FieldType)) {
    if (target_ != nullptr && !text.empty()) target_->SetFieldValue(Variant(text), to);
    return;
  }
  StoreCheckedText(text, to, binary_, family_, record, losses, target_);
}
