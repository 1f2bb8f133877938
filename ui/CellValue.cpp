// Between a table window's cell texts and field values.
#include "ui/CellValue.h"

#include "foundation/RussianLocale.h"
#include "ui/TableWindowText.h"

namespace {

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The date of "dd.mm.yyyy" or "YYYYMMDD"; false for any other text and for a date
// that does not exist.
bool TypedDate(std::string_view text, double& date) {
  int year = 0, month = 0, day = 0;
  if (text.size() == 10 && text[2] == '.' && text[5] == '.' && AllDigits(text.substr(0, 2)) &&
      AllDigits(text.substr(3, 2)) && AllDigits(text.substr(6, 4))) {
    day = Number(text.substr(0, 2));
    month = Number(text.substr(3, 2));
    year = Number(text.substr(6, 4));
  } else if (text.size() == 8 && AllDigits(text)) {
    year = Number(text.substr(0, 4));
    month = Number(text.substr(4, 2));
    day = Number(text.substr(6, 2));
  } else {
    return false;
  }
  if (!IsValidDate(year, month, day)) return false;
  date = EncodeDate(year, month, day);
  return true;
}

}  // namespace

Variant CellEditValue(char fieldType, const std::string& text) {
  double date = 0;
  if (fieldType == 'D' && TypedDate(text, date)) return Variant::FromDateTime(date);
  return Variant(text);
}

std::string_view CellTextOf(const Variant& value, int decimals, std::string& scratch) {
  if (value.IsString() && decimals <= 0) return value.StringValue();
  VariantToText(value, scratch);
  NormaliseNumericText(scratch, decimals);
  return scratch;
}
