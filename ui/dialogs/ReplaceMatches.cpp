// ReplaceMatches: the replace of the replace dialog on a table.
#include "ui/dialogs/ReplaceMatches.h"

bool ReplaceMatches(const std::string& basePath, const TReplaceRequest& request) {
  TDBF_Data db(basePath, "rw", 1, true, true);
  if (!db.IsOpen()) return false;
  db.CodePage = request.CodePage;
  const Variant field(request.FieldName);
  const Variant value(request.NewText);
  try {
    uint32_t start = 1;
    while (db.FindValue(request.FieldName, request.SearchText, start, request.Options)) {
      const uint32_t n = db.RecNo();
      db.SetField(field, value);
      db.WriteCurrent(true, false);
      // Each record once: a new value that still matches is not visited again.
      if (n >= db.RecordCount()) break;
      start = n + 1;
    }
  } catch (...) {
    // The records written so far stay changed, so the header gets its date as after
    // any change. A failure of that write must not hide the error that stopped us;
    // the files are released either way.
    try {
      db.Close();
    } catch (...) {
    }
    throw;
  }
  db.Close();
  return true;
}
