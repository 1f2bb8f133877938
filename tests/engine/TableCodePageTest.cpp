// Finding a table's code page: the language driver byte, the .cpg file beside the
// table, the default.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/TableCodePage.h"
#include "tests/support/TempDir.h"

namespace {

// Typed as the optional itself, so it fits the case tables and compares directly with the results.
constexpr std::optional<TTableCodePage> None = std::nullopt;

struct TDriverCase {
  uint8_t Byte;
  std::optional<TTableCodePage> Expected;
};

TEST(TableCodePageTest, LanguageDriverByteNames866Or1251) {
  // The bytes marked with another code page give nothing here, just like 0x00. That lets the
  // detection ask the .cpg file before it falls back on such a byte.
  const TDriverCase cases[] = {
      {0x00, None},              {0x26, TableCodePage866},  {0x65, TableCodePage866},
      {0x57, TableCodePage1251}, {0xC9, TableCodePage1251}, {0x01, None} /* 437 */,
      {0x03, None} /* 1252 */,   {0x64, None} /* 852 */,    {0xC8, None} /* 1250 */,
  };
  // The cast makes the message show a number; a uint8_t would be printed as a character.
  for (const TDriverCase& c : cases) EXPECT_EQ(CodePageOfLanguageDriver(c.Byte), c.Expected) << int(c.Byte);
}

TEST(TableCodePageTest, LanguageDriverByteNamesAnotherCodePage) {
  // The counterpart of the function above: 0x26 and 0xC9 give nothing here because the other one
  // answers them. A byte moved between the two would change its rank against the .cpg file.
  const TDriverCase cases[] = {
      {0x01, TableCodePage437},  {0x02, TableCodePage850},  {0x03, TableCodePage1252},
      {0x64, TableCodePage852},  {0x66, TableCodePage865},  {0xC8, TableCodePage1250},
      {0xCA, TableCodePage1254}, {0xCB, TableCodePage1253}, {0xCC, TableCodePage1257},
      {0x00, None},              {0x26, None},              {0xC9, None},
  };
  for (const TDriverCase& c : cases) EXPECT_EQ(OtherCodePageOfLanguageDriver(c.Byte), c.Expected) << int(c.Byte);
}

struct TCpgCase {
  std::string Text;
  std::optional<TTableCodePage> Expected;
};

TEST(TableCodePageTest, CpgTextNamesACodePage) {
  // Letter case, blanks around the name, line ends and a UTF-8 byte order mark do not matter. The
  // number must match whole, so "12510" is not 1251, and the prefix must suit it, so "WINDOWS-437"
  // names nothing; nor do two numbers in one text. The literal with the mark is split because the
  // hex escape would otherwise swallow the digits of 1251.
  const TCpgCase cases[] = {
      {"1251", TableCodePage1251},
      {"CP1251", TableCodePage1251},
      {"cp1251\r\n", TableCodePage1251},
      {"  Windows-1251 ", TableCodePage1251},
      {"ANSI 1251", TableCodePage1251},
      {"\xEF\xBB\xBF" "1251\n", TableCodePage1251},
      {"866", TableCodePage866},
      {"CP866", TableCodePage866},
      {"ibm866", TableCodePage866},
      {"OEM 866", TableCodePage866},
      {"UTF-8", TableCodePageUtf8},
      {"utf8", TableCodePageUtf8},
      {"1252", TableCodePage1252},
      {"WINDOWS-1253", TableCodePage1253},
      {"ANSI 1250", TableCodePage1250},
      {"cp1254", TableCodePage1254},
      {"1257", TableCodePage1257},
      {"437", TableCodePage437},
      {"IBM850", TableCodePage850},
      {"OEM 852", TableCodePage852},
      {"CP865", TableCodePage865},
      {"KOI8-R", TableCodePageKoi8R},
      {"koi8r", TableCodePageKoi8R},
      {"ISO-8859-5", None},
      {"WINDOWS-437", None},
      {"12510", None},
      {"", None},
      {"1251 866", None},
  };
  for (const TCpgCase& c : cases) EXPECT_EQ(CodePageOfCpgText(c.Text), c.Expected) << c.Text;
}

// CpgText is used only when CpgName is set. Source is checked beside CodePage because 866 can come
// from the byte as well as from the default.
struct TDetectCase {
  const char* Name;
  uint8_t LanguageDriver;
  const char* CpgName;  // nullptr: no .cpg file
  const char* CpgText;
  TTableCodePage CodePage;
  TCodePageSource Source;
};

// The byte wins outright only when it names 866 or 1251. A byte for another code page ranks below
// the file: 0x03 with a .cpg of "1251" gives 1251 from the file, and 0x03 alone gives 1252 from
// the byte. A .cpg text that names no known code page counts as no file.
TEST(TableCodePageTest, ByteWinsOverCpgFileWhichWinsOverTheDefault) {
  const TDetectCase cases[] = {
      {"nothing", 0x00, nullptr, "", TableCodePage866, TCodePageSource::Default},
      {"byte only", 0xC9, nullptr, "", TableCodePage1251, TCodePageSource::LanguageDriver},
      {"cpg only", 0x00, "t.cpg", "1251", TableCodePage1251, TCodePageSource::CpgFile},
      {"cpg of another letter case", 0x00, "T.CPG", "CP1251", TableCodePage1251, TCodePageSource::CpgFile},
      {"byte over cpg", 0x26, "t.cpg", "1251", TableCodePage866, TCodePageSource::LanguageDriver},
      {"other byte, cpg decides", 0x03, "t.cpg", "1251", TableCodePage1251, TCodePageSource::CpgFile},
      {"unknown cpg", 0x00, "t.cpg", "ISO-8859-5", TableCodePage866, TCodePageSource::Default},
      {"cpg of another code page", 0x00, "t.cpg", "UTF-8", TableCodePageUtf8, TCodePageSource::CpgFile},
      {"byte of another code page", 0x03, nullptr, "", TableCodePage1252, TCodePageSource::LanguageDriver},
      {"866 byte over another cpg", 0x65, "t.cpg", "1252", TableCodePage866, TCodePageSource::LanguageDriver},
      {"cpg over a byte of another code page", 0x01, "t.cpg", "KOI8-R", TableCodePageKoi8R, TCodePageSource::CpgFile},
  };
  for (const TDetectCase& c : cases) {
    // A new directory for each case, so that a .cpg file of an earlier case is not found by a
    // later one.
    TTempDir dir;
    if (c.CpgName) WriteFileBytes(dir.Path(c.CpgName), c.CpgText);
    // The other bytes are zero. No table file is written: the detection gets the header from
    // memory and needs the path only to look for the .cpg file.
    uint8_t header[32] = {0x03};
    // Byte 29 of the header is the language driver byte.
    header[29] = c.LanguageDriver;
    const TDetectedCodePage found = DetectTableCodePage(header, dir.Path("t"));
    EXPECT_EQ(found.CodePage, c.CodePage) << c.Name;
    EXPECT_EQ(found.Source, c.Source) << c.Name;
  }
}

}  // namespace
