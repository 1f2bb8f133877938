// A filter expression over a table's records: the fields of an open table as the
// expression's fields, and each record's values, made from its stored bytes as the
// export makes them, as the expression's values. The export's --where and the
// window's filtered view test records through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/TableCodePage.h"
#include "operations/FilterExpression.h"
#include "operations/export/ExportValues.h"

class TRecordFilter {
public:
  // table: open, its CodePage 0 (the file's bytes) while the filter is used; memo
  // texts are read through it. codePage: the one its texts are in. expression: code
  // page 1251. Throws TFilterError.
  TRecordFilter(TDBF_Data& table, TTableCodePage codePage, const std::string& expression);
  ~TRecordFilter();

  // Whether the record (RecordSize() bytes, the deletion mark first), record number
  // recordNumber, matches.
  bool Matches(const uint8_t* record, uint32_t recordNumber);

  // The expression's fields of a table: every field with its name in code page 1251
  // and the type its values take.
  static std::vector<TFilterField> FieldsOf(TDBF_Data& table, TTableCodePage codePage);

private:
  class TValues;
  std::unique_ptr<TValues> values_;
  TFilterExpression expression_;
};
