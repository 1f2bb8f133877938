// The view of a session: the record behind each shown row, the nearest shown record,
// and the filter and order it is chosen by, over the loaded rows.
#include "model/TableView.h"

#include <gtest/gtest.h>

#include "model/ViewOrder.h"
#include "operations/FilterExpression.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

const std::vector<TFieldDef> Fields = {{"NAME", 'C', 6}, {"CNT", 'N', 3}};

std::string Record(const std::string& name, const std::string& count) {
  return ' ' + name + std::string(6 - name.size(), ' ') + std::string(3 - count.size(), ' ') + count;
}

class TTableViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = dir_.Path("t");
    WriteFileBytes(base_ + ".dbf", TableImage(0x03, Fields,
                                              {Record("delta", "4"), Record("alpha", "1"), Record("echo", "5"),
                                               Record("bravo", "1"), Record("alpha", "3")}));
  }

  TTempDir dir_;
  std::string base_;
};

TEST_F(TTableViewTest, ShownRowsStandForTheirRecords) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  EXPECT_EQ(session.ShownRows(), 5);
  EXPECT_EQ(session.RecordOfRow(5), 5u);
  session.ShowRecords({4, 2});
  EXPECT_EQ(session.ShownRows(), 2);
  EXPECT_EQ(session.RecordOfRow(1), 4u);
  EXPECT_EQ(session.RecordOfRow(3), 0u);
  std::string scratch;
  EXPECT_EQ(session.CellText(0, 1, scratch), "4");
  EXPECT_EQ(session.CellText(2, 2, scratch), "alpha ");
  EXPECT_EQ(session.View()->AscendingRecords(), (std::vector<uint32_t>{2, 4}));
  session.ShowAllRecords();
  EXPECT_EQ(session.RecordOfRow(4), 4u);
  EXPECT_FALSE(session.View()->AscendingRecords());
}

TEST_F(TTableViewTest, NearestRowOfARecordNotShown) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  session.ShowRecords({5, 1, 3});
  const struct {
    uint32_t Record;
    int Row;
  } cases[] = {{5, 1}, {1, 2}, {3, 3}, {4, 3}, {2, 2}, {0, 2}, {99, 1}};
  for (const auto& c : cases) EXPECT_EQ(session.View()->NearestRowOfRecord(c.Record), c.Row) << c.Record;
  session.ShowRecords({});
  EXPECT_EQ(session.View()->NearestRowOfRecord(3), 0);
  session.ShowAllRecords();
  EXPECT_EQ(session.View()->NearestRowOfRecord(99), 5);
}

// The rows of several records at once, in the whole view and a chosen one; the
// shown records in their order.
TEST_F(TTableViewTest, RowsOfRecordsAndTheShownOrder) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  EXPECT_EQ(session.View()->RowsOfRecords({3, 0, 6, 5}), (std::vector<int>{3, 0, 0, 5}));
  EXPECT_FALSE(session.View()->ShownRecords());
  session.ShowRecords({5, 1, 3});
  EXPECT_EQ(session.View()->RowsOfRecords({3, 2, 5, 3, 1}), (std::vector<int>{3, 0, 1, 3, 2}));
  EXPECT_EQ(session.View()->ShownRecords(), (std::vector<uint32_t>{5, 1, 3}));
  EXPECT_EQ(session.View()->RowsOfRecords({}), std::vector<int>{});
}

// Filter and order over the loaded records: equal keys in file order, a descending
// key of several, and the filter first.
TEST_F(TTableViewTest, ChoosesByFilterAndOrder) {
  TTableSession session(base_);
  ASSERT_TRUE(session.Load(0));
  const auto chosen = [&](const TViewChoice& choice) {
    std::vector<uint32_t> records;
    EXPECT_TRUE(ChosenRecords(session, choice, records));
    return records;
  };
  const struct {
    TViewChoice Choice;
    std::vector<uint32_t> Records;
  } cases[] = {
      {{"", {{0, false}}}, {2, 5, 4, 1, 3}},
      {{"", {{0, true}}}, {3, 1, 4, 2, 5}},
      {{"", {{1, false}}}, {2, 4, 5, 1, 3}},
      {{"", {{0, false}, {1, true}}}, {5, 2, 4, 1, 3}},
      {{"", {{1, true}, {0, false}}}, {3, 1, 5, 2, 4}},
      {{"CNT < 4", {{0, true}}}, {4, 2, 5}},
      {{"CNT < 4", {}}, {2, 4, 5}},
      {{"CNT > 9", {{0, false}}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen(c.Choice), c.Records) << c.Choice.Filter;
  EXPECT_THROW(chosen({"CNT <", {}}), TFilterError);
}

}  // namespace
