// Strict readers of numbers written as text, used where a text either is a number
// or is not (booleans, binary-format numbers, block numbers, date parts).
#pragma once

#include <cstdint>
#include <string_view>

// [blanks][+|-]digits, nothing after. False for any other text or a value outside
// the signed 64-bit range.
bool ParseWholeNumber(std::string_view text, int64_t& value);

// [blanks][+|-]digits[,digits][(E|e)[+|-]digits][blanks] with the locale's decimal
// separator "," only (a "." makes the text unreadable); digits may be left out on
// one side of the ",". False for any other text and for magnitudes outside the
// double range.
bool ParseLocaleNumber(std::string_view text, double& value);
