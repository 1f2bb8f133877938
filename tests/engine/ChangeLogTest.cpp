// The change log: the lines of edits, appends, deletions and memo writes byte for
// byte, the tag, dropping, absence of the log and its I/O errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/engine/CodecTables.h"
#include "tests/support/ChildProcess.h"

namespace {

// The date is fixed and only the time varies; it must agree with Stamp and the other stamps
// expected below.
TDateParts Moment(int hour, int minute, int second) {
  TDateParts parts;
  parts.Year = 2009;
  parts.Month = 3;
  parts.Day = 14;
  parts.Hour = hour;
  parts.Minute = minute;
  parts.Second = second;
  return parts;
}

// The stamp for the 10:22:05 clock of TLoggedTable, with the blank that parts it from the record
// number.
const std::string Stamp = "14.03.2009 10:22:05 ";

// NAME C(10), SUM N(8,2), NOTE M(10); two records.
struct TLoggedTable {
  // Each record is 28 bytes: NAME at 0, SUM at 10 and NOTE at 18, the offsets the tests pass to
  // substr. NOTE is blank, so neither record has a memo yet.
  TLoggedTable()
      : clock([] { return Moment(10, 22, 5); }),
        table({{"NAME", 'C', 10}, {"SUM", 'N', 8, 2}, {"NOTE", 'M', 10}},
              {"first        12.50          ", "second        1.00          "}, false) {
    table.SetMemo(FreshMemoFile());
    // The empty file switches logging on: opening a table without one does not create it.
    table.MakeLog();
  }
  // Declared before the table, so the fixed time is in force while the table is built and until it
  // is gone.
  TClockGuard clock;
  TTestTable table;
};

TEST(ChangeLog, EditOfNumberLogsNewAndOldTextThenWriteData) {
  TLoggedTable t;
  {
    TDBF_Data data(t.table.Base(), "rw", 0, true, true);
    ASSERT_TRUE(data.IsOpen());
    data.SetFieldByName("sum", Variant("3"));
    EXPECT_EQ(t.table.LogBytes(), "");  // queued, not yet written
    data.WriteCurrent(true, false);
    data.Close();
  }
  // The new text stands before the arrow and the old one after it, both without the padding of the
  // eight-byte field.
  EXPECT_EQ(t.table.LogBytes(), Stamp + "1|||Edit SUM{[3.00]} => {[12.50]}\r\n" + Stamp +
                                    "1|||Write Data\r\n");
  EXPECT_EQ(t.table.Record(1).substr(10, 8), "    3.00");
}

TEST(ChangeLog, AppendAndDeleteLogTheirLinesWithTheirRecordNumbers) {
  TLoggedTable t;
  {
    TDBF_Data data(t.table.Base(), "rw", 0, true, true);
    // The table holds two records, so the new one is number 3.
    data.Append(true);
    // Has to come before GoToRecord, since moving to another record drops what is still queued.
    data.WriteCurrent(true, false);
    data.GoToRecord(2);
    data.SetDeleted(true);
    data.WriteCurrent(true, false);
    data.Close();
  }
  EXPECT_EQ(t.table.LogBytes(), Stamp + "3|||Insert\r\n" + Stamp + "3|||Write Data\r\n" + Stamp +
                                    "2|||Del\r\n" + Stamp + "2|||Write Data\r\n");
}

TEST(ChangeLog, WriteDataWithoutKeepingPositionCarriesTheNextNumber) {
  TLoggedTable t;
  {
    TDBF_Data data(t.table.Base(), "rw", 0, true, true);
    data.SetDeleted(false);
    // With the first argument false, Write Data carries 2, although the record changed is number
    // 1.
    data.WriteCurrent(false, false);
    data.Close();
  }
  EXPECT_EQ(t.table.LogBytes(), Stamp + "1|||ReDel\r\n" + Stamp + "2|||Write Data\r\n");
}

TEST(ChangeLog, MemoWriteComesAtOnceAndEditFollowsWithTheOldBlock) {
  TLoggedTable t;
  const std::string memo = "line1\r\nline2";
  {
    TDBF_Data data(t.table.Base(), "rw", 0, true, true);
    data.SetFieldByName("NOTE", Variant(memo));
    // The memo line is there before WriteCurrent, while the Edit line still waits in the queue.
    EXPECT_EQ(t.table.LogBytes(), Stamp + "1|||MemoWrite :> {[" + memo + "]}\r\n");
    data.WriteCurrent(true, false);
    data.SetFieldByName("NOTE", Variant("x"));
    data.WriteCurrent(true, false);
    data.Close();
  }
  // An Edit of a memo shows the new text but the old block number: empty the first time, as NOTE
  // was blank, then 1, the block given to the first memo.
  EXPECT_EQ(t.table.LogBytes(),
            Stamp + "1|||MemoWrite :> {[" + memo + "]}\r\n" + Stamp + "1|||Edit NOTE{[" + memo +
                "]} => {[]}\r\n" + Stamp + "1|||Write Data\r\n" + Stamp +
                "1|||MemoWrite :> {[x]}\r\n" + Stamp + "1|||Edit NOTE{[x]} => {[1]}\r\n" + Stamp +
                "1|||Write Data\r\n");
}

TEST(ChangeLog, LogTagFollowsTheRecordNumberInEveryLine) {
  TLoggedTable t;
  {
    TDBF_Data data;
    // Set on a closed table, which is why the default constructor is used; the one with a path
    // opens at once.
    data.LogTag = "ABC";
    ASSERT_TRUE(data.Open(t.table.Base(), "rw", 0, true, true));
    data.SetFieldByName("NAME", Variant("x"));
    data.WriteCurrent(true, false);
    data.Close();
  }
  EXPECT_EQ(t.table.LogBytes(), Stamp + "1|||ABC|||Edit NAME{[x]} => {[first]}\r\n" + Stamp +
                                    "1|||ABC|||Write Data\r\n");
}

TEST(ChangeLog, ChangeNotWrittenBeforeTheNextReadIsDropped) {
  TLoggedTable t;
  {
    TDBF_Data data(t.table.Base(), "rw", 0, true, true);
    data.SetFieldByName("NAME", Variant("lost"));
    EXPECT_NE(data.PendingLogText(), "");
    data.GoToRecord(2);
    EXPECT_EQ(data.PendingLogText(), "");
    // Closing without WriteCurrent drops this change as well, so the empty log below covers both
    // ways of losing one.
    data.SetDeleted(true);
    data.Close();
  }
  EXPECT_EQ(t.table.LogBytes(), "");
}

TEST(ChangeLog, NothingIsLoggedReadOnlyOrWithoutALogFile) {
  TLoggedTable t;
  {
    TDBF_Data data(t.table.Base(), "r", 0, true, true);
    // On a table opened with "r" neither this nor WriteCurrent is expected to throw; the log just
    // stays empty.
    data.SetDeleted(true);
    data.WriteCurrent(true, false);
    data.Close();
  }
  EXPECT_EQ(t.table.LogBytes(), "");

  std::filesystem::remove(t.table.LogPath());
  {
    TDBF_Data data(t.table.Base(), "rw", 0, true, true);
    data.SetFieldByName("NAME", Variant("x"));
    data.WriteCurrent(true, false);
    data.Close();
  }
  // An edit does not bring a missing log back, yet the record itself is written, as the next check
  // shows.
  EXPECT_FALSE(std::filesystem::exists(t.table.LogPath()));
  EXPECT_EQ(t.table.Record(1).substr(0, 10), "x         ");
}

TEST(ChangeLog, LogThatCannotBeOpenedFailsTheOpen) {
  TLoggedTable t;
  std::filesystem::remove(t.table.LogPath());
  MakeUnopenableFile(t.table.LogPath());  // fails also for root
  TDBF_Data data;
  // A log that is missing is accepted, but one that exists and cannot be opened stops the open
  // with an exception.
  EXPECT_THROW(data.Open(t.table.Base(), "rw", 0, true, true), EInOutError);
}

TEST(ChangeLog, LogWriteErrorIsRaisedAfterTheRecordIsWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TLoggedTable t;
  std::filesystem::remove(t.table.LogPath());
  // /dev/full opens normally and fails each write with ENOSPC, so the error comes at the first log
  // line and not at Open.
  std::filesystem::create_symlink("/dev/full", t.table.LogPath());
  {
    TDBF_Data data(t.table.Base(), "rw", 0, true, true);
    ASSERT_TRUE(data.IsOpen());
    data.SetFieldByName("NAME", Variant("kept"));
    EXPECT_THROW(data.WriteCurrent(true, false), EInOutError);
    // A memo write reports the log failure before any memo byte is written.
    EXPECT_THROW(data.SetFieldByName("NOTE", Variant("memo")), EInOutError);
    data.Close();
  }
  // The edit survives the exception because the record went out before its log lines.
  EXPECT_EQ(t.table.Record(1).substr(0, 10), "kept      ");
  // NOTE stays blank: the failed memo write left no block number in the record.
  EXPECT_EQ(t.table.Record(1).substr(18, 10), std::string(10, ' '));
  EXPECT_EQ(t.table.MemoBytes(), FreshMemoFile());
}

TEST(ChangeLog, StampLeavesOutTheTimeExactlyAtMidnight) {
  {
    // Only 00:00:00 loses its time part; one second later the stamp is complete again.
    TClockGuard clock([] { return Moment(0, 0, 0); });
    EXPECT_EQ(LogStamp(), "14.03.2009");
  }
  TClockGuard clock([] { return Moment(0, 0, 1); });
  EXPECT_EQ(LogStamp(), "14.03.2009 00:00:01");
}

TEST(ChangeLog, WholeFileLineOnlyWhereTheLogExistsOrIsToBeCreated) {
  TClockGuard clock([] { return Moment(10, 22, 5); });
  TTempDir dir;
  const std::string base = dir.Path("t");
  // The text brings its own leading blank, which parts it from the stamp. With false a missing log
  // is not created; the later call with false writes because the one before it made the file.
  AppendWholeFileLogLine(base, " Rec Pack, deletes for 2 record", false);
  EXPECT_FALSE(std::filesystem::exists(base + ".log"));
  AppendWholeFileLogLine(base, " Create New Base", true);
  AppendWholeFileLogLine(base, " Memo Pack, deletes for 0 bytes", false);
  EXPECT_EQ(ReadFileBytes(base + ".log"), "14.03.2009 10:22:05 Create New Base\r\n"
                                          "14.03.2009 10:22:05 Memo Pack, deletes for 0 bytes\r\n");
}

TEST(ChangeLog, WholeFileLineWritesThroughTheUpperCaseNameOfDosTables) {
  TClockGuard clock([] { return Moment(10, 22, 5); });
  TTempDir dir;
  WriteFileBytes(dir.Path("DATA.LOG"), "old\r\n");
  // The base name is lower case, yet the line goes to the existing DATA.LOG, behind its old
  // content.
  AppendWholeFileLogLine(dir.Path("data"), " Create New Base", false);
  EXPECT_EQ(ReadFileBytes(dir.Path("DATA.LOG")), "old\r\n14.03.2009 10:22:05 Create New Base\r\n");
  // Tells the two names apart only on a file system that is case-sensitive.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("data.log")));
}

}  // namespace
