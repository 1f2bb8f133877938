// The fields of an import: which source column fills each field of the table (names
// match in any letter case), which columns no field takes, and the form in which a
// source text reaches the value checker.
#pragma once

#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/TableCodePage.h"

struct TFieldMatch {
  // For each field of the table, the source column that fills it; -1: none (blank).
  std::vector<int> ColumnOfField;
  // The CSV column that carries the deletion mark (DeletedColumnName), -1: none.
  int DeletedColumn = -1;
  // The names (1251) of the columns no field takes, in the source's order, and of
  // the fields no column fills, in the table's order.
  std::vector<std::string> UnmatchedColumns;
  std::vector<std::string> BlankFields;
};

// Matches the fields (names in fieldCodePage) with the columns (names in
// columnCodePage): equal names in any letter case (Latin and Cyrillic), blanks around
// a column name aside. A second column of a field's name goes unmatched; the column
// DeletedColumnName, when no field has that name, carries the marks. A field that
// takes no text (TakesText) is matched with no column.
TFieldMatch MatchFields(const TDBF_Fields& fields, TTableCodePage fieldCodePage, bool binary, TTableFamily family,
                        const std::vector<std::string>& columns, TTableCodePage columnCodePage);

// False for the fields of binary data (pictures, objects, blobs of the FoxPro and
// dBase 7 families, the binary format's B), whose bytes no text gives.
bool TakesText(const TDBF_Field& field, bool binary, TTableFamily family);

// The text (1251, the export's plain or Russian form) in the form the value checker
// reads for the field: numbers with "," as decimal sign, dates dd.mm.yyyy (and
// date-times with a blank before the time; a time of the binary format's T as the
// time alone where its date is day 0, 30.12.1899), logicals "T" and "F" for true and false
// in any letter case. False when a number field's text carries the other decimal
// sign than decimal: "1,5" in a file of "." numbers is no number there.
bool CheckerFormOf(std::string& text, const TDBF_Field& field, bool binary, TTableFamily family, char decimal);

// A text that names a deleted record in the deletion column: "true", "T", "1", "*"
// and the like (the logical words in any letter case).
bool IsDeletedMarkText(const std::string& text);
