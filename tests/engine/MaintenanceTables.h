// Tables for the tests of record operations, creation, packing and search: made with
// the engine's own creation and record writes in a temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "foundation/RussianLocale.h"

struct TFieldDesign {
  std::string Name;
  char Type;
  uint16_t Length;
  uint8_t Decimals;
};

// A fixed moment: 14 March 2009 10:22:05 unless told otherwise.
TDateParts FixedMoment(int year = 2009, int month = 3, int day = 14);

// Creates base path + ".dbf" (and ".dbt") with the fields.
void MakeTable(const std::string& basePath, const std::vector<TFieldDesign>& fields,
               bool binary = false);
// Appends one record: values[i] goes into field i (1251 text), then the mark.
void AppendRecord(const std::string& basePath, const std::vector<std::string>& values,
                  bool deleted = false);
// The texts of one field in every record (VariantToText of the typed value).
std::vector<std::string> ReadColumn(const std::string& basePath, uint8_t field);
// The deletion marks of every record ("*" or " ").
std::string ReadMarks(const std::string& basePath);
// Record count from the file's header.
uint32_t HeaderRecordCount(const std::string& fileBytes);
// The bytes of the records area: from the header size for count × record size.
std::string RecordsArea(const std::string& fileBytes);
