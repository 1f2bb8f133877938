// The records of a table window as loaded, and their cell texts made on demand.
#include "ui/TableRows.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "ui/CellValue.h"
#include "ui/TableWindowText.h"

namespace {

// Records per read: large reads reach the speed of the storage, and a size that
// stays in the processor's cache lets the pass over the records' deletion marks that
// follows each read (ReadRecordBlock) find them there; it also keeps each read within
// the file layer's 32-bit counts.
constexpr std::size_t ReadChunkBytes = 512u << 10;

}  // namespace

TTableRows::TTableRows(std::unique_ptr<TDBF_Data> table, std::vector<int> decimals, int rowLimit)
    : table_(std::move(table)),
      decimals_(std::move(decimals)),
      texts_(*table_),
      fields_(std::min<int>(table_->FieldCount(), static_cast<int>(decimals_.size()) - 2)),
      recordSize_(table_->RecordSize()) {
  ReadImage(std::min<uint32_t>(table_->RecordCount(), static_cast<uint32_t>(std::max(rowLimit, 0))));
  table_->Close();
}

void TTableRows::ReadImage(uint32_t recordCount) {
  if (recordSize_ == 0 || recordCount == 0) return;
  // Not initialised: the pages are first touched by the read itself.
  image_ = TLargeBuffer(std::size_t(recordCount) * recordSize_);
  const uint32_t perRead = static_cast<uint32_t>(std::max<std::size_t>(ReadChunkBytes / recordSize_, 1));
  table_->First(false);
  while (records_ < recordCount) {
    const uint32_t got = table_->ReadRecordBlock(image_.Data() + std::size_t(records_) * recordSize_,
                                                 std::min(perRead, recordCount - records_));
    if (got == 0) break;
    records_ += got;
  }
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

std::string_view TTableRows::FieldText(int field, int row, const uint8_t* record,
                                       std::string& scratch) const {
  const int decimals = decimals_[static_cast<std::size_t>(field) + 2];
  // A text that cannot be made (no memory) shows empty, as painting must not throw.
  try {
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
