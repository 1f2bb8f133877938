// The small tables the export tests write and read back, and running an export of
// one into a file of the test's folder.
#pragma once

#include <string>

#include "operations/export/TableExport.h"
#include "tests/support/TableImage.h"

// A text-format table with language driver 0x65 (866) or 0xC9 (1251): NAME C(12),
// SUM N(8,2), DAY D(8), OK L(1), NOTE M(10). Records: a live one with Cyrillic, a
// quote and a comma, 12.50, 2024-03-05, T and the memo "a\r\nb" (block 1); a deleted
// one with "-.50" and blanks; a live one with odd values: "x;y", "*******",
// 20241340, F and a blank memo.
TTableImage SmallExportTable(bool cp1251);

struct TExportRun {
  std::string Output;    // the file's bytes
  TExportResult Result;
};
// Writes the table into folder as "t" and exports it to folder/out; what it wrote.
TExportRun ExportSmallTable(const std::string& folder, TTableImage image, const TExportOptions& options);
