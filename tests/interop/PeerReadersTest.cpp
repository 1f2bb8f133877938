// Tables that this engine creates, edits, appends to and packs, read back by other
// programs: python's dbfread (with memo texts) and GDAL's ogrinfo.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "tests/support/RunProgram.h"
#include "tests/support/PeerScript.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Python = "/usr/bin/python3";
const std::string OgrInfo = "/usr/bin/ogrinfo";

// 1251 bytes of "Привет, мир" and "Ёлка"; their UTF-8 forms as the peers print them.
const std::string Greeting1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
const std::string GreetingUtf8 = "Привет, мир";
const std::string Tree1251 = "\xA8\xEB\xEA\xE0";
const std::string TreeUtf8 = "Ёлка";

// One table: created, three records appended, the second deleted, the first edited
// (its memo rewritten so that the memo pack has waste to remove), then both packs.
void MakeEditedTable(const std::string& base) {
  // The order of these fields is the order of the values in each row below, which are set by
  // index.
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 20, 0, false);
  AddField(list, "SUM", 'N', 10, 2, false);
  AddField(list, "DAY", 'D', 8, 0, false);
  AddField(list, "OK", 'L', 1, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, list, false);
  const std::vector<std::vector<std::string>> rows = {
      {"first", "1,5", "20240305", "T", "short"},
      {"deleted", "2", "20000101", "F", "gone"},
      {Tree1251, "-3,25", "19991231", "F", Tree1251 + "\r\n" + Greeting1251}};
  // Every row is appended in its own open and close, so each append starts from the file the
  // previous one left on disk.
  for (size_t r = 0; r < rows.size(); ++r) {
    TDBF_Data table(base, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.Append(true);
    for (uint8_t f = 0; f < rows[r].size(); ++f) table.SetFieldByIndex(f, Variant(rows[r][f]));
    // The second argument is true for the second row only and writes it as deleted; PackRecords
    // below must then report exactly 1 removed.
    table.WriteCurrent(true, r == 1);
    table.Close();
  }
  TDBF_Data table(base, "rw", 0, true, true);
  table.GoToRecord(1);
  table.SetFieldByName("NAME", Variant(Greeting1251));
  // The new memo has 700 + 1 + 11 = 712 bytes, too long for one 512-byte block, where "short" had
  // fitted. The text therefore cannot simply go back into its old block.
  table.SetFieldByName("NOTE", Variant(std::string(700, 'm') + " " + Greeting1251));
  table.WriteCurrent(true, false);
  table.Close();
  ASSERT_EQ(PackRecords(base), 1u);
  ASSERT_GT(PackMemo(base), 0);
}

// Values are printed with %r, so their Python type shows too: texts in quotes, dates as
// datetime.date(...), and a line break inside a memo as the visible characters \r\n, which the
// expected text has to escape twice.
const std::string DbfreadScript = PeerScript(
    "dbfread",
    "t = dbfread.DBF(sys.argv[1], encoding='cp866', char_decode_errors='strict')\n"
    "for r in t:\n"
    "    for k, v in r.items():\n"
    "        sys.stdout.write('%s=%r\\n' % (k, v))\n");

TEST(PeerReadersTest, DbfreadReadsValuesAndMemoTexts) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  TTempDir dir;
  const std::string base = dir.Path("edited");
  MakeEditedTable(base);
  const TProgramResult run = RunProgram({Python, "-c", DbfreadScript, base + ".dbf"});
  ASSERT_TRUE(run.Started);
  if (run.ExitCode == PeerMissingExitCode) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  // The whole output is compared, so an extra record, a leftover of the deleted one or a changed
  // field order fails as well.
  EXPECT_EQ(run.Output,
            "NAME='" + GreetingUtf8 + "'\nSUM=1.5\nDAY=datetime.date(2024, 3, 5)\nOK=True\n"
            "NOTE='" + std::string(700, 'm') + " " + GreetingUtf8 + "'\n"
            "NAME='" + TreeUtf8 + "'\nSUM=-3.25\nDAY=datetime.date(1999, 12, 31)\nOK=False\n"
            "NOTE='" + TreeUtf8 + "\\r\\n" + GreetingUtf8 + "'\n");
}

TEST(PeerReadersTest, OgrinfoReadsValues) {
  if (!ProgramExists(OgrInfo)) GTEST_SKIP() << OgrInfo << " (gdal-bin) is not installed";
  TTempDir dir;
  const std::string base = dir.Path("edited");
  MakeEditedTable(base);
  // SHAPE_ENCODING tells GDAL which code page to read the text in, so the result does not depend
  // on what the table itself declares.
  const TProgramResult run =
      RunProgram({OgrInfo, "-al", "-q", "--config", "SHAPE_ENCODING", "CP866", base + ".dbf"});
  ASSERT_TRUE(run.Started);
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  // ogrinfo numbers records from 0 and prints a memo field's block number, not its text. After the
  // pack the first memo starts at block 1 and its 712 bytes run into block 2, so the second memo
  // starts at 3.
  const std::string expected =
      "OGRFeature(edited):0\n"
      "  NAME (String) = " + GreetingUtf8 + "\n"
      "  SUM (Real) = 1.50\n"
      "  DAY (Date) = 2024/03/05\n"
      "  OK (String) = T\n"
      "  NOTE (String) = 1\n\n"
      "OGRFeature(edited):1\n"
      "  NAME (String) = " + TreeUtf8 + "\n"
      "  SUM (Real) = -3.25\n"
      "  DAY (Date) = 1999/12/31\n"
      "  OK (String) = F\n"
      "  NOTE (String) = 3\n";
  EXPECT_NE(run.Output.find(expected), std::string::npos) << run.Output;
  // Three records were appended and one packed away, so numbers 0 and 1 are the last valid ones.
  EXPECT_EQ(run.Output.find("OGRFeature(edited):2"), std::string::npos);
}

}  // namespace
