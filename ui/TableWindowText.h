// Text rules of the table window's data grid: trailing-blank trimming and the clear
// marker of a cell edit (the numeric rule of its cells: model/NumericText.h).
#pragma once

#include <QString>

#include "model/NumericText.h"

// The text without trailing characters of codes 0..32.
QString TrimRightBlanks(const QString& text);

// The clear marker of TTableWindow::EditCell: a one-character text of code 1, which means
// "store an empty value without asking".
QString ClearMarker();
bool IsClearMarker(const QString& text);
