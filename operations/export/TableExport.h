// Exporting a table: its records, a block at a time, through the writer of the
// chosen format into a file that replaces OUT once whole, or to standard output.
// The window's export dialog and the command-line program both come here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/DBF_File.h"
#include "engine/TableCodePage.h"
#include "operations/BufSort.h"
#include "operations/export/ExportFormat.h"

struct TExportResult {
  uint64_t Records = 0;     // records written
  uint64_t Unreadable = 0;  // values that did not read as their type (written as stored)
  uint64_t Cut = 0;         // texts cut to what a cell holds (xlsx)
};

// The output "-" (or an empty one) is standard output, for the formats that are
// text; another path is written through TReplacingFile.
bool IsStandardOutput(const std::string& outPath);

// Exports table, which must be open (mode "r"; its CodePage is set to 0 here, the
// export converting the texts itself), whose texts are in codePage. gauge (nullptr:
// none) goes from 0 to the record count. Throws EDbfError for a field name the
// table lacks or a format that needs a file written to standard output, TFilterError
// for a wrong options.Where (before OUT is touched), EInOutError
// when the table cannot be read or OUT cannot be written; OUT is then as it was.
TExportResult ExportTable(TDBF_Data& table, TTableCodePage codePage, const TExportOptions& options,
                          const std::string& outPath, TProgressGauge* gauge = nullptr);
