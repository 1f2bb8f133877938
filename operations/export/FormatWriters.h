// The makers of each format's writer, which ExportWriter's two makers choose from.
#pragma once

#include "operations/export/ExportWriter.h"

std::unique_ptr<TExportWriter> MakeDelimitedWriter(const TWriterSetting& setting, TOutputStream& stream, char separator);
// lines: one object a line (jsonl) instead of an array.
std::unique_ptr<TExportWriter> MakeJsonWriter(const TWriterSetting& setting, TOutputStream& stream, bool lines);
std::unique_ptr<TExportWriter> MakeSqlWriter(const TWriterSetting& setting, TOutputStream& stream);
std::unique_ptr<TExportWriter> MakeHtmlWriter(const TWriterSetting& setting, TOutputStream& stream);
std::unique_ptr<TExportWriter> MakeSqliteWriter(const TWriterSetting& setting, const std::string& path);
std::unique_ptr<TExportWriter> MakeXlsxWriter(const TWriterSetting& setting, const std::string& path);

// The SQL type of a column, as SQLite and PostgreSQL both accept it.
std::string SqlTypeOf(const TExportColumn& column);
// A name in double quotes, inner ones doubled.
std::string QuotedName(const std::string& name);
