// Which writer writes which format.
#include "operations/export/FormatWriters.h"

// Turns the chosen export format into a writer along two routes: text formats go into a stream the
// caller supplies, while Sqlite and Xlsx go to a path. The two functions divide the formats
// between them, and each throws EDbfError for a format of the other, so the caller must choose the
// route first.
std::unique_ptr<TExportWriter> MakeTextWriter(const TWriterSetting& setting, TOutputStream& stream) {
  const TExportOptions& options = setting.Options;
  switch (options.Format) {
    // Russian numbers carry a decimal comma, so fields are set apart by ";" there: 1,5 stays one
    // field without quotes.
    case TExportFormat::Csv: return MakeDelimitedWriter(setting, stream, options.Russian ? ';' : ',');
    case TExportFormat::Tsv: return MakeDelimitedWriter(setting, stream, '\t');
    case TExportFormat::Json: return MakeJsonWriter(setting, stream, false);
    case TExportFormat::Jsonl: return MakeJsonWriter(setting, stream, true);
    case TExportFormat::Sql: return MakeSqlWriter(setting, stream);
    case TExportFormat::Html: return MakeHtmlWriter(setting, stream);
    case TExportFormat::Sqlite:
    case TExportFormat::Xlsx: break;
  }
  throw EDbfError(std::string("the format ") + ExportFormatName(options.Format) + " writes a file of its own");
}

std::unique_ptr<TExportWriter> MakeFileWriter(const TWriterSetting& setting, const std::string& path) {
  if (setting.Options.Format == TExportFormat::Sqlite) return MakeSqliteWriter(setting, path);
  if (setting.Options.Format == TExportFormat::Xlsx) return MakeXlsxWriter(setting, path);
  throw EDbfError(std::string("the format ") + ExportFormatName(setting.Options.Format) + " is written as text");
}
