// What the import tests share: a table's records as the window shows them, an
// empty copy of a table (its header and memo file, no records), and the tables of
// every field type they import into.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/TableCodePage.h"

struct TShownRecord {
  bool Deleted = false;
  std::vector<std::string> Texts;  // each field's text (1251); blank fields ""
  bool operator==(const TShownRecord&) const = default;
};
// For the failure messages: the mark and the texts in UTF-8.
void PrintTo(const TShownRecord& record, std::ostream* out);

// Every record of the table, fields of binary data (pictures, objects) left out.
std::vector<TShownRecord> ShownRecords(const std::string& base);
// The live records alone.
std::vector<TShownRecord> LiveRecords(const std::string& base);

// A copy of the table at source as target: its data file's header area with no
// records, and its memo file as it is.
void MakeEmptyCopy(const std::string& source, const std::string& target);

// NAME C20, QTY N10.2, BIG N19, RATE F10.4, DAY D, OK L, NOTE M: six records with
// Cyrillic, separators, quotes and line breaks in texts and memos, negative and
// zero numbers, a blank record; the second and fifth deleted.
void MakeTextFormatTable(const std::string& base, TTableCodePage codePage);
// The binary format: NAME C20, QTY N10.2, RATE F10.3, DAY D, OK L, NOTE M, CNT I,
// WHEN T, STAMP d, CODE P10; four records, the third deleted.
void MakeBinaryFormatTable(const std::string& base);
// A table file of the test data (tests/data/NAME with its memo file) copied to base.
void CopyDataTable(const std::string& name, const std::string& base);
