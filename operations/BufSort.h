// Sort engine of the sort dialog: reorders a table's records in place by a key made
// of the values of up to four fields (SortKeyCodec.h: numbers by value, dates by
// time, logicals false before true, blanks first, text in today's byte order). Needs
// no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // Reads every record (deleted ones too) with its key: the encoded values of the
  // named fields one after the other (SortKeyCodec.h). Empty names are skipped; a
  // table that is not there gives Count 0; one that cannot be read raises
  // EInOutError. The records are read whole and their keys made on Threads threads.
  // gauge (nullptr for none) goes from 0 to the record count as records are read.
  void Load(const std::string& basePath, const std::string& field1, const std::string& field2,
            const std::string& field3, const std::string& field4,
            TProgressGauge* gauge = nullptr);
  // Sorts the entries by key (bytes compared unsigned) on Threads threads: keys
  // that differ by their bytes, equal keys in exactly the order of the full double
  // exchange pass. gauge: nullptr for none; it goes from 0 to Count.
  void Sort(bool descending, TProgressGauge* gauge);
  // The order Sort gives the entries, without changing them: result[p] is the
  // position whose entry goes to position p.
  std::vector<uint32_t> Order(bool descending, TProgressGauge* gauge = nullptr) const;
  // Writes the entries as records 1..Count (one open attempt; silently nothing when
  // the table cannot be opened for writing): the table is replaced by a whole sorted
  // copy (engine/TableReplace.h), so that a kill or an error leaves the old table or
  // the new one. Raises EInOutError, writing nothing, when the table's records are no
  // longer those loaded (another program changed the table since Load), and when the
  // copy cannot be written or switched. gauge (nullptr for none) goes from 0 to
  // Count as records are written.
  void WriteBack(const std::string& basePath, TProgressGauge* gauge = nullptr);
  // -1, 0 or 1 by two keys: their bytes unsigned, a shorter key first where one
  // begins with the other.
  static int Compare(std::string_view a, std::string_view b);
  void Swap(uint32_t i, uint32_t j);

  // Entry i of the current order: its key, key part k (empty beyond the key fields)
  // and its record (the deletion mark and the fields: record size bytes).
  std::string_view Key(uint32_t i) const { return Entries.Key(i); }
  std::string_view Keys(uint32_t i, size_t k) const { return Entries.KeyPart(i, k); }
  std::span<const uint8_t> Rec(uint32_t i) const { return Entries.Record(i); }

  CBufSortEntries Entries;
  uint32_t Count = 0;
  std::array<std::string, 4> KeyFields;
  // The TDBF_Data CodePage that Load reads the keys with (1, the default: the table
  // holds 866), so that a 1251 table's letters order as letters.
  uint8_t CodePage = 1;
  // Threads of Load and Sort; 0: the cores the process may run on.
  unsigned Threads = 0;

private:
  unsigned UsedThreads() const;

  uint16_t loadedHeaderSize_ = 0;
};

// The order of a table's records by up to four fields (empty names skipped), as the
// sort would write them, without writing anything: result[p] is the record number
// (from 1) that goes to place p + 1. codePage as CBufSort's CodePage. A table that is
// not there gives no records; one that cannot be read raises EInOutError.
std::vector<uint32_t> SortedRecordNumbers(const std::string& basePath,
                                          const std::array<std::string, 4>& fields,
                                          bool descending, uint8_t codePage = 1);
