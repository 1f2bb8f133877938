// The records an import makes of its source's rows, in blocks and in the source's
// order: each value checked for its field and stored in the record as a typed value
// is, memo texts set aside for the writer, which alone writes the memo file. CSV
// text is cut into pieces whose records are made on several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "operations/ValueCarry.h"
#include "operations/import/ImportSource.h"

struct TImportSurvey;

// The fields whose texts go into the memo file (M): the writer stores them.
bool IsMemoTextField(const TDBF_Field& field);

struct TFilledBlock {
  std::vector<uint8_t> Records;    // Rows records of the table's record size
  std::vector<std::string> Memos;  // per record, the texts of its memo fields in field order
  uint32_t Rows = 0;
  TLossPreview Losses;  // the rows numbered as in the source
};

// Makes the records of every row of source for table (open; its CodePage set to the
// code page of its texts, codePage) in blocks, and gives each block to consume in
// the source's order. Fills survey's columns, field names and match. Raises what the
// source raises (the first row that cannot be read, in order).
void FillBlocks(const TDBF_Data& table, TTableCodePage codePage, TImportSource& source, TImportSurvey& survey,
                const std::function<void(TFilledBlock&)>& consume);
