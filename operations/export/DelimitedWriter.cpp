// csv and tsv (RFC 4180): a header row of field names, CRLF after every row, a field
// in double quotes (inner ones doubled) when it holds the separator, a quote or a
// line break. Blank values are empty.
#include <cstring>

#include "operations/export/FormatWriters.h"

namespace {

constexpr uint64_t LowBits = 0x0101010101010101ull, HighBits = 0x8080808080808080ull;

// True when a byte of word is c (the zero-byte test of word ^ c in every byte).
bool HasByte(uint64_t word, char c) {
  const uint64_t x = word ^ (LowBits * uint8_t(c));
  return ((x - LowBits) & ~x & HighBits) != 0;
}

class TDelimitedWriter : public TExportWriter {
public:
  TDelimitedWriter(const TWriterSetting& setting, TOutputStream& stream, char separator)
      : encoder_(setting.Encoder), stream_(stream), separator_(separator), russian_(setting.Options.Russian) {
    for (int c = 0; c < 128; ++c) special_[size_t(c)] = c == separator || c == '"' || c == '\r' || c == '\n';
  }

  void Begin(const std::vector<TExportColumn>& columns, bool withDeleted) override {
    TTextBuffer& out = stream_.Text();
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
    TTextBuffer& out = stream_.Text();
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
  // A field is quoted when it holds the separator, a quote or a line break; eight
  // bytes at a time are tested for them.
  bool NeedsQuotes(std::string_view bytes) const {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if (HasByte(word, separator_) || HasByte(word, '"') || HasByte(word, '\n') || HasByte(word, '\r'))
        return true;
    }
    for (; i < bytes.size(); ++i)
      if (uint8_t(bytes[i]) < 128 && special_[uint8_t(bytes[i])]) return true;
    return false;
  }

  void AppendText(TTextBuffer& out, std::string_view bytes) {
    if (!NeedsQuotes(bytes)) return encoder_.Append(out, bytes);
    // Inside the quotes only a quote is doubled: the runs between quotes go whole.
    out += '"';
    for (size_t quote; (quote = bytes.find('"')) != std::string_view::npos; bytes.remove_prefix(quote + 1)) {
      encoder_.Append(out, bytes.substr(0, quote));
      out += "\"\"";
    }
    encoder_.Append(out, bytes);
    out += '"';
  }

  const TTextEncoder& encoder_;
  TOutputStream& stream_;
  char separator_;
  bool russian_;
  bool deletedColumn_ = false;
  std::array<bool, 128> special_{};
};

}  // namespace

std::unique_ptr<TExportWriter> MakeDelimitedWriter(const TWriterSetting& setting, TOutputStream& stream, char separator) {
  return std::make_unique<TDelimitedWriter>(setting, stream, separator);
}
