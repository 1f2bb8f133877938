// The records of a table window as loaded: the data area read whole into one buffer
// and every cell's text made when it is read, from the record's bytes
// (TStoredFieldTexts), or where only a field read gives it (memo fields, the binary
// format, numbers of other forms) by the engine's field reads of the closed table
// object over the loaded bytes (memo texts from the memo file's snapshot that the
// table object keeps, NewTableReadingMemosAhead).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/StoredFieldText.h"
#include "foundation/LargeBuffer.h"
#include "model/GridRowSource.h"
#include "model/ShownFieldText.h"

class TTableRows : public TGridRowSource {
public:
  // Reads every record of the open table (moving its cursor), then closes the table
  // and keeps the object to decode the fields with its settings (CodePage).
  // decimals[col] is the numeric rule of grid column col (-1: not a numeric field).
  // At most rowLimit records are kept.
  TTableRows(std::unique_ptr<TDBF_Data> table, std::vector<int> decimals, int rowLimit);

  // The records loaded: grid rows 1 .. Rows().
  int Rows() const override { return static_cast<int>(records_); }
  // Column 0 the record number, column 1 "*" for a record marked deleted, column
  // i + 2 the grid text of field i (empty when it cannot be read), as the window shows
  // it (ui/ShownFieldText.h): blank numbers, dates and logicals empty, logicals "Да"
  // and "Нет", F numbers with the decimal comma.
  std::string_view CellText(int col, int row, std::string& scratch) const override;
  // The same texts, those of text fields shown as they are stored (not numeric) as
  // their stored bytes with the code page conversion.
  void RowCells(int row, std::span<const int> columns, std::span<TGridCellBytes> cells,
                std::span<std::string> scratch) const override;
  // L fields: the bytes of "Да" and "Нет"; numeric fields (N as read, not RawText):
  // those of the number texts, FloatToText's (digits, sign, comma, exponent, INF,
  // NAN) with the grid's comma. Null for the other columns.
  const TGridByteSet* ColumnBytes(int col) const override;

  // Whether column col's texts are made from the loaded record bytes alone (every
  // field but memo fields and those of the binary format, which the engine reads).
  bool TextFromBytes(int col) const {
    return col >= 2 && col - 2 < fields_ &&
           texts_.KindOf(static_cast<std::size_t>(col - 2)) != TStoredFieldTexts::TKind::Read;
  }

  // The record's bytes as loaded (RecordSize() bytes); null outside 1 .. Rows().
  const uint8_t* RecordBytes(int row) const {
    if (row < 1 || static_cast<uint32_t>(row) > records_) return nullptr;
    return image_.Data() + std::size_t(row - 1) * recordSize_;
  }
  uint16_t RecordSize() const { return recordSize_; }
  // Whether the table is in the binary format: typed values are checked for it.
  bool IsBinaryFormat() const { return table_->IsBinaryFormat(); }
  // Takes the bytes this window wrote into the record as what it was loaded with.
  void StoreRecordBytes(int row, const uint8_t* bytes);

private:
  void ReadImage(uint32_t recordCount);
  std::string_view FieldText(int field, int row, const uint8_t* record, std::string& scratch) const;

  // How field i's stored text is read for showing, where the window has its own rule
  // (text format, not RawText): its kind, and whether it is an F number stored as text.
  struct TShownField {
    TShownKind Kind = TShownKind::Text;
    bool FloatText = false;
  };
  void TakeShownFields();

  std::unique_ptr<TDBF_Data> table_;
  std::vector<int> decimals_;
  TStoredFieldTexts texts_;  // reads through *table_, so declared after it
  std::vector<TShownField> shown_;
  int fields_ = 0;           // the fields shown: columns 2 .. fields_ + 1
  uint16_t recordSize_ = 0;
  uint32_t records_ = 0;
  TLargeBuffer image_;
  mutable int decodedRow_ = 0;  // the row in the table object's record buffer
  mutable Variant value_;
};
