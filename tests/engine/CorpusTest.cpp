// Tables written by other programs (tests/data): each opens, every record is walked,
// and the header facts, the field list, the deletion marks and the stored bytes of
// the fields agree with the reading that a peer library made of the same file (.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/engine/CodecTables.h"
#include "tests/support/MiniJson.h"
#include "tests/support/TempDir.h"

namespace {

// Sorted because directory iteration has no set order, so failures come in the same order on each
// run. A missing folder sets the error code and gives an empty list instead of throwing.
std::vector<std::filesystem::path> CorpusTables() {
  std::vector<std::filesystem::path> tables;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(DBF_CORPUS_DIR, ignored)) {
    std::string extension = entry.path().extension().string();
    // Lower-cased only for the comparison, so TABLE.DBF is found too and keeps its real path.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension == ".dbf") tables.push_back(entry.path());
  }
  std::sort(tables.begin(), tables.end());
  return tables;
}

// The bytes of a peer's UTF-8 text in the table's code page ("cp866" or "cp1251").
std::string StoredBytes(const std::string& utf8, const std::string& encoding) {
  return encoding == "cp1251" ? Utf8To1251(utf8) : Utf8To866(utf8);
}

// Without this check an empty or missing folder would let the next test pass, its loop having
// nothing to walk.
TEST(Corpus, HoldsTables) { EXPECT_GE(CorpusTables().size(), 8u) << DBF_CORPUS_DIR; }

TEST(Corpus, EveryTableOpensAndAgreesWithThePeerReading) {
  for (const std::filesystem::path& dataPath : CorpusTables()) {
    SCOPED_TRACE(dataPath.filename().string());
    std::filesystem::path basePath = dataPath;
    // The path without its extension serves twice: TABLE.DBF is opened as TABLE and its reading
    // comes from TABLE.json.
    basePath.replace_extension();
    const TJsonValue reading = TJsonValue::Parse(ReadFileBytes(basePath.string() + ".json"));
    const TJsonValue& header = reading["header"];
    const std::string encoding = reading["encoding"].Text();

    TDBF_Data table(basePath.string(), "r", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    uint8_t bytes[32];
    table.GetHeader(bytes);
    EXPECT_EQ(bytes[0], header["version"].Number());
    EXPECT_EQ(table.RecordCount(), header["record_count"].Number());
    EXPECT_EQ(table.HeaderSize(), header["header_size"].Number());
    EXPECT_EQ(table.RecordSize(), header["record_size"].Number());

    const auto& fields = reading["fields"].Items();
    // Must stop the test when the counts differ, since the loops below index both lists by the
    // peer's count.
    ASSERT_EQ(table.FieldCount(), fields.size());
    TDBF_Fields list;
    table.GetFieldList(list);
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(list.Items[i].Name, fields[i]["name"].Text());
      EXPECT_EQ(std::string(1, list.Items[i].FieldType), fields[i]["type"].Text());
      EXPECT_EQ(list.Items[i].Length, fields[i]["length"].Number());
      EXPECT_EQ(list.Items[i].Decimals, fields[i]["decimals"].Number());
    }

    const auto& records = reading["records"].Items();
    size_t n = 0;
    for (table.First(true); !table.Eof(); table.Next(true), ++n) {
      // Stops a walk that runs past the peer's records before records[n] is read out of range.
      ASSERT_LT(n, records.size());
      const TJsonValue& record = records[n];
      EXPECT_EQ(table.RecNo(), record["n"].Number());
      EXPECT_EQ(table.IsDeleted(), record["mark"].Text() == "*") << "record " << n + 1;
      const ar_buf& buffer = table.RecordBuffer();
      const auto& raw = record["raw"].Items();
      for (size_t i = 0; i < fields.size(); ++i) {
        const TDBF_Field& f = list.Items[i];
        // Compares the stored bytes, padding included, and not converted values. Offset counts
        // from the start of the record buffer.
        EXPECT_EQ(std::string(buffer.begin() + f.Offset, buffer.begin() + f.Offset + f.Length),
                  StoredBytes(raw[i].Text(), encoding))
            << "record " << n + 1 << " field " << f.Name;
      }
    }
    // Catches a walk that ends too early, which the check inside the loop cannot notice.
    EXPECT_EQ(n, records.size());
    // The number of records the peer says it read, separate from the count in the header checked
    // above.
    EXPECT_EQ(n, reading["records_read"].Number());
  }
}

}  // namespace
