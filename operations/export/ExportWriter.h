// The writers of the export formats: each takes the columns once, then the values
// of one record at a time, and ends the output with Finish. Text writers append to a
// TOutputStream; the sqlite and xlsx writers fill a file of their own through their
// library. Failures throw EInOutError (or EDbfError with the library's text).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operations/export/ExportFormat.h"
#include "operations/export/ExportValues.h"
#include "operations/export/OutputFile.h"
#include "operations/export/TextEncoder.h"
#include "operations/export/ValueText.h"

class TExportWriter {
public:
  virtual ~TExportWriter() = default;
  // withDeleted: a first column _DELETED (true/false) comes before the fields.
  virtual void Begin(const std::vector<TExportColumn>& columns, bool withDeleted) = 0;
  virtual void Row(const std::vector<TExportValue>& values, bool deleted) = 0;
  virtual void Finish() = 0;
  // Texts cut to what the format can hold (xlsx cells).
  uint64_t CutTexts() const { return cutTexts_; }
  // For the rows of one block written apart from the rows before it (on another
  // core): rows were written before (the separator of a json array row is put in
  // front of it).
  virtual void ContinueAfterRows(uint64_t rows) { (void)rows; }
  // The bytes at the start of such a block's text that belong out when no row came
  // before it after all (the separator of a json array row).
  virtual size_t LeadWithoutRowsBefore() const { return 0; }

protected:
  uint64_t cutTexts_ = 0;
};

// What every writer needs: the options, the encoder of the table's texts into the
// output's encoding, the table's name (SQL table name, sheet name, title: the data
// file's name without extension, in the table's code page).
struct TWriterSetting {
  const TExportOptions& Options;
  const TTextEncoder& Encoder;
  std::string TableName;
};

// The writer of a text format, appending to stream (which it spills as it goes).
std::unique_ptr<TExportWriter> MakeTextWriter(const TWriterSetting& setting, TOutputStream& stream);
// The writer of sqlite or xlsx into the file at path (which exists and may be
// overwritten).
std::unique_ptr<TExportWriter> MakeFileWriter(const TWriterSetting& setting, const std::string& path);
