// ReplaceMatches: the replace of the replace dialog on a table, free of Qt so that it
// builds with the engine alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // Record numbers in ascending order: only these records are replaced (a table
  // window's filtered view); none: every record.
  std::optional<std::vector<uint32_t>> OnlyRecords;
};

// A new value that its field does not take (CheckFieldValue, engine/ValueCheck.h).
struct TReplaceProblem {
  uint32_t Record = 0;
  std::string NewValue;  // the value as the replace made it (1251)
  std::string Message;   // what the field takes (1251)
};

// What a replace changes, or would change.
struct TReplaceOutcome {
  uint32_t Values = 0;   // the parts replaced (with Context) or the whole values
  uint32_t Records = 0;  // the records whose value changes
  // New values the field does not take; with any, nothing is written.
  std::vector<TReplaceProblem> Problems;
};

// The value a matched value becomes. With Context, each place where the pattern
// (TDBF_Data::MatchPattern) occurs in compared, the value's match text before
// trimming (upper-cased with IgnoreCase, so of value's length), from the left and
// without overlaps, is replaced in value by newText, the rest kept as it is;
// replaced counts the places. Without Context the whole value becomes newText
// (replaced 1).
std::string ReplacedValue(const std::string& value, const std::string& compared,
                          const std::string& pattern, const std::string& newText,
                          MatchOptions options, uint32_t& replaced);

// What ReplaceMatches would do, without changing anything: the table is opened for
// reading. False when it cannot be opened.
bool PlanReplace(const std::string& basePath, const TReplaceRequest& request,
                 TReplaceOutcome& outcome);

// Opens the table at basePath for writing (retry kind 1) and, from record 1 on, gives
// every record that FindValue finds its new value in the field (ReplacedValue, checked
// by CheckFieldValue and stored by SetField); each record is visited once, and a
// record whose value stays the same is not written. When a new value is refused,
// nothing is written and outcome lists every refusal. The changes are all or
// nothing: new memo texts go to fresh blocks of the memo file, which is flushed, and
// the whole data file with the changed records replaces the table's at once
// (ReplaceTableFile); the change log gets each changed record's lines after that.
// False, with nothing changed, when the table cannot be opened for writing. An error
// of a store or a write (EConvertError, EInOutError) ends the replace with no record
// changed: the table is closed with its header written, and the error passes on; a
// table that refuses the new value (ETableRefusedError: its memo file is missing)
// is left without a byte changed. The table is never left open.
bool ReplaceMatches(const std::string& basePath, const TReplaceRequest& request,
                    TReplaceOutcome* outcome = nullptr);
