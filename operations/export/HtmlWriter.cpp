// html: one UTF-8 page with one table, the field names as its head row; texts keep
// their line breaks (white-space: pre-wrap), blanks are empty cells.
#include "operations/export/FormatWriters.h"

namespace {

// Builds one HTML page with a single table and streams it out as records arrive. Begin writes
// everything up to the open tbody, each Row adds one complete tr, and Finish closes the elements,
// so the calls must come in that order. Table names, column names and text values pass through the
// same escape table and encoder. Whether a _DELETED cell leads each row is settled in Begin and
// kept for Row, which keeps cells under their headings.
TEscapes HtmlEscapes() {
  TEscapes escapes;
  escapes.fill(nullptr);
  escapes['&'] = "&amp;";
  escapes['<'] = "&lt;";
  escapes['>'] = "&gt;";
  escapes['"'] = "&quot;";
  escapes[0] = "";
  return escapes;
}

class THtmlWriter : public TExportWriter {
public:
  THtmlWriter(const TWriterSetting& setting, TOutputStream& stream)
      : encoder_(setting.Encoder), stream_(stream), russian_(setting.Options.Russian), escapes_(HtmlEscapes()),
        title_(setting.TableName) {}

  void Begin(const std::vector<TExportColumn>& columns, bool withDeleted) override {
    withDeleted_ = withDeleted;
    TTextBuffer& out = stream_.Text();
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    AppendEscaped(out, title_, encoder_, escapes_);
    out += "</title>\n<style>td { white-space: pre-wrap; vertical-align: top; }</style>\n</head>\n<body>\n<table>\n"
           "<thead>\n<tr>";
    if (withDeleted) out += "<th>_DELETED</th>";
    for (const TExportColumn& column : columns) {
      out += "<th>";
      AppendEscaped(out, column.Name, encoder_, escapes_);
      out += "</th>";
    }
    out += "</tr>\n</thead>\n<tbody>\n";
  }

  void Row(const std::vector<TExportValue>& values, bool deleted) override {
    TTextBuffer& out = stream_.Text();
    out += "<tr>";
    if (withDeleted_) out += deleted ? "<td>true</td>" : "<td>false</td>";
    for (const TExportValue& value : values) {
      out += "<td>";
      switch (value.Kind) {
        // The td is still written around nothing, so a blank does not shift later cells to the
        // left.
        case TValueKind::Null: break;
        case TValueKind::Text: AppendEscaped(out, value.Text, encoder_, escapes_); break;
        case TValueKind::Number: AppendNumber(out, value.Text, russian_); break;
        case TValueKind::Date: AppendDate(out, value, russian_); break;
        case TValueKind::DateTime: AppendDateTime(out, value, russian_, ' '); break;
        case TValueKind::Boolean: out += value.Flag ? "true" : "false"; break;
      }
      out += "</td>";
    }
    out += "</tr>\n";
    // Writes out only once a MiB has gathered; on a stream without a descriptor the text stays in
    // the buffer for its caller.
    stream_.Spill();
  }

  void Finish() override {
    // Drain must follow, since the stream's destructor does not write what is still buffered.
    stream_.Append("</tbody>\n</table>\n</body>\n</html>\n");
    stream_.Drain();
  }

private:
  const TTextEncoder& encoder_;
  TOutputStream& stream_;
  bool russian_;
  bool withDeleted_ = false;
  TEscapes escapes_;
  std::string title_;
};

}  // namespace

std::unique_ptr<TExportWriter> MakeHtmlWriter(const TWriterSetting& setting, TOutputStream& stream) {
  return std::make_unique<THtmlWriter>(setting, stream);
}
