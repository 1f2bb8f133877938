// The choices of a table export: the output format, the text encoding, the deleted
// records and the Russian spreadsheet form, with their names as the command line and
// the export dialog spell them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TExportFormat : uint8_t { Csv, Tsv, Json, Jsonl, Sql, Sqlite, Xlsx, Html };
enum class TExportEncoding : uint8_t { Utf8, Cp1251, Cp866 };
enum class TDeletedRecords : uint8_t { Skip, Include, Only };

struct TExportOptions {
  TExportFormat Format = TExportFormat::Csv;
  TExportEncoding Encoding = TExportEncoding::Utf8;
  // Field names (UTF-8, any letter case) in the order they are written;
  // empty: every field in the table's order.
  std::vector<std::string> Fields;
  TDeletedRecords Deleted = TDeletedRecords::Skip;
  // The form a Russian spreadsheet opens directly: ";" between csv fields, ","
  // as the decimal sign, dates dd.mm.yyyy (csv, tsv and html).
  bool Russian = false;
  // A filter expression (code page 1251, FilterExpression.h) the records written
  // match; empty: every record.
  std::string Where;
  // The records written, by number from 1, in this order (a window's view: its
  // filtered and sorted records), each tested for Deleted and Where as in a walk;
  // numbers past the table's end are passed over. None: every record in file order.
  std::optional<std::vector<uint32_t>> Records;
};

// "csv", "tsv", "json", "jsonl", "sql", "sqlite", "xlsx", "html"; nothing for others.
std::optional<TExportFormat> ExportFormatOfName(const std::string& name);
const char* ExportFormatName(TExportFormat format);
// The format that a file name's extension names, in any letter case ("t.CSV",
// "t.db" and "t.sqlite3" for sqlite, "t.htm"); nothing for other extensions.
std::optional<TExportFormat> ExportFormatOfPath(const std::string& path);
// "utf-8", "cp1251", "cp866" (also "utf8", "1251", "866", "windows-1251", any case).
std::optional<TExportEncoding> ExportEncodingOfName(const std::string& name);
std::optional<TDeletedRecords> DeletedRecordsOfName(const std::string& name);

// Formats that write a file of their own through a library, never to a stream.
bool NeedsOutputFile(TExportFormat format);
// Formats whose text may be in another encoding than UTF-8 (csv, tsv, sql); the
// others are UTF-8 by their definition.
bool AllowsEncoding(TExportFormat format);
// Formats that --ru changes (csv, tsv, html).
bool AllowsRussianForm(TExportFormat format);
