// Sort engine of the sort dialog: reorders a table's records in place by a text key
// made of up to four fields. Needs no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/DBF_File.h"
#include "operations/BufSortEntries.h"

// Progress of a long operation: a maximum and a current value. The sort dialog's
// pie gauge implements it; tests record what it is told.
class TProgressGauge {
public:
  virtual ~TProgressGauge() = default;
  virtual void SetMaxValue(uint32_t maxValue) = 0;
  virtual void SetProgress(uint32_t value) = 0;
};

class CBufSort {
public:
  CBufSort();
  // Drops the entries (freeing their memory) and the key fields.
  void Clear();
  // Reads every record (deleted ones too) with its key: the text forms of the named
  // fields joined without separators. Empty names are skipped; a table that cannot
  // be opened gives Count 0. gauge (nullptr for none) goes from 0 to the record
  // count as records are read.
  void Load(const std::string& basePath, const std::string& field1, const std::string& field2,
            const std::string& field3, const std::string& field4,
            TProgressGauge* gauge = nullptr);
  // Sorts the entries by key (bytes compared unsigned) into exactly the order of the
  // full double exchange pass, in O(n log n). gauge: nullptr for none; it goes from 0
  // to Count.
  void Sort(bool descending, TProgressGauge* gauge);
  // Writes the entries as records 1..Count (one open attempt; silently nothing when
  // the table cannot be opened for writing): the table is replaced by a whole sorted
  // copy (engine/TableReplace.h), so that a kill or an error leaves the old table or
  // the new one. Raises EInOutError, writing nothing, when the table's records are no
  // longer those loaded (another program changed the table since Load), and when the
  // copy cannot be written or switched. gauge (nullptr for none) goes from 0 to
  // Count as records are written.
  void WriteBack(const std::string& basePath, TProgressGauge* gauge = nullptr);
  // -1, 0 or 1 by two keys.
  static int Compare(std::string_view a, std::string_view b);
  void Swap(uint32_t i, uint32_t j);

  // Entry i of the current order: its joined key, key part k (empty beyond the key
  // fields) and its record (the deletion mark, the fields and one byte beyond the
  // record: record size + 1 bytes).
  std::string_view Key(uint32_t i) const { return Entries.Key(i); }
  std::string_view Keys(uint32_t i, size_t k) const { return Entries.KeyPart(i, k); }
  std::span<const uint8_t> Rec(uint32_t i) const { return Entries.Record(i); }

  CBufSortEntries Entries;
  uint32_t Count = 0;
  std::array<std::string, 4> KeyFields;
  // The TDBF_Data CodePage that Load reads the keys with (1, the default: the table
  // holds 866), so that a 1251 table's letters order as letters.
  uint8_t CodePage = 1;

private:
  uint16_t loadedHeaderSize_ = 0;
};
