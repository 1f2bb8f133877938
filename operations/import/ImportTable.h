// The import: records appended to a table from a CSV file or another table, checked
// value by value as typed values are, and switched in with the table all at once.
// Texts are code page 1251.
//
// Each field takes the column of its name (any letter case); the other fields stay
// blank; an empty value makes a field that may be null (Visual FoxPro) null. A
// value that its field cannot take whole (a text cut to the field's width,
// a number rounded to fewer decimals, a value that does not read as the field's
// type) is a loss, listed as the structure change lists them, with the source's row
// number as the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "operations/ValueCarry.h"
#include "operations/import/CsvText.h"
#include "operations/import/ImportFields.h"
#include "operations/import/ImportSource.h"

struct TImportSurvey {
  std::optional<TCsvDialect> Dialect;  // a CSV source's, as detected (or the Russian form)
  TTableCodePage SourceCodePage = TableCodePageUtf8;
  std::vector<std::string> Columns;     // the source's column names (1251)
  std::vector<std::string> FieldNames;  // the table's field names (1251)
  TFieldMatch Match;
  uint64_t Rows = 0;  // the records the import adds
  TLossPreview Losses;
  bool Written = false;
};

// What the import of from into the table at basePath would do, without writing
// anything. Raises EInOutError when the table or the source cannot be read, and
// EDbfError (1251) for a source that cannot be read as one or a table the import
// does not write (see ImportIntoTable).
TImportSurvey PreviewImport(const std::string& basePath, const TImportFrom& from);

// Appends the source's rows to the table: a copy of the data file with the new
// records behind the old ones (and a copy of the memo file with their texts behind
// the old ones) is written under the switch's temporary names and switched in with
// the table (engine/FileSwitch.h). The header's format and language-driver byte,
// every existing record with its deletion mark and every memo text stay as they
// are. With losses and without force nothing is written (Written false); otherwise
// the values go in as the preview says and the change log gets " Import, N records".
// The table must open for writing; its texts must be in 866 or 1251. Raises as
// PreviewImport, and EInOutError when a file cannot be written: the table is then as
// it was (up to the switch; the next open finishes a switch that began).
TImportSurvey ImportIntoTable(const std::string& basePath, const TImportFrom& from, bool force);
