// The text of a table window's cells for field values.
#include "ui/CellValue.h"

#include "ui/TableWindowText.h"

std::string_view CellTextOf(const Variant& value, int decimals, std::string& scratch) {
  if (value.IsString() && decimals <= 0) return value.StringValue();
  VariantToText(value, scratch);
  NormaliseNumericText(scratch, decimals);
  return scratch;
}
