// The session's write of several records (a paste, an undo or redo of a replace):
// checked first, then every record written or none, also when the storage fails
// between two records, with one flush for all and the change log lines a write of
// each record gives.
#include "model/TableSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

const std::vector<TFieldDef> Fields = {{"NAME", 'C', 6}, {"NOTES", 'M', 10}};

std::string Table(unsigned records) {
  std::vector<std::string> rows;
  for (unsigned n = 1; n <= records; ++n) {
    std::string name = "r" + std::to_string(n);
    rows.push_back(' ' + name.append(6 - name.size(), ' ') + std::string(10, ' '));
  }
  return TableImage(0x83, Fields, rows);
}

class TChangeRecordsTest : public ::testing::Test {
protected:
  // A fresh table of records, loaded by a new session.
  std::unique_ptr<TTableSession> LoadTable(unsigned records) {
    base_ = dir_.Path("t");
    WriteFileBytes(base_ + ".dbf", Table(records));
    WriteFileBytes(base_ + ".dbt", FreshMemoFile());
    auto session = std::make_unique<TTableSession>(base_);
    EXPECT_TRUE(session->Load(0));
    return session;
  }
  // Changes giving each record its name in capitals and a memo text, checked against
  // what session loaded.
  std::vector<TRecordChange> Renames(const TTableSession& session, const std::vector<uint32_t>& records) const {
    std::vector<TRecordChange> changes;
    for (const uint32_t n : records) {
      const uint8_t* loaded = session.Rows()->RecordBytes(int(n));
      changes.push_back({n, std::vector<uint8_t>(loaded, loaded + session.Rows()->RecordSize()), [n](TDBF_Data& db) {
                           db.SetFieldByIndex(0, Variant("R" + std::to_string(n)));
                           db.SetFieldByIndex(1, Variant("note " + std::to_string(n)));
                         }});
    }
    return changes;
  }
  // The names of records as a new load reads them, without the blanks that fill the
  // field.
  std::vector<std::string> Names(const std::vector<uint32_t>& records) const {
    TTableSession session(base_);
    EXPECT_TRUE(session.Load(0));
    std::vector<std::string> names;
    std::string scratch;
    for (const uint32_t n : records) {
      std::string name(session.CellText(2, int(n), scratch));
      names.push_back(name.erase(name.find_last_not_of(' ') + 1));
    }
    return names;
  }
  std::string Journal() const { return base_ + "_tmp.journal"; }

  TTempDir dir_;
  std::string base_;
};

// The storage fails at the first, second or third record's write, or while the
// journal is written: the error is reported, and the next load finds every record
// old or every record new, never some of each.
TEST_F(TChangeRecordsTest, StorageErrorLeavesEveryRecordOldOrEveryRecordNew) {
  struct TCase {
    const char* Name;
    const char* File;
    uint32_t Nth;
    int Error;
    bool New;  // what the next load finds
  };
  const TCase cases[] = {
      {"journal write, disk full", "_tmp.journal", 1, ENOSPC, false},
      {"first record, EIO", ".dbf", 1, EIO, true},
      {"second record, EIO", ".dbf", 2, EIO, true},
      {"third record, disk full", ".dbf", 3, ENOSPC, true},
  };
  const std::vector<uint32_t> records = {1, 2, 3};
  const std::vector<std::string> oldNames = {"r1", "r2", "r3"}, newNames = {"R1", "R2", "R3"};
  for (const TCase& c : cases) {
    const std::unique_ptr<TTableSession> session = LoadTable(4);
    const std::vector<TRecordChange> changes = Renames(*session, records);
    {
      TFailingFileClass failing(*FileClass);
      TFileClassGuard guard(failing);
      failing.AddRule({TFileCall::Write, c.Nth, c.File, true, false, c.Error});
      EXPECT_THROW(session->ChangeRecords(changes), EInOutError) << c.Name;
    }
    EXPECT_EQ(Names(records), c.New ? newNames : oldNames) << c.Name;
    EXPECT_EQ(Names({4}), std::vector<std::string>{"r4"}) << c.Name;
    EXPECT_FALSE(std::filesystem::exists(Journal())) << c.Name;
  }
}

// A record that another program changed since the load refuses the whole write: no
// record is written and no journal stays.
TEST_F(TChangeRecordsTest, OneChangedRecordRefusesTheWholeWrite) {
  const std::unique_ptr<TTableSession> session = LoadTable(3);
  const std::vector<TRecordChange> changes = Renames(*session, {1, 2, 3});
  std::string bytes = ReadFileBytes(base_ + ".dbf");
  bytes[bytes.size() - 1 - 17 + 2] = 'X';  // record 3's name, behind the end byte's place
  WriteFileBytes(base_ + ".dbf", bytes);
  const std::string changed = ReadFileBytes(base_ + ".dbf");
  EXPECT_EQ(session->ChangeRecords(changes), TWriteResult::Changed);
  EXPECT_EQ(ReadFileBytes(base_ + ".dbf"), changed);
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

// Undoing a large replace flushes the data file once for the step, not once per record:
// the flushes do not grow with the records written.
TEST_F(TChangeRecordsTest, FlushesDoNotGrowWithTheRecords) {
  const auto flushes = [&](const std::vector<uint32_t>& records) {
    const std::unique_ptr<TTableSession> session = LoadTable(12);
    const std::vector<TRecordChange> changes = Renames(*session, records);
    TFailingFileClass counting(*FileClass);
    TFileClassGuard guard(counting);
    EXPECT_EQ(session->ChangeRecords(changes), TWriteResult::Written);
    return counting.CallCount(TFileCall::Flush);
  };
  const uint32_t two = flushes({1, 2});
  const uint32_t twelve = flushes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(twelve, two);
  EXPECT_EQ(Names({12}), std::vector<std::string>{"R12"});
}

// The change log gets the lines a write of each record one by one gives, each
// record's in their order. The memo texts' lines go to the log as each text is
// stored, before any record is written, so they come ahead of the records' lines.
TEST_F(TChangeRecordsTest, ChangeLogHoldsTheLinesOfEachRecordWrite) {
  const auto linesOf = [&](bool together) {
    const std::unique_ptr<TTableSession> session = LoadTable(4);
    WriteFileBytes(base_ + ".log", "");
    const std::vector<TRecordChange> changes = Renames(*session, {1, 3});
    if (together) {
      EXPECT_EQ(session->ChangeRecords(changes), TWriteResult::Written);
    } else {
      for (const TRecordChange& change : changes)
        EXPECT_EQ(session->ChangeRecords({change}), TWriteResult::Written);
    }
    // Each record's lines without their stamps, which differ with the time of the write.
    const std::string log = std::regex_replace(
        ReadFileBytes(base_ + ".log"), std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}( [0-9]{2}:[0-9]{2}:[0-9]{2})? "), "");
    std::map<std::string, std::vector<std::string>> lines;
    for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines[log.substr(at, log.find("|||", at) - at)].push_back(log.substr(at, end - at));
    return lines;
  };
  const auto oneByOne = linesOf(false);
  ASSERT_EQ(oneByOne.size(), 2u);
  EXPECT_EQ(oneByOne.at("3").back(), "3|||Write Data");
  EXPECT_EQ(linesOf(true), oneByOne);
}

}  // namespace
