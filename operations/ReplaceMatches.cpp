// ReplaceMatches: the replace of the replace dialog on a table.
#include "operations/ReplaceMatches.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/ChangeLog.h"
#include "engine/FileSteps.h"
#include "engine/TableReplace.h"

namespace {

// A record that the replace changed: its number and its new bytes.
struct TChangedRecord {
  uint32_t Number;
  std::vector<uint8_t> Bytes;
};

// Writes the change log lines of the replaced records once they are stored.
void LogStoredChanges(const std::string& logPath, const std::string& text) {
  if (text.empty()) return;
  try {
    TLog(logPath).Write(text);
  } catch (const EInOutError& error) {
    // The records are in the table already: the error says so, so that nobody takes
    // the replace for undone and repeats it.
    throw EInOutError("the replaced records are stored, but write change log", error.Path(),
                      error.SystemText());
  }
}

}  // namespace

bool ReplaceMatches(const std::string& basePath, const TReplaceRequest& request) {
  TDBF_Data db(basePath, "rw", 1, true, true);
  if (!db.IsOpen()) return false;
  db.CodePage = request.CodePage;
  const Variant field(request.FieldName);
  const Variant value(request.NewText);
  std::vector<TChangedRecord> changed;
  std::string logText;
  try {
    // New memo texts go to fresh blocks behind every block in use, which no record
    // refers to yet; the memo file is flushed once, before the records that refer
    // to them take the table's place.
    db.FlushMemoWrites = false;
    uint32_t start = 1;
    while (db.FindValue(request.FieldName, request.SearchText, start, request.Options)) {
      const uint32_t n = db.RecNo();
      db.SetField(field, value);
      changed.push_back({n, std::vector<uint8_t>(db.RecordBuffer().begin(), db.RecordBuffer().end())});
      logText += db.TakeRecordLogText();
      // Each record once: a new value that still matches is not visited again.
      if (n >= db.RecordCount()) break;
      start = n + 1;
    }
    if (!changed.empty()) {
      errno = 0;
      if (db.IsMemoFileOpen() && !db.FlushMemoFile()) RaiseFileError("flush", basePath + ".dbt");
      // The whole table with its changed records is written beside it and switched
      // in: a kill or an error leaves every match replaced or none.
      const std::string logPath = db.LogPath();
      const size_t recordSize = db.RecordSize();
      size_t nextChange = 0;
      uint32_t fed = 0;
      db.First(false);
      ReplaceTableFile(db, [&](uint8_t* records, uint32_t capacity) {
        const uint32_t got = db.ReadRecordBlock(records, capacity);
        for (; nextChange < changed.size() && changed[nextChange].Number <= fed + got; ++nextChange)
          std::memcpy(records + size_t(changed[nextChange].Number - fed - 1) * recordSize,
                      changed[nextChange].Bytes.data(), recordSize);
        fed += got;
        return got;
      });
      LogStoredChanges(logPath, logText);
      return true;
    }
  } catch (const ETableRefusedError&) {
    // The table refuses the new values as it is (its memo file is missing): it is
    // left as it was, its header too.
    db.ReleaseFiles();
    throw;
  } catch (...) {
    // Nothing is changed: the records stay as they were, and the header gets its
    // date as after any replace. A failure of that write must not hide the error
    // that stopped us; the files are released either way.
    if (db.IsOpen()) {
      try {
        db.Close();
      } catch (...) {
      }
    }
    throw;
  }
  db.Close();
  return true;
}
