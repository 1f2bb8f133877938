// The numeric rule of the table window's cells: the decimal comma the grid shows and
// the normalisation of the text of a cell of an N field. Code page 1251 bytes.
#pragma once

#include <string>

// The decimal comma the grid looks for (the program's fixed regional settings).
inline constexpr char GridDecimalComma = ',';

// Brings the text of a numeric cell to exactly `decimals` digits after its first
// ",": no "," appends "," and the zeros (an empty text becomes "," + zeros), too few
// digits are padded with "0", too many are cut without rounding. decimals <= 0
// leaves the text unchanged. Works on code page 1251 bytes in place.
void NormaliseNumericText(std::string& text, int decimals);
