// The records of a table window as loaded, and their cell texts made on demand.
#include "model/TableRows.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "model/CellValue.h"
#include "model/NumericText.h"

TTableRows::TTableRows(std::unique_ptr<TDBF_Data> table, std::vector<int> decimals, int rowLimit)
    : table_(std::move(table)),
      decimals_(std::move(decimals)),
      texts_(*table_),
      fields_(std::min<int>(table_->FieldCount(), static_cast<int>(decimals_.size()) - 2)),
      recordSize_(table_->RecordSize()) {
  TakeShownFields();
  ReadImage(std::min<uint32_t>(table_->RecordCount(), static_cast<uint32_t>(std::max(rowLimit, 0))));
  table_->Close();
}

void TTableRows::TakeShownFields() {
  TDBF_Fields fields;
  table_->GetFieldList(fields);
  shown_.assign(static_cast<std::size_t>(fields_), TShownField());
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    switch (texts_.KindOf(i)) {
      case TStoredFieldTexts::TKind::Number: shown_[i].Kind = TShownKind::Number; break;
      case TStoredFieldTexts::TKind::Date: shown_[i].Kind = TShownKind::Date; break;
      case TStoredFieldTexts::TKind::Logical: shown_[i].Kind = TShownKind::Logical; break;
      case TStoredFieldTexts::TKind::Text:
        // F numbers are read as their stored text; shown as numbers of the N fields.
        if (!table_->RawText && i < fields.Items.size() && fields.Items[i].FieldType == 'F')
          shown_[i] = {TShownKind::Number, true};
        break;
      default: break;
    }
  }
}

void TTableRows::ReadImage(uint32_t recordCount) {
  if (recordSize_ == 0 || recordCount == 0) return;
  // Not initialised: the pages are first touched by the read itself.
  image_ = TLargeBuffer(std::size_t(recordCount) * recordSize_);
  table_->First(false);
  records_ = table_->ReadRecordRun(image_.Data(), recordCount);
}

void TTableRows::StoreRecordBytes(int row, const uint8_t* bytes) {
  if (row < 1 || static_cast<uint32_t>(row) > records_) return;
  std::copy(bytes, bytes + recordSize_, image_.Data() + std::size_t(row - 1) * recordSize_);
  if (decodedRow_ == row) decodedRow_ = 0;
}

std::string_view TTableRows::CellText(int col, int row, std::string& scratch) const {
  const uint8_t* record = RecordBytes(row);
  if (!record) return {};
  if (col >= 2 && col - 2 < fields_) return FieldText(col - 2, row, record, scratch);
  if (col == 0) {
    char digits[16];
    scratch.assign(digits, std::to_chars(digits, digits + sizeof digits, row).ptr);
    return scratch;
  }
  if (col == 1) return record[0] == '*' ? std::string_view("*") : std::string_view();
  return {};
}

namespace {

constexpr int PrefetchRows = 16;

TGridByteSet ByteSetOf(std::string_view bytes) {
  TGridByteSet set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

}  // namespace

const TGridByteSet* TTableRows::ColumnBytes(int col) const {
  // The number texts: NumberText's and FloatToText's, then NormaliseNumericText's.
  static const TGridByteSet number =
      ByteSetOf(std::string("0123456789-EINFA") + DecimalSeparator + GridDecimalComma);
  static const TGridByteSet logical = ByteSetOf(std::string(ShownTrue) + std::string(ShownFalse));
  const int field = col - 2;
  if (field < 0 || field >= fields_) return nullptr;
  switch (texts_.KindOf(static_cast<std::size_t>(field))) {
    case TStoredFieldTexts::TKind::Number: return &number;
    case TStoredFieldTexts::TKind::Logical: return &logical;
    default: return nullptr;
  }
}

void TTableRows::RowCells(int row, std::span<const int> columns, std::span<TGridCellBytes> cells,
                          std::span<std::string> scratch) const {
  const uint8_t* record = RecordBytes(row);
  const TByteTable* map = texts_.TextMap();
  // A walk reads the rows in order: the bytes of a later record are asked for ahead,
  // so that the memory is not waited for one record at a time.
  if (const uint8_t* ahead = RecordBytes(row + PrefetchRows))
    for (std::size_t at = 0; at < recordSize_; at += 64) __builtin_prefetch(ahead + at);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int field = columns[i] - 2;
    std::string_view bytes;
    // Fields with a rule of their own (numbers, F numbers as text) are not shown as
    // stored (RawText shows N fields so).
    if (record && field >= 0 && field < fields_ &&
        shown_[static_cast<std::size_t>(field)].Kind == TShownKind::Text &&
        decimals_[static_cast<std::size_t>(field) + 2] <= 0 &&
        texts_.StoredTextBytes(static_cast<std::size_t>(field), record, bytes))
      cells[i] = {bytes, map};
    else
      cells[i] = {CellText(columns[i], row, scratch[i])};
  }
}

std::string_view TTableRows::FieldText(int field, int row, const uint8_t* record,
                                       std::string& scratch) const {
  const int decimals = decimals_[static_cast<std::size_t>(field) + 2];
  // A text that cannot be made (no memory) shows empty, as painting must not throw.
  try {
    const TShownField& shown = shown_[static_cast<std::size_t>(field)];
    if (shown.Kind != TShownKind::Text) {
      // The window's own rules, made where the cell's text is made: a blank value is
      // an empty cell (no 0, 0,00, False or 01.01.1900), a logical a word.
      const std::string_view stored = texts_.FieldBytes(static_cast<std::size_t>(field), record);
      if (IsBlankStoredValue(shown.Kind, stored)) return {};
      if (shown.Kind == TShownKind::Logical) return ShownLogical(IsTrueLetter(stored[0]));
      if (shown.FloatText) {
        ShownFloatText(stored, scratch);
        if (decimals > 0) NormaliseNumericText(scratch, decimals);
        return scratch;
      }
    }
    // The text form of the value that the read gives, brought to the numeric rule
    // as CellTextOf brings it.
    if (texts_.TextOf(static_cast<std::size_t>(field), record, scratch)) {
      if (decimals > 0) NormaliseNumericText(scratch, decimals);
      return scratch;
    }
    if (decodedRow_ != row) {
      table_->LoadRecordBuffer(record);
      decodedRow_ = row;
    }
    // A value that cannot be read shows as the empty value, as at a load.
    try {
      table_->GetFieldByIndex(static_cast<uint8_t>(field), value_);
    } catch (const EConvertError&) {
      value_ = Variant();
    }
    return CellTextOf(value_, decimals, scratch);
  } catch (const std::exception&) {
    return {};
  }
}
