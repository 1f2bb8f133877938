// Text rules of the table window's data grid: trailing-blank trimming and the clear
// marker of a cell edit (the numeric rule of its cells: model/NumericText.h).
#pragma once

#include <QString>

#include <string>

#include "model/NumericText.h"

// The text without trailing characters of codes 0..32.
QString TrimRightBlanks(const QString& text);

// What the window says of a damaged table, which it opens read-only: "Таблица
// повреждена и открыта только для чтения:" and the engine's reason (1251, a line
// per fault).
QString ReadOnlyTableText(const std::string& reason);

// The clear marker of TTableWindow::EditCell: a one-character text of code 1, which means
// "store an empty value without asking".
QString ClearMarker();
bool IsClearMarker(const QString& text);
