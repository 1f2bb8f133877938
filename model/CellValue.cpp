// The text of a table window's cells for field values.
#include "model/CellValue.h"

#include "foundation/RussianLocale.h"
#include "model/NumericText.h"
#include "model/ShownFieldText.h"

std::string_view CellTextOf(const Variant& value, int decimals, std::string& scratch) {
  // Nothing stored shows nothing, in a number field too; logicals as words.
  if (value.IsEmpty()) return {};
  if (value.Kind() == Variant::TKind::Boolean) return ShownLogical(value.BooleanValue());
  if (value.IsString() && decimals <= 0) return value.StringValue();
  VariantToText(value, scratch);
  NormaliseNumericText(scratch, decimals);
  return scratch;
}
