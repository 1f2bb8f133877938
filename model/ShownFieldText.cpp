// How the table window shows a stored value.
#include "model/ShownFieldText.h"

#include <algorithm>

#include "foundation/RussianLocale.h"

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\0'; }

// Blank when every byte is; numbers and dates are stored right-aligned, so the last
// byte of a value decides at once in the common case.
bool AllBlank(std::string_view stored, bool zeros) {
  const auto blank = [zeros](char c) { return IsBlankByte(c) || (zeros && c == '0'); };
  if (!stored.empty() && !blank(stored.back())) return false;
  return std::all_of(stored.begin(), stored.end(), blank);
}

}  // namespace

bool IsBlankStoredValue(TShownKind kind, std::string_view stored) {
  switch (kind) {
    case TShownKind::Number: return AllBlank(stored, false);
    case TShownKind::Date: return AllBlank(stored, true);
    case TShownKind::Logical: return stored.empty() || IsBlankByte(stored[0]) || stored[0] == '?';
    default: return false;
  }
}

void ShownFloatText(std::string_view stored, std::string& text) {
  stored = stored.substr(0, std::min(stored.find('\0'), stored.size()));
  const std::size_t first = stored.find_first_not_of(' ');
  const std::size_t last = stored.find_last_not_of(' ');
  text.assign(first == std::string_view::npos ? std::string_view() : stored.substr(first, last - first + 1));
  std::replace(text.begin(), text.end(), '.', DecimalSeparator);
}
