// Where the records of an import come from: a CSV file (its header row names the
// columns) or a table the program opens (its fields are the columns). Both give
// each row as texts in the plain form of the export: numbers with the source's
// decimal sign, dates YYYY-MM-DD or dd.mm.yyyy, logicals true/false, memo texts whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "engine/TableCodePage.h"
#include "operations/export/ExportFormat.h"
#include "operations/import/CsvText.h"

// The name of the column of a CSV file that carries the deletion mark of a record,
// as the export writes it with the deleted records included.
inline constexpr const char* DeletedColumnName = "_DELETED";

class TImportSource {
public:
  virtual ~TImportSource() = default;
  // Column names as the source spells them, in its code page.
  const std::vector<std::string>& Columns() const { return columns_; }
  // The code page of the names and values (UTF-8 for a UTF-8 CSV file).
  TTableCodePage CodePage() const { return codePage_; }
  // The decimal sign of the number texts.
  char Decimal() const { return decimal_; }
  // The next row's values, one per column (a short CSV row gets empty ones); false
  // after the last. Raises EDbfError (1251) for a row that cannot be read (more
  // values than columns, a quote left open) and EInOutError for a failed read.
  virtual bool Next(std::vector<std::string>& values) = 0;
  // The number of the row last read, from 1 (the record number of a table, the
  // data row of a CSV file).
  uint32_t Row() const { return row_; }

protected:
  std::vector<std::string> columns_;
  TTableCodePage codePage_ = TableCodePageUtf8;
  char decimal_ = '.';
  uint32_t row_ = 0;
};

struct TImportFrom {
  std::string Path;  // a CSV file (any other extension than .dbf) or a table
  // The CSV file's text: UTF-8 (a byte order mark is passed over), 1251 or 866;
  // none: UTF-8, or 1251 with Russian, and UTF-8 whenever the file opens with the
  // byte order mark.
  std::optional<TExportEncoding> Encoding;
  // The export's Russian form: ";" between fields and "," as decimal sign, not detected.
  bool Russian = false;
};

// A path of a table (".dbf" in any letter case) rather than a CSV file.
bool IsTablePath(const std::string& path);

// The data rows of a CSV text: empty lines are passed over, a short row gets empty
// values, a row of more values than columns raises EDbfError (1251) with its line.
class TCsvRows {
public:
  TCsvRows(std::string_view text, char separator, size_t columns, size_t firstLine)
      : reader_(text, separator, firstLine), columns_(columns) {}
  // The next row's values; false after the last.
  bool Next(std::vector<std::string>& values);
  // The rows read so far.
  uint32_t Rows() const { return rows_; }

private:
  TCsvReader reader_;
  size_t columns_;
  uint32_t rows_ = 0;
};

// The text of a CSV source behind its header row, its first line and its separator;
// false for a table source.
struct TCsvBody {
  std::string_view Text;
  size_t FirstLine = 1;
  char Separator = ',';
};
bool CsvBodyOf(const TImportSource& source, TCsvBody& body);

// The CSV source: the whole file read, its dialect detected (or the Russian form).
// Raises EInOutError when it cannot be read, EDbfError (1251) for a file without a
// header row.
std::unique_ptr<TImportSource> OpenCsvSource(const TImportFrom& from);
// The detected dialect of a CSV source (nullptr for a table source).
const TCsvDialect* CsvDialectOf(const TImportSource& source);
// The table source: every live record of the table at basePath (deleted ones are
// passed over), its texts in its own code page. Raises as OpenTableOrRaise.
std::unique_ptr<TImportSource> OpenTableSource(const std::string& basePath);
// The source that from names.
std::unique_ptr<TImportSource> OpenImportSource(const TImportFrom& from);
