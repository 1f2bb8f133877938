// Numbers as a user types them, read exactly as decimal digits, rounded to a field's
// decimals and written in the fixed form that number fields store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A decimal number: sign, the digits before the decimal sign (no leading zeros, empty
// for a whole part of 0) and the digits after it.
struct TTypedNumber {
  bool Negative = false;
  std::string Whole;
  std::string Fraction;
};

// Reads [blanks][+|-]digits[(,|.)digits][(E|e)[+|-]digits][blanks] with "," or "." as
// the decimal sign (one at most) and at least one digit before the exponent. In the
// whole part, digit groups may be set apart by single blanks (or no-break spaces,
// 1251 byte 0xA0) as they are written in Russian: 1-3 digits, then groups of exactly
// three ("1 234 567,5"). An exponent of up to three digits moves the decimal sign.
// False for any other text ("abc", "1.234,5", "12 34", "1,2,3", "").
bool ReadTypedNumber(std::string_view text, TTypedNumber& number);

// Rounds number half away from zero to decimals digits after the decimal sign
// (12,555 -> 12,56; -0,5 -> -1 with 0 decimals); Fraction then has exactly decimals
// digits. A result of zero is not negative.
void RoundToDecimals(TTypedNumber& number, uint8_t decimals);

// "[-]whole[<separator>fraction]": the whole part at least "0", the fraction as it is
// (left out when empty), no "-" for zero.
std::string FixedText(const TTypedNumber& number, char separator);

// Whether text, without blanks at its ends, is [-]digits[.digits] with exactly
// decimals digits after the "." (and no "." for 0 decimals): the form FixedText makes
// with "." that number fields store as it is.
bool IsStoredFixedText(std::string_view text, uint8_t decimals);
