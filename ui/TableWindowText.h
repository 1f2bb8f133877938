// Text rules of the table window's data grid: the text of a field value, the numeric
// normalisation of cells of N fields, trailing-blank trimming and the clear marker
// of a cell edit.
#pragma once

#include <QString>

#include <string>

// The decimal comma the grid looks for (the program's fixed regional settings).
inline constexpr char GridDecimalComma = ',';

// Brings the text of a numeric cell to exactly `decimals` digits after its first
// ",": no "," appends "," and the zeros (an empty text becomes "," + zeros), too few
// digits are padded with "0", too many are cut without rounding. decimals <= 0
// leaves the text unchanged. Works on code page 1251 bytes in place.
void NormaliseNumericText(std::string& text, int decimals);

// The text without trailing characters of codes 0..32.
QString TrimRightBlanks(const QString& text);

// The clear marker of TTableWindow::EditCell: a one-character text of code 1, which means
// "store an empty value without asking".
QString ClearMarker();
bool IsClearMarker(const QString& text);
