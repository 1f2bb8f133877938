// Visual FoxPro and FoxPro 2 tables edited here (cell edits of every kind, a null,
// a memo, an append, a deletion mark, then both packs) read back by python-dbf
// (which reads the null flags) and by dbfread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/DBF_File.h"
#include "tests/support/RunProgram.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/PeerScript.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Python = "/usr/bin/python3";
const std::string Data = std::string(DBF_CORPUS_DIR) + "/foxpro/";

// One line per record: the deletion mark, then name=value for every field but
// _NULLFLAGS; texts without their trailing blanks, binary data as its size.
const std::string Format =
    "import datetime, decimal\n"
    "def fmt(v):\n"
    "    if v is None: return 'None'\n"
    "    if isinstance(v, bytes): return 'bytes:%d' % len(v)\n"
    "    if isinstance(v, str): return v.rstrip()\n"
    "    return str(v)\n";

// The identity test against dbf.Null comes before fmt, so a null field prints NULL while an empty
// value without a null flag prints None. The first character of each line is the deletion mark,
// '*' or a blank, which is why the expected texts are searched with a blank in front.
const std::string PyDbfScript = PeerScript(
    "dbf",
    Format +
        "import warnings\n"
        "warnings.simplefilter('ignore')\n"
        "t = dbf.Table(sys.argv[1])\n"
        "t.open()\n"
        "for r in t:\n"
        "    names = t.field_names\n"
        "    sys.stdout.write(('*' if dbf.is_deleted(r) else ' ') + ' '.join(\n"
        "        '%s=%s' % (n, 'NULL' if r[n] is dbf.Null else fmt(r[n])) for n in names) + '\\n')\n");

// dbfread leaves deleted records out when iterated, so the mark is a constant blank. Field names
// are put in lower case to give lines of the same form as the other script's, and both can be
// checked against the same expected text.
const std::string DbfreadScript = PeerScript(
    "dbfread",
    Format +
        "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"
        "for r in t:\n"
        "    sys.stdout.write(' ' + ' '.join('%s=%s' % (k.lower(), fmt(v)) for k, v in r.items() if k != '_NULLFLAGS') + '\\n')\n");

// Returns the output even when the run failed, since EXPECT does not stop the test. Callers have
// to look at missing first: it is set when the peer's module is absent, and the output then says
// nothing about the table.
std::string RunPeer(const std::string& script, const std::string& table, bool& missing) {
  const TProgramResult run = RunProgram({Python, "-c", script, table});
  missing = run.ExitCode == PeerMissingExitCode;
  EXPECT_TRUE(missing || run.ExitCode == 0) << run.Output;
  return run.Output;
}

void Edit(const std::string& base) {
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  table.GoToRecord(1);
  table.SetFieldByName("NAME", Variant(Utf8To1251("Сидоров")));
  table.SetFieldByName("QTY", Variant("-42"));
  // Numbers are given with a decimal comma and the date below as day.month.year; the peers must
  // show 7.5001 and 2003-02-01, which proves they were stored as values and not as the typed text.
  table.SetFieldByName("PRICE", Variant("7,5001"));
  table.SetFieldByName("WHEN", Variant("01.02.2003 04:05:06"));
  table.SetFieldByName("RATIO", Variant("-0,25"));
  table.SetFieldByName("NOTE", Variant(Utf8To1251("Новая заметка")));
  table.WriteCurrent(true, false);
  table.GoToRecord(3);
  table.SetFieldByName("NAME", Variant());  // null
  table.WriteCurrent(true, false);
  // Record 2 is only marked here. It stays in the file with its '*' through the first pass and
  // goes when PackRecords runs in the second.
  table.GoToRecord(2);
  table.SetDeleted(true);
  table.WriteCurrent(true, false);
  // PRICE, WHEN, RATIO, OK, SUM and PIC are left unset on purpose of the check: the expected line
  // for this record wants them as zero, None, False or zero bytes, and not as NULL.
  table.Append(true);
  table.SetFieldByName("NAME", Variant(Utf8To1251("Новый")));
  table.SetFieldByName("QTY", Variant("7"));
  table.SetFieldByName("BORN", Variant("20240305"));
  table.SetFieldByName("NOTE", Variant("appended"));
  table.WriteCurrent(true, false);
  table.Close();
}

// Mixes the values written to record 1 with those it had in the copied table: born, ok, sum and
// pic are not touched by Edit, so they also show that the neighbouring fields kept their bytes.
const std::string First = "name=Сидоров qty=-42 price=7.5001 when=2003-02-01 04:05:06 ratio=-0.25 born=1999-12-31 "
                          "ok=True sum=3.5 note=Новая заметка pic=bytes:3";
const std::string Appended = "name=Новый qty=7 price=0.0000 when=None ratio=0.0 born=2024-03-05 ok=False sum=0.0 "
                             "note=appended pic=bytes:0";

TEST(FoxProPeersTest, PeersReadEditedAndPackedVisualFoxProTables) {
  if (!std::filesystem::exists(Python)) GTEST_SKIP() << Python << " is not installed";
  TTempDir dir;
  const std::string base = dir.Path("vfp_types");
  for (const char* extension : {".dbf", ".fpt"})
    std::filesystem::copy_file(Data + "vfp_types" + extension, base + extension);
  Edit(base);
  // The second pass packs the files the first one read, and every peer check below must hold in
  // both states.
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed" : "edited");
    if (packed) {
      // Two records go although Edit marks one, so the copied table already holds a deleted
      // record. With the 4 live records counted below, that makes 6 before the pack, one of them
      // appended here.
      ASSERT_EQ(PackRecords(base), 2u);
      ASSERT_GT(PackMemo(base), 0);
    }
    bool missing = false;
    const std::string pydbf = RunPeer(PyDbfScript, base + ".dbf", missing);
    if (missing) GTEST_SKIP() << "python3-dbf is not installed";
    EXPECT_EQ(pydbf.find(" " + First + "\n"), 0u) << pydbf;
    EXPECT_NE(pydbf.find(" name=NULL qty=0 price=0.0000"), std::string::npos) << pydbf;
    EXPECT_NE(pydbf.find(" " + Appended + "\n"), std::string::npos) << pydbf;
    // Compares two truths: in the edited pass a '*' must be found, in the packed pass none may
    // remain.
    EXPECT_EQ(pydbf.find("*") == std::string::npos, packed) << pydbf;
    const std::string dbfread = RunPeer(DbfreadScript, base + ".dbf", missing);
    if (missing) GTEST_SKIP() << "python3-dbfread is not installed";
    // Cuts the expected line before " price", leaving "name=Сидоров qty=-42", then adds the price.
    // What follows the price in dbfread's line is not compared.
    EXPECT_EQ(dbfread.find(" " + First.substr(0, First.find(" price")) + " price=7.5001"), 0u) << dbfread;
    EXPECT_NE(dbfread.find("note=appended"), std::string::npos) << dbfread;
    // Each record prints one line, so counting line ends counts records. The number is the same
    // before and after the pack because dbfread skips deleted records anyway.
    EXPECT_EQ(std::count(dbfread.begin(), dbfread.end(), '\n'), 4) << dbfread;  // live records only
  }
}

// A FoxPro 2 table (memo block numbers as text) keeps its memos readable.
TEST(FoxProPeersTest, PeersReadAnEditedFoxPro2Table) {
  if (!std::filesystem::exists(Python)) GTEST_SKIP() << Python << " is not installed";
  TTempDir dir;
  const std::string base = dir.Path("foxpro2_memo");
  for (const char* extension : {".dbf", ".fpt"})
    std::filesystem::copy_file(Data + "foxpro2_memo" + extension, base + extension);
  {
    TDBF_Data table(base, "rw", 0, true, true);
    table.CodePage = 0;  // the table is in 1251
    table.GoToRecord(2);
    table.SetFieldByName("NOTE", Variant(Utf8To1251("Заметка второй записи")));
    table.WriteCurrent(true, false);
    table.Close();
  }
  ASSERT_GT(PackMemo(base), 0);
  bool missing = false;
  const std::string dbfread = RunPeer(DbfreadScript, base + ".dbf", missing);
  if (missing) GTEST_SKIP() << "python3-dbfread is not installed";
  // This record was not edited; its memo and its two binary bytes must still be found after the
  // pack has rewritten the memo file.
  EXPECT_NE(dbfread.find(" name=Сидоров qty=7 note=Заметка FoxPro pic=bytes:2\n"), std::string::npos) << dbfread;
  // The memo pack lets an empty memo refer to none.
  EXPECT_NE(dbfread.find(" name=Без заметки qty=-5 note=Заметка второй записи pic=None\n"), std::string::npos)
      << dbfread;
  const std::string pydbf = RunPeer(PyDbfScript, base + ".dbf", missing);
  if (missing) GTEST_SKIP() << "python3-dbf is not installed";
  EXPECT_NE(pydbf.find("note=Заметка второй записи"), std::string::npos) << pydbf;
}

}  // namespace
