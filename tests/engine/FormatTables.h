// The tables of the other writers' formats in tests/data (foxpro/: FoxPro and Visual
// FoxPro; dbase/: dBase IV and dBase 7) and their readings: the check that a table
// object reads every value as the reading says.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/MiniJson.h"

// The base paths (without ".dbf") of the tables of a folder of tests/data, sorted.
std::vector<std::string> FormatTables(const std::string& folder);
// The reading beside a table (base path + ".json").
TJsonValue FormatReading(const std::string& basePath);
// A copy of the table's files (.dbf, .fpt, .dbt) into folder; the copy's base path.
std::string CopyFormatTable(const std::string& basePath, const std::string& folder);
// The CodePage setting for the reading's "encoding".
uint8_t CodePageOf(const TJsonValue& reading);
// Where the value of field i of the table's current record differs from the
// reading's value of it (a null, a text, a number, a date, a date-time, a logical,
// binary data of a size; a blank as the engine reads blanks): a description of the
// difference; empty when they agree.
std::string ValueDifference(TDBF_Data& table, uint8_t i, const TJsonValue& field,
                            const TJsonValue& value, bool null);
