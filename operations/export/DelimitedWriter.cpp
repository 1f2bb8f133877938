// csv and tsv (RFC 4180): a header row of field names, CRLF after every row, a field
// in double quotes (inner ones doubled) when it holds the separator, a quote or a
// line break. Blank values are empty.
#include "operations/export/FormatWriters.h"

namespace {

class TDelimitedWriter : public TExportWriter {
public:
  TDelimitedWriter(const TWriterSetting& setting, TOutputStream& stream, char separator)
      : encoder_(setting.Encoder), stream_(stream), separator_(separator), russian_(setting.Options.Russian) {
    escapes_.fill(nullptr);
    escapes_['"'] = "\"\"";
    for (int c = 0; c < 128; ++c) special_[size_t(c)] = c == separator || c == '"' || c == '\r' || c == '\n';
  }

  void Begin(const std::vector<TExportColumn>& columns, bool withDeleted) override {
    std::string& out = stream_.Text();
    deletedColumn_ = withDeleted;
    bool first = true;
    if (withDeleted) {
      out += "_DELETED";
      first = false;
    }
    for (const TExportColumn& column : columns) {
      if (!first) out += separator_;
      first = false;
      AppendText(out, column.Name);
    }
    out += "\r\n";
  }

  void Row(const std::vector<TExportValue>& values, bool deleted) override {
    std::string& out = stream_.Text();
    if (deletedColumn_) {
      out += deleted ? "true" : "false";
      out += separator_;
    }
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += separator_;
      const TExportValue& value = values[i];
      switch (value.Kind) {
        case TValueKind::Null: break;
        case TValueKind::Text: AppendText(out, value.Text); break;
        case TValueKind::Number: AppendNumber(out, value.Text, russian_); break;
        case TValueKind::Date: AppendDate(out, value, russian_); break;
        case TValueKind::DateTime: AppendDateTime(out, value, russian_, ' '); break;
        case TValueKind::Boolean: out += value.Flag ? "true" : "false"; break;
      }
    }
    out += "\r\n";
    stream_.Spill();
  }

  void Finish() override { stream_.Drain(); }

private:
  void AppendText(std::string& out, std::string_view bytes) {
    bool quote = false;
    for (const char c : bytes)
      if (uint8_t(c) < 128 && special_[uint8_t(c)]) {
        quote = true;
        break;
      }
    if (!quote) return encoder_.Append(out, bytes);
    out += '"';
    AppendEscaped(out, bytes, encoder_, escapes_);
    out += '"';
  }

  const TTextEncoder& encoder_;
  TOutputStream& stream_;
  char separator_;
  bool russian_;
  bool deletedColumn_ = false;
  TEscapes escapes_;
  std::array<bool, 128> special_{};
};

}  // namespace

std::unique_ptr<TExportWriter> MakeDelimitedWriter(const TWriterSetting& setting, TOutputStream& stream, char separator) {
  return std::make_unique<TDelimitedWriter>(setting, stream, separator);
}
