// json (one array of objects) and jsonl (one object a line), UTF-8: field names as
// keys in the columns' order, numbers as their digits, dates "YYYY-MM-DD", date-times
// "YYYY-MM-DDThh:mm:ss", logicals true/false, blanks null.
#include <cstdio>

#include "operations/export/FormatWriters.h"

namespace {

// The escapes of a JSON string: the quote, the backslash and every control code.
TEscapes JsonEscapes() {
  static char controls[32][8];
  TEscapes escapes;
  escapes.fill(nullptr);
  for (int c = 0; c < 32; ++c) {
    std::snprintf(controls[c], sizeof controls[c], "\\u%04x", c);
    escapes[size_t(c)] = controls[c];
  }
  escapes['\n'] = "\\n";
  escapes['\r'] = "\\r";
  escapes['\t'] = "\\t";
  escapes['"'] = "\\\"";
  escapes['\\'] = "\\\\";
  return escapes;
}

// Begin renders each key once with its quotes and colon, and Row pairs those keys with the values
// by position. Values must therefore come in the order and number of Begin's columns.
class TJsonWriter : public TExportWriter {
public:
  TJsonWriter(const TWriterSetting& setting, TOutputStream& stream, bool lines)
      : encoder_(setting.Encoder), stream_(stream), lines_(lines), escapes_(JsonEscapes()) {}

  void Begin(const std::vector<TExportColumn>& columns, bool withDeleted) override {
    if (withDeleted) keys_.push_back("\"_DELETED\":");
    for (const TExportColumn& column : columns) {
      std::string key = "\"";
      AppendEscaped(key, column.Name, encoder_, escapes_);
      key += "\":";
      keys_.push_back(std::move(key));
    }
    withDeleted_ = withDeleted;
    if (!lines_) stream_.Append("[");
  }

  void Row(const std::vector<TExportValue>& values, bool deleted) override {
    TTextBuffer& out = stream_.Text();
    // The separator goes before a row, as no row knows whether another follows. Two rows give
    // "[\n{...},\n{...}\n]\n".
    if (!lines_) out += rows_ == 0 ? "\n" : ",\n";
    ++rows_;
    out += '{';
    size_t key = 0;
    if (withDeleted_) {
      out += keys_[key++];
      out += deleted ? "true" : "false";
    }
    for (const TExportValue& value : values) {
      // After _DELETED key is already 1, so the first field gets its comma; without that column
      // the first field starts at 0 and gets none.
      if (key > 0) out += ',';
      out += keys_[key++];
      switch (value.Kind) {
        case TValueKind::Null: out += "null"; break;
        // Goes out unquoted and unescaped, which relies on the canonical digits: "007.50" would
        // not be valid JSON, "7.50" is.
        case TValueKind::Number: out.append(value.Text); break;
        case TValueKind::Boolean: out += value.Flag ? "true" : "false"; break;
        case TValueKind::Date:
          out += '"';
          AppendDate(out, value, false);
          out += '"';
          break;
        case TValueKind::DateTime:
          out += '"';
          AppendDateTime(out, value, false, 'T');
          out += '"';
          break;
        case TValueKind::Text:
          out += '"';
          AppendEscaped(out, value.Text, encoder_, escapes_);
          out += '"';
          break;
      }
    }
    out += '}';
    if (lines_) out += '\n';
    stream_.Spill();
  }

  // Any count above 0 makes the next row start with ",\n" instead of "\n".
  void ContinueAfterRows(uint64_t rows) override { rows_ = rows; }
  // Dropping one byte turns a leading ",\n{" into "\n{", just what a first row writes.
  size_t LeadWithoutRowsBefore() const override { return lines_ ? 0 : 1; }

  void Finish() override {
    // With no rows counted the bracket closes at once, giving "[]".
    if (!lines_) stream_.Append(rows_ == 0 ? "]\n" : "\n]\n");
    stream_.Drain();
  }

private:
  const TTextEncoder& encoder_;
  TOutputStream& stream_;
  bool lines_;
  bool withDeleted_ = false;
  uint64_t rows_ = 0;
  TEscapes escapes_;
  std::vector<std::string> keys_;
};

}  // namespace

std::unique_ptr<TExportWriter> MakeJsonWriter(const TWriterSetting& setting, TOutputStream& stream, bool lines) {
  return std::make_unique<TJsonWriter>(setting, stream, lines);
}
