// Tables created here in 866 and in 1251 read with the right Cyrillic by other
// programs: python's dbfread and GDAL's ogrinfo take the code page from the table
// alone (no encoding given); LibreOffice headless, whose import reads every table as
// 850 unless told, reads the text in the code page its filter option names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/DBF_File.h"
#include "tests/support/RunProgram.h"
#include "tests/support/PeerScript.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Python = "/usr/bin/python3";
const std::string OgrInfo = "/usr/bin/ogrinfo";
const std::string Office = "/usr/bin/soffice";

// 1251 bytes of "Ёжик в тумане" and "Щука"; their UTF-8 forms as the peers print them.
const std::string Hedgehog1251 = "\xA8\xE6\xE8\xEA \xE2 \xF2\xF3\xEC\xE0\xED\xE5";
const std::string HedgehogUtf8 = "Ёжик в тумане";
const std::string Pike1251 = "\xD9\xF3\xEA\xE0";
const std::string PikeUtf8 = "Щука";

struct TCodePageCase {
  const char* Name;
  TTableCodePage CodePage;
  const char* OfficeCharacterSet;  // LibreOffice's number of the code page
};
const TCodePageCase CodePages[] = {{"cp866", TableCodePage866, "30"}, {"cp1251", TableCodePage1251, "34"}};

// A table of two records created in the code page, its text written through the
// engine's conversion of that code page.
void MakeTable(const std::string& base, TTableCodePage codePage) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 20, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, list, false, codePage);
  TDBF_Data table;
  table.CodePage = codePage;
  ASSERT_TRUE(table.Open(base, "rw", 0, true, true));
  for (const std::string& text : {Hedgehog1251, Pike1251}) {
    table.Append(true);
    table.SetFieldByName("NAME", Variant(text));
    table.SetFieldByName("NOTE", Variant(text + " " + text));
    table.WriteCurrent(true, false);
  }
  table.Close();
}

const std::string DbfreadScript = DbfreadNameNoteScript();

TEST(CreatedCodePageTest, DbfreadTakesTheCodePageFromTheTable) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  for (const TCodePageCase& c : CodePages) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string base = dir.Path("made");
    MakeTable(base, c.CodePage);
    const TProgramResult run = RunProgram({Python, "-c", DbfreadScript, base + ".dbf"});
    ASSERT_TRUE(run.Started);
    if (run.ExitCode == PeerMissingExitCode) GTEST_SKIP() << "python3-dbfread is not installed";
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(run.Output, std::string(c.Name) + "\n" + HedgehogUtf8 + "|" + HedgehogUtf8 + " " + HedgehogUtf8 +
                              "\n" + PikeUtf8 + "|" + PikeUtf8 + " " + PikeUtf8 + "\n");
  }
}

TEST(CreatedCodePageTest, OgrinfoTakesTheCodePageFromTheTable) {
  if (!ProgramExists(OgrInfo)) GTEST_SKIP() << OgrInfo << " (gdal-bin) is not installed";
  for (const TCodePageCase& c : CodePages) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string base = dir.Path("made");
    MakeTable(base, c.CodePage);
    const TProgramResult run = RunProgram({OgrInfo, "-al", "-q", base + ".dbf"});
    ASSERT_TRUE(run.Started);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("OGRFeature(made):0\n  NAME (String) = " + HedgehogUtf8 + "\n"), std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("OGRFeature(made):1\n  NAME (String) = " + PikeUtf8 + "\n"), std::string::npos)
        << run.Output;
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// LibreOffice converts the table to CSV in UTF-8 (filter options: comma, quote,
// character set 76 = UTF-8); it reads the memo field's block number, not its text.
// A new profile folder keeps the run from the user's own.
TEST(CreatedCodePageTest, LibreOfficeTakesTheCodePageFromTheTable) {
  if (!ProgramExists(Office)) GTEST_SKIP() << Office << " (libreoffice-calc-nogui) is not installed";
  for (const TCodePageCase& c : CodePages) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string base = dir.Path("made");
    MakeTable(base, c.CodePage);
    const TProgramResult run =
        RunProgram({Office, "-env:UserInstallation=file://" + dir.Path("profile"), "--headless",
                    std::string("--infilter=dBase:") + c.OfficeCharacterSet, "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.Path("out"),
                    base + ".dbf"});
    ASSERT_TRUE(run.Started);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const std::string csv = ReadWholeFile(dir.Path("out/made.csv"));
    EXPECT_NE(csv.find(HedgehogUtf8), std::string::npos) << csv;
    EXPECT_NE(csv.find(PikeUtf8), std::string::npos) << csv;
  }
}

}  // namespace
