// Tables of other writers' formats: FoxPro 2 and Visual FoxPro (tests/data/foxpro,
// every value as dbfread reads it, nulls as python-dbf reads them) and dBase IV
// with memos (tests/data/dbase, the values written).
#include <gtest/gtest.h>

#include "tests/engine/FormatTables.h"
#include "tests/support/TempDir.h"

namespace {

// The foxpro tables come first, then the dbase ones, each folder sorted by itself. A folder that
// cannot be opened adds no tables.
std::vector<std::string> AllTables() {
  std::vector<std::string> tables = FormatTables("foxpro");
  for (const std::string& base : FormatTables("dbase")) tables.push_back(base);
  return tables;
}

// Guards the value test below, which would pass over an empty list without checking anything. Each
// listed version must occur at least once; further versions are accepted.
TEST(FormatReadTest, TheCorpusHoldsEveryFamily) {
  std::vector<int> versions;
  for (const std::string& base : AllTables()) versions.push_back(int(FormatReading(base)["version"].Number()));
  for (int version : {0x30, 0x31, 0x32, 0xF5, 0x8B, 0x7B, 0x83, 0x8C})
    EXPECT_NE(std::find(versions.begin(), versions.end(), version), versions.end()) << version;
}

TEST(FormatReadTest, EveryValueAgreesWithTheReading) {
  for (const std::string& base : AllTables()) {
    SCOPED_TRACE(base);
    const TJsonValue reading = FormatReading(base);
    TDBF_Data table;
    table.CodePage = CodePageOf(reading);
    ASSERT_TRUE(table.Open(base, "r", 0, true, true));
    const auto& fields = reading["fields"].Items();
    // A mismatch ends the whole test, since the loops below use one index for the table's fields
    // and the reading's.
    ASSERT_EQ(table.FieldCount(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(table.FieldName(uint8_t(i)), fields[i]["name"].Text());
    }
    const auto& records = reading["records"].Items();
    size_t n = 0;
    for (table.First(true); !table.Eof(); table.Next(true), ++n) {
      // A table with more records than the reading stops here, before records[n] goes past the
      // end; one with fewer is caught by the count after the loop.
      ASSERT_LT(n, records.size());
      EXPECT_EQ(table.IsDeleted(), records[n]["mark"].Text() == "*");
      const auto& values = records[n]["values"].Items();
      const auto& nulls = records[n]["nulls"].Items();
      for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(ValueDifference(table, uint8_t(i), fields[i], values[i], nulls[i].Boolean()), "")
            << "record " << n + 1 << " field " << fields[i]["name"].Text();
    }
    EXPECT_EQ(n, records.size());
  }
}

}  // namespace
