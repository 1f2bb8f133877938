// Between a table window's cell texts and field values: the value an edited text is
// stored as, and the text a cell shows for a value (the same at a load and after an
// edit, so that an edited cell shows what a reload would show). Code page 1251 bytes.
#pragma once

#include <string>
#include <string_view>

#include "engine/DBF_File.h"

// The value stored for text typed into a cell of a field of type letter fieldType. In
// a date field (D) a date typed as the grid shows it, dd.mm.yyyy (or d.m.yyyy),
// becomes that date. Every other text, and the text of every other field, is a string
// value that the engine converts by the field's type: YYYYMMDD is taken there, and a
// date that does not exist (31.04.1990) fails with its conversion error.
Variant CellEditValue(char fieldType, const std::string& text);

// The text a cell shows for value: a string as it is, any other value in its text
// form (VariantToText: 15.03.1990, True, 7); with decimals > 0 (a number field) the
// text is brought to that many decimals (NormaliseNumericText); no value (a null)
// is an empty cell. The result views value's string or scratch, which it may
// overwrite.
std::string_view CellTextOf(const Variant& value, int decimals, std::string& scratch);
