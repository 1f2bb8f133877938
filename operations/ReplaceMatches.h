// ReplaceMatches: the replace of the replace dialog (TReplaceDialog) on a table, free of Qt
// so that it builds with the engine alone.
#pragma once

#include <string>

#include "engine/DBF_File.h"
#include "engine/TableCodePage.h"

// One replace: the field, the text its values are matched against (TDBF_Data::
// FindValue with the options) and the new text; code page 1251.
struct TReplaceRequest {
  std::string FieldName;
  std::string SearchText;
  std::string NewText;
  MatchOptions Options = 0;
  // The table's code page (TDBF_Data::CodePage), whose text SearchText and NewText are.
  TTableCodePage CodePage = TableCodePage866;
};

// Opens the table at basePath for writing (retry kind 1) and, from record 1 on, gives
// every record that FindValue finds the new text in the field (stored by SetField with
// the field type's conversion); each record is visited once. The changes are all or
// nothing: new memo texts go to fresh blocks of the memo file, which is flushed, and
// the whole data file with the changed records replaces the table's at once
// (ReplaceTableFile); the change log gets each changed record's lines after that.
// False, with nothing changed, when the table cannot be opened for writing. An error
// of a store or a write (EConvertError, EInOutError) ends the replace with no record
// changed: the table is closed with its header written, and the error passes on. The
// table is never left open.
bool ReplaceMatches(const std::string& basePath, const TReplaceRequest& request);
