// Names of the export choices.
#include "operations/export/ExportFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// One table serves both directions, ExportFormatOfName and ExportFormatName, so a new format needs
// its row here and a larger array size. The names are in lower case because the lookup lowers only
// the name it is given.
const std::array<std::pair<const char*, TExportFormat>, 8> FormatNames = {{
    {"csv", TExportFormat::Csv},
    {"tsv", TExportFormat::Tsv},
    {"json", TExportFormat::Json},
    {"jsonl", TExportFormat::Jsonl},
    {"sql", TExportFormat::Sql},
    {"sqlite", TExportFormat::Sqlite},
    {"xlsx", TExportFormat::Xlsx},
    {"html", TExportFormat::Html},
}};

}  // namespace

std::optional<TExportFormat> ExportFormatOfName(const std::string& name) {
  const std::string lower = LowerAscii(name);
  for (const auto& [text, format] : FormatNames)
    if (lower == text) return format;
  return std::nullopt;
}

const char* ExportFormatName(TExportFormat format) {
  for (const auto& [text, known] : FormatNames)
    if (known == format) return text;
  // Reached only by a format without a row in FormatNames.
  return "csv";
}

std::optional<TExportFormat> ExportFormatOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: in "a.b/table" the dot is at 1 and the
  // slash at 3, so there is no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  const std::string extension = LowerAscii(path.substr(dot + 1));
  // These extensions are no format names, so they are tested here; the command's names stay as
  // strict as FormatNames. Any other extension must be a format name itself, as "t.CSV" gives
  // "csv".
  if (extension == "db" || extension == "sqlite3") return TExportFormat::Sqlite;
  if (extension == "htm") return TExportFormat::Html;
  if (extension == "ndjson") return TExportFormat::Jsonl;
  return ExportFormatOfName(extension);
}

std::optional<TExportEncoding> ExportEncodingOfName(const std::string& name) {
  const std::string lower = LowerAscii(name);
  if (lower == "utf-8" || lower == "utf8") return TExportEncoding::Utf8;
  if (lower == "cp1251" || lower == "1251" || lower == "windows-1251") return TExportEncoding::Cp1251;
  if (lower == "cp866" || lower == "866" || lower == "ibm866") return TExportEncoding::Cp866;
  return std::nullopt;
}

std::optional<TDeletedRecords> DeletedRecordsOfName(const std::string& name) {
  const std::string lower = LowerAscii(name);
  if (lower == "skip") return TDeletedRecords::Skip;
  if (lower == "include") return TDeletedRecords::Include;
  if (lower == "only") return TDeletedRecords::Only;
  return std::nullopt;
}

bool NeedsOutputFile(TExportFormat format) {
  return format == TExportFormat::Sqlite || format == TExportFormat::Xlsx;
}

bool AllowsEncoding(TExportFormat format) {
  return format == TExportFormat::Csv || format == TExportFormat::Tsv || format == TExportFormat::Sql;
}

bool AllowsRussianForm(TExportFormat format) {
  return format == TExportFormat::Csv || format == TExportFormat::Tsv || format == TExportFormat::Html;
}
