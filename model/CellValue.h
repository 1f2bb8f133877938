// The text a table window's cell shows for a field value: the same at a load and
// after an edit, so that an edited cell shows what a reload would show. Code page
// 1251 bytes.
#pragma once

#include <string>
#include <string_view>

#include "engine/DBF_File.h"

// The text a cell shows for value: an empty value as an empty text (also in a number
// field), a logical as "Да" or "Нет", a string as it is, any other value in its text
// form (VariantToText: 15.03.1990, 7); with decimals > 0 (a number field) the text is
// brought to that many decimals (NormaliseNumericText). The result views
// value's string or scratch, which it may overwrite.
std::string_view CellTextOf(const Variant& value, int decimals, std::string& scratch);
