// The view's filter over the loaded records and its order by the sort's keys: the
// keys of the shown records made on every thread, descending parts inverted, so that
// one ascending stable order serves keys of either direction.
#include "model/ViewOrder.h"

#include <algorithm>
#include <numeric>

#include "operations/ParallelTasks.h"
#include "operations/SortKeyCodec.h"
#include "operations/SortOrder.h"
#include "operations/export/RecordFilter.h"

namespace {

constexpr uint32_t KeyBlockRecords = 16384;

}  // namespace

std::vector<uint32_t> FilteredRecords(const TTableSession& session, TDBF_Data& table, const std::string& filter) {
  TRecordFilter test(table, session.CodePage(), filter);
  std::vector<uint32_t> kept;
  const TTableRows& rows = *session.Rows();
  for (int row = 1; row <= rows.Rows(); ++row)
    if (test.Matches(rows.RecordBytes(row), uint32_t(row))) kept.push_back(uint32_t(row));
  kept.shrink_to_fit();
  return kept;
}

void OrderRecords(const TTableSession& session, TDBF_Data& table, const std::vector<TViewSortKey>& keys,
                  std::vector<uint32_t>& records) {
  if (keys.empty() || records.size() < 2) return;
  std::vector<std::string> names;
  for (const TViewSortKey& key : keys) names.push_back(session.Field(key.Field).Name);
  TSortKeyCodec codec(table, names);
  const TTableRows& rows = *session.Rows();
  const uint32_t count = uint32_t(records.size());
  const unsigned threads = SortThreads();
  // The widths of the texts the loaded records hold (all of them: the loaded image
  // is one run of records).
  codec.FitTextWidths(rows.RecordBytes(1), uint32_t(rows.Rows()), threads);
  const size_t width = codec.Width();
  std::vector<uint8_t> keyBytes(size_t(count) * width);
  const size_t blocks = (size_t(count) + KeyBlockRecords - 1) / KeyBlockRecords;
  RunTasks(threads, blocks, [&](size_t block) {
    const uint32_t first = uint32_t(block * KeyBlockRecords);
    const uint32_t last = std::min(count, first + KeyBlockRecords);
    for (uint32_t p = first; p < last; ++p) {
      uint8_t* key = keyBytes.data() + size_t(p) * width;
      codec.Encode(rows.RecordBytes(int(records[p])), key);
      for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k].Descending)
          for (size_t b = codec.PartBegin(k); b < codec.PartEnd(k); ++b) key[b] = uint8_t(~key[b]);
    }
  });
  // Memo texts come through the table's memo file, one record at a time.
  if (codec.HasMemoParts()) {
    for (uint32_t p = 0; p < count; ++p) {
      uint8_t* key = keyBytes.data() + size_t(p) * width;
      codec.EncodeMemoParts(table, rows.RecordBytes(int(records[p])), key);
      for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k].Descending && session.IsMemoField(keys[k].Field))
          for (size_t b = codec.PartBegin(k); b < codec.PartEnd(k); ++b) key[b] = uint8_t(~key[b]);
    }
  }
  TSortKeys sortKeys;
  sortKeys.Bytes = keyBytes.data();
  sortKeys.Width = width;
  sortKeys.Count = count;
  const std::vector<uint32_t> order = StableKeyOrder(sortKeys, false, threads);
  std::vector<uint32_t> ordered(count);
  for (uint32_t p = 0; p < count; ++p) ordered[p] = records[order[p]];
  records = std::move(ordered);
}

bool ChosenRecords(const TTableSession& session, const TViewChoice& choice, std::vector<uint32_t>& records) {
  if (!session.View()) {
    records.clear();
    return true;
  }
  TDBF_Data table;
  if (!table.Open(session.BasePath(), "r", 1, true, true)) return false;
  std::vector<uint32_t> chosen;
  if (!choice.Filter.empty()) {
    table.CodePage = TableCodePage1251;
    chosen = FilteredRecords(session, table, choice.Filter);
  } else {
    chosen.resize(size_t(session.Rows()->Rows()));
    std::iota(chosen.begin(), chosen.end(), 1u);
  }
  table.CodePage = session.CodePage();
  OrderRecords(session, table, choice.Keys, chosen);
  table.Close();
  records = std::move(chosen);
  return true;
}
