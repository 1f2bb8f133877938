// The record values of a filter: the export's values of the fields the expression
// reads, texts brought to code page 1251 and character fields padded to their length
// as they are stored.
#include "operations/export/RecordFilter.h"

#include <cstdlib>

#include "foundation/CodePage.h"
#include "operations/export/TextEncoder.h"

namespace {

// DateTime joins Date because a filter has one date type, and kinds the switch does not name, such
// as Memo, become Text. FieldsOf and FieldValue both use this mapping, so a field's declared type
// and its values' type agree.
TFilterType FilterTypeOf(TColumnKind kind) {
  switch (kind) {
    case TColumnKind::Number: return TFilterType::Number;
    case TColumnKind::Date:
    case TColumnKind::DateTime: return TFilterType::Date;
    case TColumnKind::Boolean: return TFilterType::Logical;
    default: break;
  }
  return TFilterType::Text;
}

// Only 866 text is mapped, one byte to one byte, so its length stays the same and FieldValue can
// pad it afterwards.
std::string To1251(std::string_view text, TTableCodePage codePage) {
  std::string converted(text);
  if (codePage == TableCodePage866)
    for (char& c : converted) c = char(Dos866ToWin1251Char(uint8_t(c)));
  return converted;
}

// The empty name list asks the reader for every field, so a position here is the field index that
// the expression uses.
std::vector<TExportColumn> AllColumns(TDBF_Data& table, TTableCodePage codePage) {
  return TRecordValues(table, codePage, {}).Columns();
}

// The UTF-8 names of the fields an expression reads, for the export's reader.
std::vector<std::string> UsedNames(const std::vector<TExportColumn>& columns, const std::vector<int>& used,
                                   TTableCodePage codePage) {
  const TTextEncoder encoder(codePage, TExportEncoding::Utf8);
  std::vector<std::string> names;
  for (int field : used) names.push_back(encoder.Encoded(columns[size_t(field)].Name));
  return names;
}

}  // namespace

// Serves one record at a time to the expression: Read must come before FieldValue, and the next
// Read replaces what the getters return.
class TRecordFilter::TValues : public TFilterRecord {
public:
  TValues(TDBF_Data& table, TTableCodePage codePage, const std::vector<std::string>& names,
          const std::vector<int>& used, size_t fieldCount)
      : reader_(table, codePage, names), codePage_(codePage), slot_(fieldCount, -1) {
    // Inverts used: with {4, 1}, slot_[4] becomes 0 and slot_[1] becomes 1. This relies on names
    // listing the same fields in the same order.
    for (size_t k = 0; k < used.size(); ++k) slot_[size_t(used[k])] = int(k);
  }

  void Read(const uint8_t* record, uint32_t recordNumber) {
    values_ = &reader_.Read(record);
    deleted_ = record[0] == '*';
    recordNumber_ = recordNumber;
  }

  void FieldValue(int field, TFilterValue& out) const override {
    // The field must be one of those in used; the -1 of any other is no valid column index.
    const size_t k = size_t(slot_[size_t(field)]);
    const TExportColumn& column = reader_.Columns()[k];
    const TExportValue& value = (*values_)[k];
    out = TFilterValue();
    out.Type = FilterTypeOf(column.Kind);
    // Only a Null value is blank. One that did not read as its column's type is not blank, and its
    // Number or Date keeps the default set above.
    out.Blank = value.Kind == TValueKind::Null;
    switch (out.Type) {
      case TFilterType::Text:
        out.Text = To1251(value.Text, codePage_);
        // "ABC" in a field of length 10 gets seven spaces. Memos have no fixed width and stay as
        // they are.
        if (column.Kind == TColumnKind::Text && out.Text.size() < column.Length) out.Text.resize(column.Length, ' ');
        return;
      case TFilterType::Number:
        // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
        if (value.Kind == TValueKind::Number) out.Number = std::strtod(std::string(value.Text).c_str(), nullptr);
        return;
      case TFilterType::Date:
        // The time of day is dropped: 5 March 2024, 14:30 gives 20240000 + 300 + 5 = 20240305, and
        // such numbers sort as the dates do.
        if (value.Kind == TValueKind::Date || value.Kind == TValueKind::DateTime)
          out.Date = value.Year * 10000 + value.Month * 100 + value.Day;
        return;
      case TFilterType::Logical: out.Flag = value.Kind == TValueKind::Boolean && value.Flag; return;
    }
  }
  uint32_t RecordNumber() const override { return recordNumber_; }
  bool Deleted() const override { return deleted_; }

private:
  TRecordValues reader_;
  TTableCodePage codePage_;
  std::vector<int> slot_;  // field index -> the reader's column, -1: not read
  const std::vector<TExportValue>* values_ = nullptr;
  bool deleted_ = false;
  uint32_t recordNumber_ = 0;
};

std::vector<TFilterField> TRecordFilter::FieldsOf(TDBF_Data& table, TTableCodePage codePage) {
  std::vector<TFilterField> fields;
  for (const TExportColumn& column : AllColumns(table, codePage))
    fields.push_back({To1251(column.Name, codePage), FilterTypeOf(column.Kind)});
  return fields;
}

TRecordFilter::TRecordFilter(TDBF_Data& table, TTableCodePage codePage, const std::string& expression)
    : expression_(expression, FieldsOf(table, codePage), codePage == TableCodePage866) {
  const std::vector<TExportColumn> columns = AllColumns(table, codePage);
  // Made in the body, not the initializer list, because values_ is declared before expression_ and
  // needs its UsedFields().
  values_ = std::make_unique<TValues>(table, codePage, UsedNames(columns, expression_.UsedFields(), codePage),
                                      expression_.UsedFields(), columns.size());
}

// Defined here, where TValues is complete, since unique_ptr must be able to delete it.
TRecordFilter::~TRecordFilter() = default;

bool TRecordFilter::Matches(const uint8_t* record, uint32_t recordNumber) {
  values_->Read(record, recordNumber);
  return expression_.Matches(*values_);
}
