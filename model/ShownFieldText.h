// How the table window shows a stored value, apart from the engine's own text forms
// (VariantToText and the field values of the API stay as they are for other callers):
// a blank number, date or logical shows as an empty cell, logicals as "Да" and "Нет",
// and every number with the decimal comma. Code page 1251 bytes, no Qt.
#pragma once

#include <string>
#include <string_view>

// The words of the logical values.
inline constexpr std::string_view ShownTrue = "\xC4\xE0";        // Да
inline constexpr std::string_view ShownFalse = "\xCD\xE5\xF2";  // Нет

inline std::string_view ShownLogical(bool value) { return value ? ShownTrue : ShownFalse; }

// The fields whose stored text the window reads as a value of a kind (text format).
enum class TShownKind : char { Text, Number, Date, Logical };

// Whether the stored bytes of a field of the kind hold no value: a number or a date of
// blanks and zero bytes only, a date of zeros too (00000000, the empty date that
// GDAL and shapelib write), a logical whose first byte is a blank, a zero byte or
// "?" (not initialised). A text never is blank here: its blanks are its value.
bool IsBlankStoredValue(TShownKind kind, std::string_view stored);

// The shown text of a number stored as text in an F field: the stored bytes up to the
// first zero byte, without the blanks around them, with "," for ".".
void ShownFloatText(std::string_view stored, std::string& text);
