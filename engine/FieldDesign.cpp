// The check of field names for a new table.
#include "engine/FieldDesign.h"

#include <algorithm>

#include "engine/TableLayout.h"
#include "foundation/Cp1251Text.h"

namespace {

// Plain ASCII ranges keep the answer independent of the locale; a code page 1251 Cyrillic letter,
// a byte above 127, falls outside all of them.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Names are stored with their ASCII letters in capitals.
std::string AsciiUpper(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return name;
}

}  // namespace

std::string FieldNameProblem(const std::string& name, const std::vector<std::string>& otherNames,
                             size_t maxLength) {
  // The name is inserted unconverted between converted pieces, so it must already be in code page
  // 1251.
  const auto quoted = [&] { return Utf8ToCp1251("«") + name + Utf8ToCp1251("»"); };
  if (name.empty()) return Utf8ToCp1251("Введите имя поля.");
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter))
    return Utf8ToCp1251("Имя поля ") + quoted() +
           Utf8ToCp1251(" не годится: в имени поля допустимы только латинские буквы, цифры и "
                        "знак «_», другие программы не читают иных имён.");
  // Only ASCII is left after the check above, so bytes equal characters here: with maxLength 10,
  // ten pass and eleven are refused.
  if (name.size() > maxLength)
    return Utf8ToCp1251("Имя поля ") + quoted() + Utf8ToCp1251(" длиннее ") +
           std::to_string(maxLength) + Utf8ToCp1251(" символов (в нём ") +
           std::to_string(name.size()) + Utf8ToCp1251("): сократите его.");
  // Both sides are folded, so "Code" collides with "CODE"; otherNames must leave out the field
  // being checked, or it would match itself.
  const std::string upper = AsciiUpper(name);
  for (const std::string& other : otherNames)
    if (AsciiUpper(other) == upper)
      return Utf8ToCp1251("Поле ") + quoted() + Utf8ToCp1251(" уже есть в таблице: имена полей не повторяются.");
  return std::string();
}
