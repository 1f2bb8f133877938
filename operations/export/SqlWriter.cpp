// sql: a CREATE TABLE and one INSERT a record in one transaction, in the dialect
// that SQLite and PostgreSQL share: names in double quotes, texts in single quotes
// (inner ones doubled), dates and date-times as ISO texts, logicals TRUE/FALSE,
// blanks NULL.
#include "operations/export/FormatWriters.h"

namespace {

// Writes the script as text in the order Begin, Row for each record, Finish. Begin fixes the
// column order and the INSERT prefix that the rows reuse. COMMIT comes only from Finish, so a
// script that ends earlier leaves no table behind when it is run.
class TSqlWriter : public TExportWriter {
public:
  TSqlWriter(const TWriterSetting& setting, TOutputStream& stream)
      : encoder_(setting.Encoder), stream_(stream), tableName_(QuotedName(setting.Encoder.Encoded(setting.TableName))) {
    // A null entry means that the byte has no replacement, so the table must be cleared before the
    // exceptions are set.
    escapes_.fill(nullptr);
    escapes_['\''] = "''";
    // PostgreSQL's texts cannot hold the zero byte.
    escapes_[0] = "";
  }

  void Begin(const std::vector<TExportColumn>& columns, bool withDeleted) override {
    withDeleted_ = withDeleted;
    TTextBuffer& out = stream_.Text();
    out += "BEGIN;\nCREATE TABLE " + tableName_ + " (";
    bool first = true;
    // The deletion mark takes the first column. The INSERT names no columns, so Row has to put its
    // value first as well.
    if (withDeleted) {
      out += "\"_DELETED\" BOOLEAN";
      first = false;
    }
    for (const TExportColumn& column : columns) {
      if (!first) out += ", ";
      first = false;
      out += QuotedName(encoder_.Encoded(column.Name)) + " " + SqlTypeOf(column);
    }
    out += ");\n";
    // Built once, since the part up to the opening parenthesis is the same for every record.
    insert_ = "INSERT INTO " + tableName_ + " VALUES (";
  }

  void Row(const std::vector<TExportValue>& values, bool deleted) override {
    TTextBuffer& out = stream_.Text();
    out += insert_;
    bool first = true;
    if (withDeleted_) {
      out += deleted ? "TRUE" : "FALSE";
      first = false;
    }
    for (const TExportValue& value : values) {
      if (!first) out += ", ";
      first = false;
      switch (value.Kind) {
        case TValueKind::Null: out += "NULL"; break;
        // The digits go out unquoted as the reader gave them, with no trip through a double that
        // could round them.
        case TValueKind::Number: out.append(value.Text); break;
        case TValueKind::Boolean: out += value.Flag ? "TRUE" : "FALSE"; break;
        case TValueKind::Date:
          out += '\'';
          AppendDate(out, value, false);
          out += '\'';
          break;
        case TValueKind::DateTime:
          out += '\'';
          AppendDateTime(out, value, false, ' ');
          out += '\'';
          break;
        case TValueKind::Text:
          out += '\'';
          AppendEscaped(out, value.Text, encoder_, escapes_);
          out += '\'';
          break;
      }
    }
    out += ");\n";
    stream_.Spill();
  }

  void Finish() override {
    stream_.Append("COMMIT;\n");
    stream_.Drain();
  }

private:
  // A reference: the encoder must outlive the writer.
  const TTextEncoder& encoder_;
  TOutputStream& stream_;
  std::string tableName_;
  std::string insert_;
  bool withDeleted_ = false;
  TEscapes escapes_;
};

}  // namespace

// Makes a quoted SQL identifier: inner quotes are doubled and zero bytes left out, so A"B becomes
// "A""B". The SQLite writer uses it too, for names already in the target encoding.
std::string QuotedName(const std::string& name) {
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '\0') continue;
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string SqlTypeOf(const TExportColumn& column) {
  switch (column.Kind) {
    // PostgreSQL rejects VARCHAR(0), so a zero length becomes 1.
    case TColumnKind::Text: return "VARCHAR(" + std::to_string(std::max<unsigned>(1, column.Length)) + ")";
    case TColumnKind::Memo: return "TEXT";
    case TColumnKind::Date: return "DATE";
    case TColumnKind::DateTime: return "TIMESTAMP";
    case TColumnKind::Boolean: return "BOOLEAN";
    case TColumnKind::Number: break;
  }
  // NUMERIC without a precision sets no fixed scale, as a floating value may have any number of
  // decimals.
  if (column.Float) return "NUMERIC";
  const unsigned precision = std::max<unsigned>(1, column.Length);
  // The scale is held to the precision: length 10 with 2 decimals gives NUMERIC(10,2), length 1
  // with 3 decimals NUMERIC(1,1), and length 0 with none NUMERIC(1,0).
  const unsigned scale = std::min<unsigned>(column.Decimals, precision);
  return "NUMERIC(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

std::unique_ptr<TExportWriter> MakeSqlWriter(const TWriterSetting& setting, TOutputStream& stream) {
  return std::make_unique<TSqlWriter>(setting, stream);
}
