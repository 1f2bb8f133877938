/*
 * Copies both files byte for byte through the TempDir helpers, so Of throws for a table without a
 * memo file.
 */
#include "tests/support/SavedTable.h"

#include "tests/support/TempDir.h"

TSavedTable TSavedTable::Of(const std::string& basePath) {
  return TSavedTable{ReadFileBytes(basePath + ".dbf"), ReadFileBytes(basePath + ".dbt")};
}

void TSavedTable::WriteTo(const std::string& basePath) const {
  WriteFileBytes(basePath + ".dbf", Data);
  WriteFileBytes(basePath + ".dbt", Memo);
}
