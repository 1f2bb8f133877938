// The two sources of an import. A table's values go through the export's reading of
// records (every format the engine opens, memo texts included) and are written in
// the export's plain text forms, so that both sources reach the fields alike.
#include "operations/import/ImportSource.h"

#include <algorithm>

#include "engine/ConcurrentRead.h"
#include "engine/DBF_File.h"
#include "engine/FileSteps.h"
#include "engine/MemoReadWindow.h"
#include "foundation/Cp1251Text.h"
#include "foundation/PathCase.h"
#include "operations/export/ExportValues.h"
#include "operations/export/ValueText.h"

namespace {

// Gives an import its rows as texts, one row for each call of Next, from a CSV text held whole in
// memory or from a table read record by record. Each source does its opening in its constructor,
// so the column names, the code page and the place of the first row are settled before Next is
// called. The CSV source splits its header off and leaves the rest to TCsvRows, which also checks
// the width of rows. The table source turns typed values into text itself. OpenImportSource
// chooses between them by the extension, and CsvBodyOf and CsvDialectOf let a caller reach what a
// CSV source alone has.
const std::string Utf8Bom = "\xEF\xBB\xBF";

TTableCodePage CodePageOfEncoding(TExportEncoding encoding) {
  switch (encoding) {
    case TExportEncoding::Cp1251: return TableCodePage1251;
    case TExportEncoding::Cp866: return TableCodePage866;
    case TExportEncoding::Utf8: break;
  }
  return TableCodePageUtf8;
}

// A file's whole text, in memory that is not cleared first: the reads fill it,
// several threads at once where the file allows it, so that the first touches of
// its pages are shared out too.
struct TWholeText {
  std::unique_ptr<char[]> Bytes;
  size_t Size = 0;
  // The view points into the heap block, so it outlasts a move of the struct but not the end of
  // its owner.
  std::string_view View() const { return std::string_view(Bytes.get(), Size); }
};

TWholeText ReadWholeFile(const std::string& path) {
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  errno = 0;
  if (!file->Open(path, OpenRead)) RaiseFileError("open", path);
  const int64_t size = file->Size();
  if (size < 0) RaiseFileError("read", path);
  // Plain new char[] leaves the bytes unset, where make_unique would clear them first; nothing
  // beyond Size may be read.
  TWholeText text{std::unique_ptr<char[]>(new char[size_t(size) + 1]), 0};
  if (file->ReadsConcurrently()) {
    const TRangeRead read = ReadRangeConcurrently(*file, reinterpret_cast<uint8_t*>(text.Bytes.get()), 0, size, 1,
                                                  ConcurrentReadThreads(size), nullptr);
    // Each thread has its own errno, so an error met on a reading thread has to be carried over by
    // value before the raise.
    errno = read.Error;
    if (read.Error != 0) RaiseFileError("read", path);
    text.Size = size_t(read.Got);
    return text;
  }
  while (text.Size < size_t(size)) {
    // Read takes and returns a 32-bit count, so a piece is at most 1 GiB: a file of 2.5 GiB is
    // asked for as 1, 1 and 0.5 when each read is filled.
    const int32_t piece = int32_t(std::min<size_t>(size_t(size) - text.Size, size_t(1) << 30));
    errno = 0;
    const int32_t got = file->Read(text.Bytes.get() + text.Size, piece);
    if (got < 0) RaiseFileError("read", path);
    if (got == 0) break;  // the file became shorter: what it holds is the text
    text.Size += size_t(got);
  }
  return text;
}

class TCsvSource : public TImportSource {
public:
  TCsvSource(TWholeText text, const TImportFrom& from) : whole_(std::move(text)) {
    const std::string_view text_ = whole_.View();
    const bool bom = text_.substr(0, Utf8Bom.size()) == Utf8Bom;
    const TExportEncoding encoding = from.Encoding.value_or(
        bom || !from.Russian ? TExportEncoding::Utf8 : TExportEncoding::Cp1251);
    codePage_ = CodePageOfEncoding(encoding);
    std::string_view body(text_);
    // Left in, the mark's three bytes would become part of the first column's name.
    if (bom && encoding == TExportEncoding::Utf8) body.remove_prefix(Utf8Bom.size());
    dialect_ = DetectCsvDialect(body.substr(0, size_t(1) << 20), from.Russian);
    // The Russian form replaces whatever was detected, and must do so before the decimal sign and
    // the header's reader take their characters from dialect_.
    if (from.Russian) dialect_ = TCsvDialect{';', ','};
    decimal_ = dialect_.Decimal;
    TCsvReader header(body, dialect_.Separator);
    if (!header.Next(columns_)) throw EDbfError(Utf8ToCp1251("В файле нет строки заголовка с именами столбцов"));
    // The rows begin where the header's reader stopped.
    body_.Text = body.substr(header.Offset());
    // Taken from the reader so that an error in a later row names its line in the file, not in the
    // body.
    body_.FirstLine = header.NextLine();
    body_.Separator = dialect_.Separator;
    rows_.emplace(body_.Text, dialect_.Separator, columns_.size(), body_.FirstLine);
  }

  // The body covers all the data rows, however far Next has gone, and its Text is good only while
  // this source lives.
  const TCsvBody& Body() const { return body_; }

  bool Next(std::vector<std::string>& values) override {
    if (!rows_->Next(values)) return false;
    row_ = rows_->Rows();
    return true;
  }

  const TCsvDialect& Dialect() const { return dialect_; }

private:
  // Declared before body_ and rows_, which view its bytes, so that it is destroyed after them.
  TWholeText whole_;
  TCsvDialect dialect_;
  TCsvBody body_;
  std::optional<TCsvRows> rows_;
};

// Between calls the table stands on the record to look at next. decimal_ is left at its default,
// the point.
class TTableSource : public TImportSource {
public:
  explicit TTableSource(const std::string& basePath) : table_(NewTableReadingMemosInWindow()) {
    table_->CodePage = 0;  // the file's bytes: the values come in the table's own code page
    OpenTableOrRaise(*table_, basePath, "r", 0);
    table_->CodePage = 0;
    uint8_t header[TableHeaderBytes];
    table_->GetHeader(header);
    codePage_ = DetectTableCodePage(header, basePath).CodePage;
    values_.emplace(*table_, codePage_, std::vector<std::string>());
    for (const TExportColumn& column : values_->Columns()) columns_.push_back(column.Name);
    table_->First(true);
  }

  bool Next(std::vector<std::string>& texts) override {
    while (!table_->Eof() && table_->IsDeleted()) table_->Next(true);
    if (table_->Eof()) return false;
    // Deleted records keep their numbers: with record 2 deleted, the rows are numbered 1, 3.
    row_ = table_->RecNo();
    const std::vector<TExportValue>& values = values_->Read(table_->RecordBuffer().data());
    texts.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      std::string& text = texts[i];
      // The caller may pass the same vector again: without this a null would show the previous
      // row's text.
      text.clear();
      const TExportValue& value = values[i];
      switch (value.Kind) {
        case TValueKind::Null: break;
        case TValueKind::Text: text.assign(value.Text); break;
        case TValueKind::Number: AppendNumber(text, value.Text, false); break;
        case TValueKind::Date: AppendDate(text, value, false); break;
        case TValueKind::DateTime: AppendDateTime(text, value, false); break;
        case TValueKind::Boolean: text = value.Flag ? "true" : "false"; break;
      }
    }
    // Moves on last, once the row number and the values have been taken from the current record.
    table_->Next(true);
    return true;
  }

private:
  // values_ is built on *table_, so the table is declared first and destroyed last.
  std::unique_ptr<TDBF_Data> table_;
  std::optional<TRecordValues> values_;
};

}  // namespace

bool TCsvRows::Next(std::vector<std::string>& values) {
  // Empty lines between the rows (and at the end) are no records.
  do {
    if (!reader_.Next(values)) return false;
  } while (values.size() == 1 && values[0].empty());
  // Counted before the width is checked, so Rows() includes a row that is then refused.
  ++rows_;
  if (values.size() > columns_)
    throw EDbfError(Utf8ToCp1251("В строке ") + std::to_string(reader_.Line()) + Utf8ToCp1251(" значений ") +
                    std::to_string(values.size()) + Utf8ToCp1251(", а столбцов в заголовке ") +
                    std::to_string(columns_));
  // This can only lengthen the row, wider ones having been refused: 2 values under 3 columns get
  // an empty third.
  values.resize(columns_);
  return true;
}

bool CsvBodyOf(const TImportSource& source, TCsvBody& body) {
  const auto* csv = dynamic_cast<const TCsvSource*>(&source);
  // For a table source body is left as the caller had it.
  if (csv == nullptr) return false;
  body = csv->Body();
  return true;
}

bool IsTablePath(const std::string& path) {
  // A shorter path would make size() - 4 wrap round and substr throw.
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return extension == ".dbf";
}

std::unique_ptr<TImportSource> OpenCsvSource(const TImportFrom& from) {
  return std::make_unique<TCsvSource>(ReadWholeFile(from.Path), from);
}

const TCsvDialect* CsvDialectOf(const TImportSource& source) {
  const auto* csv = dynamic_cast<const TCsvSource*>(&source);
  // Points into the source, so it must not be used after the source is gone.
  return csv != nullptr ? &csv->Dialect() : nullptr;
}

std::unique_ptr<TImportSource> OpenTableSource(const std::string& basePath) {
  return std::make_unique<TTableSource>(basePath);
}

std::unique_ptr<TImportSource> OpenImportSource(const TImportFrom& from) {
  // The test guarantees the four characters cut here: "data/ABC.DBF" opens as "data/ABC".
  if (IsTablePath(from.Path)) return OpenTableSource(from.Path.substr(0, from.Path.size() - 4));
  return OpenCsvSource(from);
}
