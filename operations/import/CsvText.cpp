// The reader takes unquoted fields as they stand (a quote inside one is kept), and a
// quoted field up to its closing quote; bytes between a closing quote and the next
// separator are kept with the field, as spreadsheets read them.
#include "operations/import/CsvText.h"

#include <algorithm>

#include "foundation/Cp1251Text.h"
#include "operations/ParallelTasks.h"

bool TCsvReader::Next(std::vector<std::string>& fields) {
  if (at_ >= text_.size()) {
    fields.clear();
    return false;
  }
  recordLine_ = line_;
  // The strings of the last record are reused: their room stays allocated.
  size_t count = 0;
  const auto nextField = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    return field;
  };
  std::string* field = &nextField();
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c == '"' && field->empty()) {
      const size_t openedAt = line_;
      ++at_;
      for (;;) {
        const size_t quote = text_.find('"', at_);
        if (quote == std::string_view::npos)
          throw ECsvOpenQuote(Utf8ToCp1251("Кавычка в строке ") + std::to_string(openedAt) +
                              Utf8ToCp1251(" не закрыта до конца файла"));
        const std::string_view run = text_.substr(at_, quote - at_);
        line_ += size_t(std::count(run.begin(), run.end(), '\n'));
        field->append(run);
        at_ = quote + 1;
        if (at_ < text_.size() && text_[at_] == '"') {
          *field += '"';
          ++at_;
          continue;
        }
        break;
      }
      continue;
    }
    if (c == separator_) {
      field = &nextField();
      ++at_;
      continue;
    }
    if (c == '\n' || c == '\r') {
      at_ += c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n' ? 2 : 1;
      ++line_;
      fields.resize(count);
      return true;
    }
    size_t stop = at_ + 1;
    while (stop < text_.size() && !special_[uint8_t(text_[stop])]) ++stop;
    field->append(text_.substr(at_, stop - at_));
    at_ = stop;
  }
  fields.resize(count);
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

std::vector<TCsvPiece> SplitCsvText(std::string_view text, size_t pieceBytes, size_t firstLine, unsigned threads) {
  pieceBytes = std::max<size_t>(pieceBytes, 1);
  // The quotes and line feeds of every stretch of pieceBytes, counted on the threads.
  const size_t stretches = (text.size() + pieceBytes - 1) / pieceBytes;
  std::vector<size_t> quotes(stretches), feeds(stretches);
  RunTasks(threads, stretches, [&](size_t k) {
    const auto begin = text.begin() + std::ptrdiff_t(k * pieceBytes);
    const auto end = text.begin() + std::ptrdiff_t(std::min(text.size(), (k + 1) * pieceBytes));
    quotes[k] = size_t(std::count(begin, end, '"'));
    feeds[k] = size_t(std::count(begin, end, '\n'));
  });
  std::vector<TCsvPiece> pieces;
  TCsvPiece piece{0, text.size(), firstLine};
  size_t quotesBefore = 0, feedsBefore = 0;  // in the stretches before k
  for (size_t k = 0; k + 1 < stretches; ++k) {
    quotesBefore += quotes[k];
    feedsBefore += feeds[k];
    // From the stretch's end on to the first line feed behind an even number of quotes.
    size_t at = (k + 1) * pieceBytes;
    if (at < piece.Begin) continue;  // the last piece ran past this stretch
    bool even = quotesBefore % 2 == 0;
    size_t feedsAfter = 0;  // the line feeds from the stretch's end to the cut
    for (;;) {
      const size_t feed = text.find('\n', at);
      if (feed == std::string_view::npos) {
        at = text.size();
        break;
      }
      even = even == (std::count(text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(feed), '"') % 2 == 0);
      ++feedsAfter;
      at = feed + 1;
      if (even) break;
    }
    if (at >= text.size()) break;
    piece.End = at;
    piece.Lines = firstLine + feedsBefore + feedsAfter - piece.FirstLine;
    pieces.push_back(piece);
    piece = TCsvPiece{at, text.size(), firstLine + feedsBefore + feedsAfter};
  }
  size_t allFeeds = 0;
  for (size_t count : feeds) allFeeds += count;
  piece.Lines = firstLine + allFeeds - piece.FirstLine;
  if (piece.Begin < text.size() || pieces.empty()) pieces.push_back(piece);
  return pieces;
}
