// The reader takes unquoted fields as they stand (a quote inside one is kept), and a
// quoted field up to its closing quote; bytes between a closing quote and the next
// separator are kept with the field, as spreadsheets read them.
#include "operations/import/CsvText.h"

#include <algorithm>

#include "foundation/Cp1251Text.h"
#include "foundation/Errors.h"

bool TCsvReader::Next(std::vector<std::string>& fields) {
  fields.clear();
  if (at_ >= text_.size()) return false;
  recordLine_ = line_;
  fields.emplace_back();
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c == '"' && fields.back().empty()) {
      const size_t openedAt = line_;
      ++at_;
      for (;;) {
        const size_t quote = text_.find('"', at_);
        if (quote == std::string_view::npos)
          throw EDbfError(Utf8ToCp1251("Кавычка в строке ") + std::to_string(openedAt) +
                          Utf8ToCp1251(" не закрыта до конца файла"));
        const std::string_view run = text_.substr(at_, quote - at_);
        line_ += size_t(std::count(run.begin(), run.end(), '\n'));
        fields.back().append(run);
        at_ = quote + 1;
        if (at_ < text_.size() && text_[at_] == '"') {
          fields.back() += '"';
          ++at_;
          continue;
        }
        break;
      }
      continue;
    }
    if (c == separator_) {
      fields.emplace_back();
      ++at_;
      continue;
    }
    if (c == '\n' || c == '\r') {
      at_ += c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n' ? 2 : 1;
      ++line_;
      return true;
    }
    const size_t end = text_.find_first_of(std::string{separator_, '\r', '\n'}, at_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    fields.back().append(text_.substr(at_, stop - at_));
    at_ = stop;
  }
  return true;
}

namespace {

// Records looked at for the detection.
const size_t SampleRecords = 200;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number with a fraction, [-+]digits(.|,)digits: its decimal sign, else 0.
char DecimalSignOf(const std::string& field) {
  size_t i = field.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  if (field[i] == '-' || field[i] == '+') ++i;
  const size_t digits = i;
  while (i < field.size() && IsDigit(field[i])) ++i;
  if (i == digits || i >= field.size() || (field[i] != '.' && field[i] != ',')) return 0;
  const char sign = field[i++];
  const size_t fraction = i;
  while (i < field.size() && IsDigit(field[i])) ++i;
  if (i == fraction || field.find_first_not_of(' ', i) != std::string::npos) return 0;
  return sign;
}

struct TSeparatorScore {
  size_t Agreeing = 0;
  size_t HeaderFields = 0;
};

TSeparatorScore ScoreSeparator(std::string_view text, char separator) {
  TSeparatorScore score;
  TCsvReader reader(text, separator);
  std::vector<std::string> fields;
  try {
    if (!reader.Next(fields)) return score;
    score.HeaderFields = fields.size();
    for (size_t n = 0; n < SampleRecords && reader.Next(fields); ++n)
      if (fields.size() == score.HeaderFields) ++score.Agreeing;
  } catch (const EDbfError&) {
    // A quote left open counts against the separator no more than what it read.
  }
  if (score.HeaderFields < 2) score = TSeparatorScore();
  return score;
}

}  // namespace

TCsvDialect DetectCsvDialect(std::string_view text, bool russian) {
  TCsvDialect dialect;
  dialect.Separator = russian ? ';' : ',';
  TSeparatorScore best;
  // Ties go to ";", then tab: a ";" or a tab in a "," file stands only inside texts,
  // while commas also stand in the numbers of a ";" file.
  for (const char separator : {';', '\t', ','}) {
    const TSeparatorScore score = ScoreSeparator(text, separator);
    if (score.HeaderFields == 0) continue;
    if (score.Agreeing > best.Agreeing ||
        (score.Agreeing == best.Agreeing && score.HeaderFields > best.HeaderFields)) {
      best = score;
      dialect.Separator = separator;
    }
  }
  size_t points = 0, commas = 0;
  TCsvReader reader(text, dialect.Separator);
  std::vector<std::string> fields;
  try {
    reader.Next(fields);  // the header
    for (size_t n = 0; n < SampleRecords && reader.Next(fields); ++n)
      for (const std::string& field : fields) {
        const char sign = DecimalSignOf(field);
        points += sign == '.';
        commas += sign == ',';
      }
  } catch (const EDbfError&) {
    // The reading proper reports the open quote.
  }
  if (points != commas) dialect.Decimal = points > commas ? '.' : ',';
  else dialect.Decimal = russian || dialect.Separator == ';' ? ',' : '.';
  return dialect;
}
