// An xlsx sheet holds 1,048,576 rows: the records after the first 1,048,575 go on to
// a second sheet under the same head row, none dropped.
#include <gtest/gtest.h>

#include "engine/TableCodePage.h"
#include "operations/export/TableExport.h"
#include "tests/support/PeerScript.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Python = "/usr/bin/python3";

// The rows of each sheet of a workbook and the value of its last row's cell.
const std::string SheetRows = PeerScript(
    "zipfile",
    "import re\n"
    "book = zipfile.ZipFile(sys.argv[1])\n"
    "names = sorted(n for n in book.namelist() if re.match(r'xl/worksheets/sheet\\d+\\.xml$', n))\n"
    "for name in names:\n"
    "    xml = book.read(name).decode('utf-8')\n"
    "    values = re.findall(r'<c r=\"A\\d+\"[^>]*><v>([^<]*)</v>', xml)\n"
    "    print(xml.count('<row '), values[-1] if values else '-')\n");

TEST(XlsxSheetsTest, RecordsPastASheetGoOnToTheNextSheet) {
  if (!ProgramExists(Python)) GTEST_SKIP() << Python << " is not installed";
  TTempDir dir;
  const std::string base = dir.Path("t");
  constexpr uint32_t Records = 1048575 + 2;
  // The data file written straight: N(1) holding the last digit of the record number.
  TTableImage image;
  image.Field("D", 'N', 1);
  std::string bytes = image.Bytes();
  bytes.pop_back();  // the end byte
  bytes[RecordCountAt] = char(Records & 0xFF);
  bytes[RecordCountAt + 1] = char((Records >> 8) & 0xFF);
  bytes[RecordCountAt + 2] = char((Records >> 16) & 0xFF);
  for (uint32_t n = 1; n <= Records; ++n) {
    bytes += ' ';
    bytes += char('0' + n % 10);
  }
  bytes += char(EndOfData);
  WriteFileBytes(base + ".dbf", bytes);
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_EQ(table.RecordCount(), Records);
  TExportOptions options;
  options.Format = TExportFormat::Xlsx;
  EXPECT_EQ(ExportTable(table, TableCodePage866, options, dir.Path("out.xlsx")).Records, Records);
  const TProgramResult rows = RunProgram({Python, "-c", SheetRows, dir.Path("out.xlsx")});
  ASSERT_EQ(rows.ExitCode, 0) << rows.Errors;
  // Record 1,048,575 ends the first sheet; 1,048,576 and 1,048,577 follow on the second.
  EXPECT_EQ(rows.Output, "1048576 5\n3 7\n");
}

}  // namespace
