// CSV text as the export writes it and spreadsheets do (RFC 4180): records of fields
// set apart by a separator, a field in double quotes when it holds the separator, a
// quote (doubled inside) or a line break; records end with CR LF or LF. Also the
// detection of the separator (",", ";" or tab) and of the decimal sign of the
// numbers, so that the plain form and the Russian form (";" and ",") both read.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Errors.h"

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

// A quote that does not close before the end of the text.
class ECsvOpenQuote : public EDbfError {
public:
  using EDbfError::EDbfError;
};

// Reads the records of a CSV text one at a time; the text must outlive the reader.
// firstLine is the number of the text's first line in its file.
class TCsvReader {
public:
  TCsvReader(std::string_view text, char separator, size_t firstLine = 1)
      : text_(text), separator_(separator), line_(firstLine) {
    special_[uint8_t(separator)] = special_['\r'] = special_['\n'] = true;
  }

  // The next record's fields into fields; false at the end of the text. Fields of an
  // empty line are one empty field. Raises ECsvOpenQuote (a message for the user,
  // code page 1251) for a quote that does not close before the end of the text.
  bool Next(std::vector<std::string>& fields);
  // The line of the text where the record last read begins, from 1.
  size_t Line() const { return recordLine_; }
  // Where the next record begins: its byte in the text, and its line.
  size_t Offset() const { return at_; }
  size_t NextLine() const { return line_; }

private:
  std::string_view text_;
  char separator_;
  size_t at_ = 0;
  size_t line_;
  size_t recordLine_ = 0;
  std::array<bool, 256> special_{};  // the bytes that end an unquoted run
};

// A piece of a CSV text for a reader of its own: bytes [Begin, End), whose first
// line is FirstLine of the file.
struct TCsvPiece {
  size_t Begin = 0;
  size_t End = 0;
  size_t FirstLine = 1;
  size_t Lines = 0;  // the line feeds it holds
};

// The text cut into pieces of about pieceBytes, each ending behind a line feed
// before which the text holds an even number of quotes: where a record ends when
// every quote opens or closes a quoted field or stands doubled inside one. A text
// with a quote elsewhere may be cut inside a record: the reader of such a piece
// then meets an open quote at its end (ECsvOpenQuote), and the rest of the text from
// that piece's beginning is to be read as one. firstLine: the text's first line. The
// quotes are counted on up to threads threads.
std::vector<TCsvPiece> SplitCsvText(std::string_view text, size_t pieceBytes, size_t firstLine,
                                    unsigned threads = 1);
