// The load's lookup of key numbers by the stored bytes of the key fields.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "operations/BufSortEntries.h"
#include "operations/BufSortStoredKeys.h"

namespace {

// Records of 40 bytes; the key fields are spans of the sizes around a word's.
constexpr size_t kRecordBytes = 40;
const std::vector<CBufSortStoredKeys::TSpan> kSpans = {{1, 0}, {1, 1}, {2, 7}, {9, 8}, {17, 9}, {26, 13}};

std::string Record(char fill) { return std::string(kRecordBytes, fill); }

const uint8_t* Bytes(const std::string& record) {
  return reinterpret_cast<const uint8_t*>(record.data());
}

// Loads record as the next entry with keyNumber and remembers it.
void Load(CBufSortEntries& entries, CBufSortStoredKeys& keys, const std::string& record,
          uint32_t keyNumber) {
  keys.Remember(keys.Hash(Bytes(record)), entries.Count(), keyNumber);
  const std::string_view part = "k";
  entries.Add(&part, Bytes(record));
}

class StoredKeys : public ::testing::Test {
protected:
  void SetUp() override {
    entries_.Reset(1, kRecordBytes);
    keys_.Reset(kSpans, true);
  }
  uint32_t Find(const std::string& record) const {
    return keys_.Find(Bytes(record), keys_.Hash(Bytes(record)), entries_);
  }

  CBufSortEntries entries_;
  CBufSortStoredKeys keys_;
};

TEST_F(StoredKeys, OnlyTheKeyBytesDecide) {
  Load(entries_, keys_, Record('a'), 7);
  EXPECT_EQ(Find(Record('a')), 7u);
  // Bytes outside every span (the deletion mark, the record's last byte) do not count.
  for (size_t outside : {size_t(0), kRecordBytes - 1}) {
    std::string record = Record('a');
    record[outside] = '*';
    EXPECT_EQ(Find(record), 7u) << outside;
  }
  // A change of the first or the last byte of any span makes another key.
  for (const CBufSortStoredKeys::TSpan& span : kSpans) {
    if (span.Size == 0) continue;
    for (size_t at : {span.Offset, span.Offset + span.Size - 1}) {
      std::string record = Record('a');
      record[at] = 'b';
      EXPECT_EQ(Find(record), CBufSortStoredKeys::Unknown) << "byte " << at;
    }
  }
}

TEST_F(StoredKeys, ManyKeysAreFoundWithTheirNumbersAfterTheLookupGrows) {
  std::vector<std::string> records;
  for (uint32_t k = 0; k < 5000; ++k) {
    std::string record = Record(' ');
    record.replace(20, 4, std::to_string(k % 10000 + 1000));  // a tail byte of a span
    record[3] = char(k % 7);
    records.push_back(record);
    Load(entries_, keys_, record, k * 3);
  }
  for (uint32_t k = 0; k < records.size(); ++k) EXPECT_EQ(Find(records[k]), k * 3) << k;
}

TEST_F(StoredKeys, DisabledLookupRemembersNothing) {
  keys_.Reset(kSpans, false);
  Load(entries_, keys_, Record('a'), 1);
  EXPECT_EQ(Find(Record('a')), CBufSortStoredKeys::Unknown);
}

}  // namespace
