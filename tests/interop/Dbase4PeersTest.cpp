// A dBase IV table with memos edited here (memo texts rewritten, one longer than a
// block, then the memo pack) read back by dbfread, which reads the dBase IV layout.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/DBF_File.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/PeerScript.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Python = "/usr/bin/python3";

// The encoding is passed to dbfread explicitly, so this run checks the stored bytes and the memo
// layout, not how the peer detects a code page. Each record becomes one name|note line.
const std::string DbfreadScript = PeerScript(
    "dbfread",
    "for r in dbfread.DBF(sys.argv[1], encoding='cp866', char_decode_errors='strict'):\n"
    "    sys.stdout.write('%s|%s\\n' % (r['NAME'], r['NOTE']))\n");

TEST(Dbase4PeersTest, DbfreadReadsAnEditedAndPackedDbase4Table) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  TTempDir dir;
  const std::string base = dir.Path("dbase4_memo");
  for (const char* extension : {".dbf", ".dbt"})
    std::filesystem::copy_file(std::string(DBF_CORPUS_DIR) + "/dbase/dbase4_memo" + extension, base + extension);
  const std::string longText = std::string(700, 'z');
  {
    // The block closes the table before the peer opens the same files. Only records 1 and 2 are
    // rewritten; the third stays as copied, so its memo shows whether the edits and the pack spare
    // a neighbour.
    TDBF_Data table(base, "rw", 0, true, true);
    table.GoToRecord(1);
    table.SetFieldByName("NOTE", Variant(Utf8To1251("Новый текст")));
    table.WriteCurrent(true, false);
    table.GoToRecord(2);
    table.SetFieldByName("NOTE", Variant(longText));
    table.WriteCurrent(true, false);
    table.Close();
  }
  // The order matters: the first pass reads the table as edited, the second packs those same files
  // and must read identical text.
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed" : "edited");
    if (packed) {
      ASSERT_GT(PackMemo(base), 0);
    }
    const TProgramResult run = RunProgram({Python, "-c", DbfreadScript, base + ".dbf"});
    ASSERT_TRUE(run.Started);
    if (run.ExitCode == PeerMissingExitCode) GTEST_SKIP() << "python3-dbfread is not installed";
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    // Position 0 anchors the match to the start of the output, so the records must come in this
    // order with nothing before them. The third memo is compared only by its opening words.
    EXPECT_EQ(run.Output.find("Иванов|Новый текст\nБез заметки|" + longText + "\nДлинная|Заметка dBase IV:"), 0u)
        << run.Output;
  }
}

}  // namespace
