// CSV text as the export writes it and spreadsheets do (RFC 4180): records of fields
// set apart by a separator, a field in double quotes when it holds the separator, a
// quote (doubled inside) or a line break; records end with CR LF or LF. Also the
// detection of the separator (",", ";" or tab) and of the decimal sign of the
// numbers, so that the plain form and the Russian form (";" and ",") both read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TCsvDialect {
  char Separator = ',';
  char Decimal = '.';
};

// The dialect of text (the whole file, or its beginning): of ",", ";" and tab the
// separator that gives the most records of the first ones the same number of fields
// as the header, more than one (ties: the header with more fields, then ";", tab and
// "," in this order); none such: ",",
// or ";" with russian. The decimal sign: the one that most values that read as a
// number with a fraction ("12.50", "-0,5") have; none: "," after ";" or with
// russian, else ".".
TCsvDialect DetectCsvDialect(std::string_view text, bool russian);

// Reads the records of a CSV text one at a time; the text must outlive the reader.
class TCsvReader {
public:
  TCsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  // The next record's fields into fields; false at the end of the text. Fields of an
  // empty line are one empty field. Raises EDbfError (a message for the user, code
  // page 1251) for a quote that does not close before the end of the text.
  bool Next(std::vector<std::string>& fields);
  // The line of the text where the record last read begins, from 1.
  size_t Line() const { return recordLine_; }

private:
  std::string_view text_;
  char separator_;
  size_t at_ = 0;
  size_t line_ = 1;
  size_t recordLine_ = 0;
};
