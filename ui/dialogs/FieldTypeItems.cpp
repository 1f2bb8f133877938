// The field type items of the create-table and structure dialogs.
#include "ui/dialogs/FieldTypeItems.h"

#include <array>

#include "ui/TextCodec.h"

namespace {

// Lists the field types with their letters and size presets, looks them up by letter, and converts
// a typed field name to its stored form. An entry's index is what FieldTypeItemOf returns, so
// reordering the array changes those results.
constexpr std::array<TFieldTypeItem, 11> Items = {{
    {"(C) Char", 'C', true, false, 10, 0},
    {"(N) Number", 'N', true, true, 12, 2},
    {"(L) Logical", 'L', false, false, 1, 0},
    {"(D) Data", 'D', false, false, 8, 0},
    {"(M) Memo", 'M', false, false, 10, 0},
    {"(F) Float", 'F', true, true, 15, 4},
    // The binary format's own types; their sizes but P's follow from the type.
    {"(B) Binary memo", 'B', false, false, 4, 0},
    {"(I) Integer", 'I', false, false, 4, 0},
    {"(T) Time", 'T', false, false, 8, 0},
    {"(P) Short string", 'P', true, false, 10, 0},
    {"(d) Date and time", 'd', false, false, 8, 0},
}};
// Cuts the list after Float for the text format.
constexpr std::size_t TextFormatItems = 6;

}  // namespace

std::span<const TFieldTypeItem> FieldTypeItems(bool binary) {
  return std::span<const TFieldTypeItem>(Items.data(), binary ? Items.size() : TextFormatItems);
}

// The search is limited to the format's own items: 'I' gives 7 for binary but -1 for text.
int FieldTypeItemOf(char letter, bool binary) {
  const std::span<const TFieldTypeItem> items = FieldTypeItems(binary);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Letter == letter) return static_cast<int>(i);
  return -1;
}

// Digits and "_" pass unchanged: "born_1" becomes "BORN_1".
std::string StoredFieldName(const QString& text) {
  std::string name = ToCp1251(text);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}
