// ReplaceMatches: the replace of the replace dialog on a table.
#include "operations/ReplaceMatches.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/ChangeLog.h"
#include "engine/FileSteps.h"
#include "engine/TableReplace.h"
#include "engine/ValueCheck.h"
#include "foundation/RussianLocale.h"

namespace {

// A record that the replace changed: its number and its new bytes.
struct TChangedRecord {
  uint32_t Number;
  std::vector<uint8_t> Bytes;
};

// Finds every record to change from record 1 on and hands each, with the checked new
// value, to change(record number, value); refusals go to outcome. Each
// record is visited once: a new value that still matches is not visited again.
template <typename TChange>
void WalkReplacements(TDBF_Data& db, const TReplaceRequest& request, TReplaceOutcome& outcome,
                      TChange&& change) {
  const int fieldIndex = db.FindField(request.FieldName);
  if (fieldIndex < 0) return;
  TDBF_Fields fields;
  db.GetFieldList(fields);
  const TDBF_Field field = fields.Items[size_t(fieldIndex)];
  const std::vector<std::string> names = {request.FieldName};
  const std::string pattern = db.MatchPattern(request.SearchText, request.Options);
  uint32_t start = 1;
  while (db.FindValue(request.FieldName, request.SearchText, start, request.Options)) {
    const uint32_t n = db.RecNo();
    if (request.OnlyRecords && !std::binary_search(request.OnlyRecords->begin(), request.OnlyRecords->end(), n)) {
      if (n >= db.RecordCount()) break;
      start = n + 1;
      continue;
    }
    // The value as the search compared it, in the table's stored text form.
    const bool savedRawText = db.RawText;
    db.RawText = true;
    const std::string value = db.GetMatchText(names, 0, 0);
    const std::string compared = db.GetMatchText(names, 0, request.Options & IgnoreCase);
    db.RawText = savedRawText;
    uint32_t replaced = 0;
    const std::string newValue =
        ReplacedValue(value, compared, pattern, request.NewText, request.Options, replaced);
    // The blanks that fill a field on the right are no part of its value.
    if (TrimControlRight(newValue) != TrimControlRight(value)) {
      const TCheckedValue check = CheckFieldValue(field, db.IsBinaryFormat(), newValue, db.Family());
      if (check.Problem != TValueProblem::None) {
        outcome.Problems.push_back({n, newValue, check.Message});
      } else {
        outcome.Values += replaced;
        ++outcome.Records;
        change(n, check.Value);
      }
    }
    if (n >= db.RecordCount()) break;
    start = n + 1;
  }
}

}  // namespace

std::string ReplacedValue(const std::string& value, const std::string& compared,
                          const std::string& pattern, const std::string& newText,
                          MatchOptions options, uint32_t& replaced) {
  replaced = 0;
  if (!(options & Context)) {
    replaced = 1;
    return newText;
  }
  if (pattern.empty()) return value;
  std::string result;
  size_t from = 0;
  for (size_t at = compared.find(pattern); at != std::string::npos && at + pattern.size() <= value.size();
       at = compared.find(pattern, from)) {
    result.append(value, from, at - from);
    result += newText;
    from = at + pattern.size();
    ++replaced;
  }
  result.append(value, from, std::string::npos);
  return result;
}

bool PlanReplace(const std::string& basePath, const TReplaceRequest& request,
                 TReplaceOutcome& outcome) {
  outcome = TReplaceOutcome();
  TDBF_Data db(basePath, "r", 0, true, true);
  if (!db.IsOpen()) return false;
  db.CodePage = request.CodePage;
  WalkReplacements(db, request, outcome, [](uint32_t, const Variant&) {});
  db.Close();
  return true;
}

bool ReplaceMatches(const std::string& basePath, const TReplaceRequest& request,
                    TReplaceOutcome* outcome) {
  TReplaceOutcome own;
  TReplaceOutcome& result = outcome ? *outcome : own;
  result = TReplaceOutcome();
  TDBF_Data db(basePath, "rw", 1, true, true);
  if (!db.IsOpen()) return false;
  db.CodePage = request.CodePage;
  std::vector<TChangedRecord> changed;
  std::string logText;
  try {
    // New memo texts go to fresh blocks behind every block in use, which no record
    // refers to yet; the memo file is flushed once, before the records that refer
    // to them take the table's place.
    db.FlushMemoWrites = false;
    // Every new value is checked before the first is stored, so that a refused one
    // leaves the files as they are, the memo file too.
    std::vector<std::pair<uint32_t, Variant>> values;
    WalkReplacements(db, request, result, [&](uint32_t n, const Variant& value) {
      values.emplace_back(n, value);
    });
    if (!result.Problems.empty()) {
      // No new date in the header either: nothing was replaced.
      db.CloseFiles(false, true);
      return true;
    }
    // The search that found no more matches queued an append's log line: no record
    // is appended.
    db.TakeRecordLogText();
    const Variant id(request.FieldName);
    for (const auto& [n, value] : values) {
      db.GoToRecord(n);
      db.SetField(id, value);
      changed.push_back({n, std::vector<uint8_t>(db.RecordBuffer().begin(), db.RecordBuffer().end())});
      logText += db.TakeRecordLogText();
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
      WriteStoredChangesLog(logPath, logText, "the replaced records");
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
