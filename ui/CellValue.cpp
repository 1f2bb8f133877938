// Between a table window's cell texts and field values.
#include "ui/CellValue.h"

#include "foundation/RussianLocale.h"
#include "ui/TableWindowText.h"

Variant CellEditValue(char fieldType, const std::string& text) {
  // A date alone: the short date form also reads a time of day.
  double date = 0;
  if (fieldType == 'D' && text.find(':') == std::string::npos && TryTextToDateTime(text, date))
    return Variant::FromDateTime(date);
  return Variant(text);
}

std::string_view CellTextOf(const Variant& value, int decimals, std::string& scratch) {
  // No value (a null of a FoxPro table) is an empty cell, also in a number column.
  if (value.IsEmpty()) return {};
  if (value.IsString() && decimals <= 0) return value.StringValue();
  VariantToText(value, scratch);
  NormaliseNumericText(scratch, decimals);
  return scratch;
}
