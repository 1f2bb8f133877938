// xlsx through libxlsxwriter, a row at a time (its constant-memory mode): numbers as
// numbers in the field's decimals, dates as dates shown dd.mm.yyyy, logicals as
// TRUE/FALSE, line breaks as LF, the head row frozen. A sheet holds 1,048,575 records under its head
// row; the records after them go on to the next sheet ("Лист2", ...), never dropped.
#include <charconv>
#include <xlsxwriter.h>

#include "operations/export/FormatWriters.h"

namespace {

// The most characters a cell holds.
constexpr size_t CellCharacters = 32767;
// A decimal of up to 15 significant digits survives the way into a double and back; a longer one
// may come back changed.
constexpr size_t ExactDoubleDigits = 15;
// The count of rows in a sheet, head row included: row indexes run from 0 to RowsPerSheet - 1.
const lxw_row_t RowsPerSheet = LXW_ROW_MAX;

// Counts from the first nonzero digit on, zeros behind it included; sign, point and leading zeros
// do not count. "0.0012" gives 2, "100.50" gives 5 and "0.00" gives 0.
size_t SignificantDigits(std::string_view digits) {
  const size_t first = digits.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  size_t count = 0;
  for (size_t i = first; i < digits.size(); ++i) count += digits[i] >= '0' && digits[i] <= '9';
  return count;
}

// A cell's line breaks are LF: CRLF and a lone CR become one.
std::string CellLineBreaks(std::string text) {
  if (text.find('\r') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      // Steps over the LF of a CRLF, which would otherwise give a second break: "a\r\nb" becomes
      // "a\nb", while two lone CRs stay two breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

// The length in bytes of the first characters of UTF-8 text, at most count of them.
size_t Utf8Prefix(std::string_view text, size_t count) {
  size_t bytes = 0;
  for (size_t characters = 0; bytes < text.size() && characters < count; ++characters) {
    // Takes a lead byte, then the loop below takes its continuation bytes (10xxxxxx), so a cut
    // never falls inside a character: two characters of "Лист" are 4 bytes.
    ++bytes;
    while (bytes < text.size() && (uint8_t(text[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  return bytes;
}

// Begin must come before the first Row, as it makes the first sheet and the number formats; Finish
// comes last and writes the file. The book owns its sheets and formats, so those pointers are of
// no use once it is closed or freed.
class TXlsxWriter : public TExportWriter {
public:
  TXlsxWriter(const TWriterSetting& setting, const std::string& path) : encoder_(setting.Encoder), path_(path) {
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory, so cells must be written row
    // by row downwards; a row already left cannot be changed.
    options.constant_memory = LXW_TRUE;
    // Lets the parts inside the xlsx archive grow beyond the 4 GB limit of plain zip.
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(path.c_str(), &options);
    if (!book_) throw EInOutError("write the xlsx workbook", path, "the workbook cannot be made");
    header_ = workbook_add_format(book_);
    format_set_bold(header_);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "dd.mm.yyyy");
    dateTime_ = workbook_add_format(book_);
    format_set_num_format(dateTime_, "dd.mm.yyyy hh:mm:ss");
  }

  ~TXlsxWriter() override {
    // A workbook not finished is dropped without writing it.
    if (book_) lxw_workbook_free(book_);
  }

  // With the deletion column names_ is one longer than numberFormats_: names_ goes by sheet
  // column, numberFormats_ by the index of the value.
  void Begin(const std::vector<TExportColumn>& columns, bool withDeleted) override {
    withDeleted_ = withDeleted;
    if (withDeleted) names_.push_back("_DELETED");
    for (const TExportColumn& column : columns) {
      names_.push_back(encoder_.Encoded(column.Name));
      // A null format leaves the cell in the general format, as for floating numbers, whose
      // decimals are not fixed.
      lxw_format* format = nullptr;
      if (column.Kind == TColumnKind::Number && !column.Float) {
        format = workbook_add_format(book_);
        // Decimals 2 gives "0.00"; 0 gives "0", without a point.
        const std::string pattern = column.Decimals == 0 ? "0" : "0." + std::string(column.Decimals, '0');
        format_set_num_format(format, pattern.c_str());
      }
      numberFormats_.push_back(format);
    }
    NewSheet();
  }

  void Row(const std::vector<TExportValue>& values, bool deleted) override {
    // Checked before writing, so a new sheet is begun only when a record is there to go on it.
    if (row_ == RowsPerSheet) NewSheet();
    lxw_col_t col = 0;
    if (withDeleted_) Check(worksheet_write_boolean(sheet_, row_, col++, deleted, nullptr));
    // i counts values and col counts sheet columns; they differ by one when the deletion mark
    // fills column 0.
    for (size_t i = 0; i < values.size(); ++i, ++col) Write(col, values[i], numberFormats_[i]);
    ++row_;
  }

  void Finish() override {
    lxw_workbook* book = book_;
    // workbook_close frees the book even when it fails, so the pointer is cleared first; otherwise
    // the destructor would free it again.
    book_ = nullptr;
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) throw EInOutError("write the xlsx workbook", path_, lxw_strerror(error));
  }

private:
  void NewSheet() {
    const std::string name = "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82" + std::to_string(++sheets_);  // "Лист"
    sheet_ = workbook_add_worksheet(book_, name.c_str());
    if (!sheet_) throw EInOutError("write the xlsx workbook", path_, "a sheet cannot be added");
    worksheet_freeze_panes(sheet_, 1, 0);
    // WriteText writes at row_, so it must be 0 for the head row and 1 before the first record.
    row_ = 0;
    for (size_t col = 0; col < names_.size(); ++col) WriteText(lxw_col_t(col), names_[col], header_);
    row_ = 1;
  }

  void Write(lxw_col_t col, const TExportValue& value, lxw_format* numberFormat) {
    switch (value.Kind) {
      case TValueKind::Null: return;
      case TValueKind::Boolean: return Check(worksheet_write_boolean(sheet_, row_, col, value.Flag, nullptr));
      case TValueKind::Number: {
        double number = 0;
        const char* end = value.Text.data() + value.Text.size();
        // from_chars reads "." as the decimal sign whatever the locale. It must also take the
        // whole text: an empty text or one with bytes left over goes to WriteText instead.
        const auto result = std::from_chars(value.Text.data(), end, number);
        // A number of more digits than a cell's number holds keeps them as text.
        if (SignificantDigits(value.Text) > ExactDoubleDigits || result.ec != std::errc() || result.ptr != end)
          return WriteText(col, std::string(value.Text), nullptr);
        return Check(worksheet_write_number(sheet_, row_, col, number, numberFormat));
      }
      case TValueKind::Date:
      case TValueKind::DateTime: {
        const bool date = value.Kind == TValueKind::Date;
        // Sheet dates begin with 1900, so an earlier date is written as text in the same form,
        // such as 12.04.1897.
        if (value.Year < 1900) {
          std::string text;
          date ? AppendDate(text, value, true) : AppendDateTime(text, value, true);
          return WriteText(col, text, nullptr);
        }
        lxw_datetime stamp{value.Year, value.Month, value.Day, value.Hour, value.Minute, double(value.Second)};
        return Check(worksheet_write_datetime(sheet_, row_, col, &stamp, date ? date_ : dateTime_));
      }
      // Line breaks are made LF before WriteText measures the text, so a CRLF counts as one
      // character towards the cell's limit.
      case TValueKind::Text: return WriteText(col, CellLineBreaks(encoder_.Encoded(value.Text)), nullptr);
    }
  }

  // Every text cell passes here, the head row too. A text over the limit is cut at a whole
  // character and counted in cutTexts_ rather than refused by the library.
  void WriteText(lxw_col_t col, std::string text, lxw_format* format) {
    const size_t kept = Utf8Prefix(text, CellCharacters);
    if (kept < text.size()) {
      text.resize(kept);
      ++cutTexts_;
    }
    Check(worksheet_write_string(sheet_, row_, col, text.c_str(), format));
  }

  // Makes the library's error code an exception, so the first cell that fails ends the export.
  void Check(lxw_error error) {
    if (error != LXW_NO_ERROR) throw EInOutError("write the xlsx workbook", path_, lxw_strerror(error));
  }

  // Held by reference: the encoder must outlive the writer.
  const TTextEncoder& encoder_;
  std::string path_;
  // Owned by the writer until Finish hands it to workbook_close; null from then on.
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* header_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* dateTime_ = nullptr;
  std::vector<lxw_format*> numberFormats_;
  std::vector<std::string> names_;
  bool withDeleted_ = false;
  // The row the next cells go to, counted from 0 within the current sheet.
  lxw_row_t row_ = 0;
  unsigned sheets_ = 0;
};

}  // namespace

std::unique_ptr<TExportWriter> MakeXlsxWriter(const TWriterSetting& setting, const std::string& path) {
  return std::make_unique<TXlsxWriter>(setting, path);
}
