// The check of a value that a user typed, pasted or imported for a field, before it
// is stored: a value is taken as it reads or refused with a message, never changed
// silently. Every writer of user input (cell edit, replace, command line) checks
// through it. Texts are code page 1251 bytes.
#pragma once

#include <string>

#include "engine/DBF_File.h"

enum class TValueProblem : uint8_t {
  None,          // the value is taken: Value holds it
  NotNumber,     // a number field, a text that does not read as a number
  NumberTooWide, // the number, rounded to the field's decimals, does not fit
  TextTooLong,   // longer than a character field: CutText holds what fits
  NotLogical,    // a logical field, a text that is none of its words
  NotDate,       // a date (or time) field, a text that is not one in the program's form
};

struct TCheckedValue {
  TValueProblem Problem = TValueProblem::None;
  // With None: the value to store with SetFieldValue, SetFieldByIndex or SetField,
  // which store it as it is (a number in the field's fixed form, a date, a boolean,
  // an empty string for a blank).
  Variant Value;
  // Otherwise: what was typed and what the field takes, for the user (1251).
  std::string Message;
  // With TextTooLong: the text cut to the field's width, stored when the user asks
  // for it (a string Value).
  std::string CutText;
};

// Checks text (1251, as typed; blanks at its right end do not count) for field of a
// table in the binary format or not:
// - numbers (N, F; binary also I): "," or "." as decimal sign, digit groups set apart
//   by blanks (ReadTypedNumber), rounded half away from zero to the field's decimals;
//   refused when the result does not fit (the message gives the range that fits);
// - character fields (and every other letter of the text format, binary C and P):
//   refused beyond the field's width;
// - logicals: T/F, Y/N, Д/Н, да/нет, 1/0 in either case, or a blank;
// - dates dd.mm.yyyy (also the stored form YYYYMMDD in the text format), binary times
//   hh:mm[:ss] and date-times dd.mm.yyyy [hh:mm[:ss]];
// - memo fields and types the format does not store: any text;
// - in a table of the FoxPro or dBase 7 family (family), its binary types (I, Y, T,
//   B, V of FoxPro; I, +, O, @ of dBase 7): any text, which their codec checks as
//   it stores it (EConvertError).
// A blank text is a blank value for every type (Value an empty string).
TCheckedValue CheckFieldValue(const TDBF_Field& field, bool binaryFormat, const std::string& text,
                              TTableFamily family = TTableFamily::DBase);
