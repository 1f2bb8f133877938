// The record walk of an export: blocks of records straight from the data file,
// each record's values made from its bytes and handed to the writer; a large text
// export of a text-format table shares the values and rows out among the cores
// (ParallelRows.h).
#include "operations/export/TableExport.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

#include "operations/export/ExportWriter.h"
#include "operations/export/ParallelRows.h"
#include "operations/export/RecordFilter.h"

namespace {

constexpr size_t BlockBytes = size_t(1) << 20;

// The data file's name without folder and extension: the SQL table's name.
std::string TableNameOf(const std::string& basePath) {
  const size_t slash = basePath.find_last_of('/');
  return slash == std::string::npos ? basePath : basePath.substr(slash + 1);
}

bool Wanted(bool deleted, TDeletedRecords choice) {
  switch (choice) {
    case TDeletedRecords::Skip: return !deleted;
    case TDeletedRecords::Only: return deleted;
    case TDeletedRecords::Include: break;
  }
  return true;
}

// Whether a record read is written: its deletion mark against the choice, then the
// filter; writes it when so.
bool WriteIfWanted(const uint8_t* record, uint32_t number, TRecordValues& values, TRecordFilter* filter,
                   TExportWriter& writer, TDeletedRecords choice) {
  const bool deleted = record[0] == DeletedMark;
  if (!Wanted(deleted, choice)) return false;
  if (filter && !filter->Matches(record, number)) return false;
  writer.Row(values.Read(record), deleted);
  return true;
}

uint64_t WriteRecords(TDBF_Data& table, TRecordValues& values, TRecordFilter* filter, TExportWriter& writer,
                      const TExportOptions& options, TProgressGauge* gauge) {
  const uint32_t recordCount = table.RecordCount();
  const size_t recordSize = table.RecordSize();
  const uint32_t blockRecords = uint32_t(std::max<size_t>(1, BlockBytes / recordSize));
  std::vector<uint8_t> block(size_t(blockRecords) * recordSize);
  if (gauge) gauge->SetMaxValue(recordCount);
  uint64_t written = 0;
  uint32_t read = 0;
  table.First(false);
  for (uint32_t got; (got = table.ReadRecordBlock(block.data(), blockRecords)) > 0;) {
    for (uint32_t i = 0; i < got; ++i)
      written += WriteIfWanted(block.data() + size_t(i) * recordSize, read + i + 1, values, filter, writer,
                               options.Deleted);
    read += got;
    if (gauge) gauge->SetProgress(read);
  }
  return written;
}

// The records of a given order: each run of consecutive numbers is read as one block
// (a filtered view in file order reads as the walk does), a sorted view's records
// one by one.
uint64_t WriteRecordsInOrder(TDBF_Data& table, const std::vector<uint32_t>& order, TRecordValues& values,
                             TRecordFilter* filter, TExportWriter& writer, const TExportOptions& options,
                             TProgressGauge* gauge) {
  const uint32_t recordCount = table.RecordCount();
  const size_t recordSize = table.RecordSize();
  const uint32_t blockRecords = uint32_t(std::max<size_t>(1, BlockBytes / recordSize));
  std::vector<uint8_t> block(size_t(blockRecords) * recordSize);
  if (gauge) gauge->SetMaxValue(uint32_t(order.size()));
  uint64_t written = 0;
  for (size_t at = 0; at < order.size();) {
    const uint32_t first = order[at];
    size_t run = 1;
    while (at + run < order.size() && run < blockRecords && order[at + run] == first + run) ++run;
    const size_t next = at + run;
    if (first >= 1 && first <= recordCount) {
      // A run reaching past the table's end is cut there.
      const uint32_t wanted = uint32_t(std::min<uint64_t>(run, uint64_t(recordCount) - first + 1));
      table.SeekRecord(first);
      const uint32_t got = table.ReadRecordBlock(block.data(), wanted);
      for (uint32_t i = 0; i < got; ++i)
        written += WriteIfWanted(block.data() + size_t(i) * recordSize, first + i, values, filter, writer,
                                 options.Deleted);
    }
    at = next;
    if (gauge) gauge->SetProgress(uint32_t(at));
  }
  return written;
}

}  // namespace

bool IsStandardOutput(const std::string& outPath) { return outPath.empty() || outPath == "-"; }

TExportResult ExportTable(TDBF_Data& table, TTableCodePage codePage, const TExportOptions& options,
                          const std::string& outPath, TProgressGauge* gauge) {
  const bool toStream = IsStandardOutput(outPath);
  if (toStream && NeedsOutputFile(options.Format))
    throw EDbfError(std::string("the format ") + ExportFormatName(options.Format) + " cannot go to standard output");
  table.CodePage = TableCodePage1251;  // the file's bytes as they are
  const TExportEncoding encoding = AllowsEncoding(options.Format) ? options.Encoding : TExportEncoding::Utf8;
  const TTextEncoder encoder(codePage, encoding);
  TRecordValues values(table, codePage, options.Fields);
  std::optional<TRecordFilter> filter;
  if (!options.Where.empty()) filter.emplace(table, codePage, options.Where);
  const TWriterSetting setting{options, encoder, TableNameOf(table.BasePath())};

  std::optional<TReplacingFile> file;
  if (!toStream) file.emplace(outPath);
  std::optional<TOutputStream> stream;
  std::unique_ptr<TExportWriter> writer;
  if (NeedsOutputFile(options.Format)) {
    file->CloseForOthers();
    writer = MakeFileWriter(setting, file->TemporaryPath());
  } else {
    stream.emplace(toStream ? STDOUT_FILENO : file->Descriptor(), toStream ? std::string("-") : file->TemporaryPath());
    writer = MakeTextWriter(setting, *stream);
  }
  const bool withDeleted = options.Deleted == TDeletedRecords::Include;
  writer->Begin(values.Columns(), withDeleted);
  TExportResult result;
  // A filter tests the records one after another; an order is read record by record.
  const unsigned workers = stream && !filter && !options.Records ? ExportWorkers(table) : 1;
  if (workers > 1) {
    const TRowsWritten rows = WriteRowsInParallel(
        table, workers, ExportBlockRecords(table), options.Deleted, withDeleted, values,
        [&] { return std::make_unique<TRecordValues>(table, codePage, options.Fields); },
        [&](TOutputStream& text) { return MakeTextWriter(setting, text); }, *stream, gauge);
    result.Records = rows.Rows;
    result.Unreadable = rows.Unreadable + values.Unreadable();
    writer->ContinueAfterRows(rows.Rows);
  } else if (options.Records) {
    result.Records =
        WriteRecordsInOrder(table, *options.Records, values, filter ? &*filter : nullptr, *writer, options, gauge);
    result.Unreadable = values.Unreadable();
  } else {
    result.Records = WriteRecords(table, values, filter ? &*filter : nullptr, *writer, options, gauge);
    result.Unreadable = values.Unreadable();
  }
  writer->Finish();
  result.Cut = writer->CutTexts();
  writer.reset();
  if (file) file->Commit();
  return result;
}
