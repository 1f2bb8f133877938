// FoxPro 2 and Visual FoxPro tables written by other programs (tests/data/foxpro):
// every value of every record as dbfread reads it, nulls as python-dbf reads them.
#include <gtest/gtest.h>

#include "tests/engine/FoxProTables.h"
#include "tests/support/TempDir.h"

namespace {

// Finding all four versions also proves that the list is not empty; with no tables the value test
// below would pass without comparing anything.
TEST(FoxProReadTest, TheCorpusHoldsEveryFamily) {
  std::vector<int> versions;
  for (const std::string& base : FoxProTables()) versions.push_back(int(FoxProReading(base)["version"].Number()));
  for (int version : {0x30, 0x31, 0x32, 0xF5})
    EXPECT_NE(std::find(versions.begin(), versions.end(), version), versions.end()) << version;
}

TEST(FoxProReadTest, EveryValueAgreesWithThePeerReading) {
  for (const std::string& base : FoxProTables()) {
    SCOPED_TRACE(base);
    const TJsonValue reading = FoxProReading(base);
    TDBF_Data table;
    // The code page comes from the reading and is set before the table is opened and any text is
    // read.
    table.CodePage = CodePageOf(reading);
    ASSERT_TRUE(table.Open(base, "r", 0, true, true));
    const auto& fields = reading["fields"].Items();
    // Field i of the table is compared with entry i of the reading, so unequal counts end the test
    // here.
    ASSERT_EQ(table.FieldCount(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(table.FieldName(uint8_t(i)), fields[i]["name"].Text());
    }
    const auto& records = reading["records"].Items();
    size_t n = 0;
    for (table.First(true); !table.Eof(); table.Next(true), ++n) {
      ASSERT_LT(n, records.size());
      // Deleted records are compared too: a mark of "*" must match the deleted flag, and their
      // values are checked like the others.
      EXPECT_EQ(table.IsDeleted(), records[n]["mark"].Text() == "*");
      const auto& values = records[n]["values"].Items();
      const auto& nulls = records[n]["nulls"].Items();
      for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(ValueDifference(table, uint8_t(i), fields[i], values[i], nulls[i].Boolean()), "")
            << "record " << n + 1 << " field " << fields[i]["name"].Text();
    }
    // Catches a table that ends early; one that runs too long has already stopped at the check
    // inside the loop.
    EXPECT_EQ(n, records.size());
  }
}

}  // namespace
