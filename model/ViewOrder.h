// The filter and the order of a table window's view: which loaded records it shows
// and in what order. The filter is the xBase expression of FilterExpression.h, tested
// as the export's --where tests it; the order is the sort's (TSortKeyCodec, StableKeyOrder):
// by value, and text in the table's Russian order. The file is never changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/TableSession.h"

struct TViewSortKey {
  int Field = 0;  // index into the session's fields
  bool Descending = false;
};

struct TViewChoice {
  std::string Filter;                // code page 1251; empty: every record
  std::vector<TViewSortKey> Keys;    // empty: file order
  bool Whole() const { return Filter.empty() && Keys.empty(); }
};

// The records of the session's loaded rows that choice shows, in its order (equal
// keys in file order). The loaded bytes are tested and ordered; the table is opened
// read-only (retrying within the engine's WaitLimit) only for its field list and memo
// texts. False, with records untouched, when it does not open. Throws TFilterError
// for a wrong filter; errors of the reads (EInOutError) reach the caller.
bool ChosenRecords(const TTableSession& session, const TViewChoice& choice, std::vector<uint32_t>& records);

// The loaded records, in file order, that match the filter expression. table: open,
// its CodePage 0 for the filter's reads.
std::vector<uint32_t> FilteredRecords(const TTableSession& session, TDBF_Data& table, const std::string& filter);
// records ordered by keys (stable). table: open, its CodePage the session's.
void OrderRecords(const TTableSession& session, TDBF_Data& table, const std::vector<TViewSortKey>& keys,
                  std::vector<uint32_t>& records);
