// The command-line program on tables of code pages beyond 866 and 1251: export and
// info read the text in the code page the table names.
#include <gtest/gtest.h>

#include "engine/CodePageIconv.h"
#include "tests/cli/CliRun.h"
#include "tests/support/MiniJson.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// Each case builds a one-record table in its own temporary directory, so the .cpg of one case
// cannot reach the next, then reads it back through export, info and info --json.
TEST(CliCodePageTest, ExportAndInfoUseTheTablesCodePage) {
  const struct {
    uint8_t LanguageDriver;
    const char* Cpg;
    TTableCodePage CodePage;
    const char* Text;
    const char* InfoLine;
    const char* JsonName;
  } cases[] = {
      {0x03, nullptr, TableCodePage1252, "Müller €", "Кодовая страница: 1252 (", "1252"},
      {0x00, "UTF-8", TableCodePageUtf8, "Αθ Ёж", "Кодовая страница: UTF-8 (файл .cpg)", "UTF-8"},
      {0x00, "koi8-r", TableCodePageKoi8R, "Щука", "Кодовая страница: KOI8-R (файл .cpg)", "KOI8-R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.JsonName);
    TTempDir dir;
    const std::string base = dir.Path("t");
    // The text is encoded before it is padded, because the field's 16 counts bytes: "Αθ Ёж" takes
    // 9 bytes in UTF-8 and gets 7 spaces.
    std::string bytes = Utf8ToCodePage(c.Text, c.CodePage);
    bytes.resize(16, ' ');
    const std::vector<TFieldDef> fields = {{"NAME", 'C', 16, 0}};
    std::string image = TableImage(fields, {bytes}, false);
    // Byte 29 of the header is the language driver. Where it is 0 the .cpg has to name the code
    // page; the 1252 case has no .cpg and rests on this byte.
    image[29] = char(c.LanguageDriver);
    WriteFileBytes(base + ".dbf", image);
    if (c.Cpg) WriteFileBytes(base + ".cpg", c.Cpg);
    const TProgramResult run = RunCli({"export", base, "--format", "json", "-o", dir.Path("out.json")});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(TJsonValue::Parse(ReadFileBytes(dir.Path("out.json"))).Items()[0]["NAME"].Text(), c.Text);
    const TProgramResult info = RunCli({"info", base});
    EXPECT_NE(info.Output.find(c.InfoLine), std::string::npos) << info.Output;
    const TProgramResult json = RunCli({"info", base, "--json"});
    const TJsonValue facts = TJsonValue::Parse(json.Output);
    const TJsonValue& page = facts["code_page"];
    // code_page is a JSON number for 1252 but a string for UTF-8 and KOI8-R, so both are brought
    // to text before comparing.
    EXPECT_EQ(page.Kind() == TJsonValue::TKind::Number ? std::to_string(int(page.Number())) : page.Text(), c.JsonName);
  }
}

}  // namespace
