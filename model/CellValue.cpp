// The text of a table window's cells for field values.
#include "model/CellValue.h"

#include "foundation/RussianLocale.h"
#include "model/NumericText.h"

std::string_view CellTextOf(const Variant& value, int decimals, std::string& scratch) {
  if (value.IsString() && decimals <= 0) return value.StringValue();
  VariantToText(value, scratch);
  NormaliseNumericText(scratch, decimals);
  return scratch;
}
