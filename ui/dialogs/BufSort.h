// Sort engine of the sort dialog: reorders a table's records in place by a text key
// made of up to four fields. Needs no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"

// Progress of a long operation: a maximum and a current value. The sort dialog's
// pie gauge implements it; tests record what it is told.
class TProgressGauge {
public:
  virtual ~TProgressGauge() = default;
  virtual void SetMaxValue(uint32_t maxValue) = 0;
  virtual void SetProgress(uint32_t value) = 0;
};

// One record: the text of each key field, the joined key, and the raw record
// (deletion mark, then the fields; record size + 1 bytes).
struct RBufSort {
  std::array<std::string, 4> Keys;
  std::string Key;
  ar_buf Rec;
};
using ABufSort = std::vector<RBufSort>;

class CBufSort {
public:
  CBufSort();
  // Drops the entries and the key fields.
  void Clear();
  // Reads every record (deleted ones too) with its key: the text forms of the named
  // fields joined without separators. Empty names are skipped; a table that cannot
  // be opened gives Count 0.
  void Load(const std::string& basePath, const std::string& field1, const std::string& field2,
            const std::string& field3, const std::string& field4);
  // Sorts the entries by key (bytes compared unsigned) into exactly the order of the
  // full double exchange pass, in O(n log n). gauge: nullptr for none; it goes from 0
  // to Count.
  void Sort(bool descending, TProgressGauge* gauge);
  // Writes the entries over records 1..Count (one open attempt; silently nothing
  // when the table cannot be opened for writing).
  void WriteBack(const std::string& basePath);
  // -1, 0 or 1 by the keys of a and b.
  static int Compare(const RBufSort& a, const RBufSort& b);
  void Swap(uint32_t i, uint32_t j);

  ABufSort Buf;
  uint32_t Count = 0;
  std::array<std::string, 4> KeyFields;
  // The TDBF_Data CodePage that Load reads the keys with (1, the default: the table
  // holds 866), so that a 1251 table's letters order as letters.
  uint8_t CodePage = 1;
};
