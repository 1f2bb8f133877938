// Matching by name and the forms of values: the names compare as upper-case UTF-8,
// so that a CSV file of any encoding meets the table's field names alike.
#include "operations/import/ImportFields.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/CodePageIconv.h"
#include "engine/LetterCase.h"
#include "foundation/Cp1251Text.h"
#include "operations/import/ImportSource.h"

namespace {

// Pairs the columns of an import source with the fields of a table, then brings each source text
// into the form the value checker reads. MatchFields runs once per import and compares names by
// NameKey; CheckerFormOf runs for each value to be checked and changes it in place, as KindOf
// classes the field. Both need the table's own binary flag and family, since a type letter changes
// its meaning with them: "B" is a number in the FoxPro family but takes no text in the binary
// format.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A key for comparing only. Both sides go to UTF-8 before the change of case, so names from
// different code pages can be equal.
std::string NameKey(const std::string& name, TTableCodePage codePage) {
  return Utf8UpperCase(CodePageToUtf8(Trimmed(name), codePage));
}

// The name for showing to the user, its letter case kept.
std::string Name1251(const std::string& name, TTableCodePage codePage) {
  return Utf8ToCp1251(CodePageToUtf8(name, codePage));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class TFieldKind { Number, Date, Time, Logical, Other };

// The binary format is asked before the family, so "T" is a time of day there, while in a FoxPro
// table it is a date-time and is handled as a date. Letters that no branch names end as Other.
TFieldKind KindOf(const TDBF_Field& field, bool binary, TTableFamily family) {
  const char type = field.FieldType;
  if (type == 'N' || type == 'F') return TFieldKind::Number;
  if (type == 'L') return TFieldKind::Logical;
  if (type == 'D') return TFieldKind::Date;
  if (binary) {
    if (type == 'I') return TFieldKind::Number;
    if (type == 'T') return TFieldKind::Time;
    if (type == 'd') return TFieldKind::Date;
  }
  if (IsFoxProFamily(family)) {
    if (type == 'I' || type == 'Y' || type == 'B') return TFieldKind::Number;
    if (type == 'T') return TFieldKind::Date;
  }
  if (family == TTableFamily::DBase7) {
    if (type == 'I' || type == 'O' || type == '+') return TFieldKind::Number;
    if (type == '@') return TFieldKind::Date;
  }
  return TFieldKind::Other;
}

// "YYYY-MM-DD" at the start of text becomes "dd.mm.yyyy", and a "T" before the
// time a blank.
void DateToCheckerForm(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Ten bytes must follow the leading blanks; this also keeps the view and the indexes below
  // inside the text.
  if (first == std::string::npos || text.size() < first + 10) return;
  const std::string_view date(text.data() + first, 10);
  // Only the shape is tested, not the ranges of month and day. A text of another shape, such as
  // one already dd.mm.yyyy, stays as it is.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!IsDigit(date[i])) return;
  if (date[4] != '-' || date[7] != '-') return;
  // The characters are copied out first, because date points into text, which the replace
  // overwrites.
  const char form[10] = {date[8], date[9], '.', date[5], date[6], '.', date[0], date[1], date[2], date[3]};
  // Replacing from 0 drops the leading blanks too, so the date begins the text, as the test for
  // day 0 in CheckerFormOf needs. "2024-03-05T10:20:30" becomes "05.03.2024 10:20:30".
  text.replace(0, first + 10, form, sizeof form);
  if (text.size() > sizeof form && text[sizeof form] == 'T') text[sizeof form] = ' ';
}

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return text;
}

}  // namespace

bool TakesText(const TDBF_Field& field, bool binary, TTableFamily family) {
  if (binary && field.FieldType == 'B') return false;
  if (family == TTableFamily::DBase7) return field.FieldType != 'B' && field.FieldType != 'G';
  return !IsFoxProBlobType(family, field.FieldType) && !(IsFoxProFamily(family) && field.FieldType == 'Q');
}

TFieldMatch MatchFields(const TDBF_Fields& fields, TTableCodePage fieldCodePage, bool binary, TTableFamily family,
                        const std::vector<std::string>& columns, TTableCodePage columnCodePage) {
  TFieldMatch match;
  std::unordered_map<std::string, size_t> fieldOfName;
  // Holds the names of all fields, those that take no text included, so that a column named like
  // such a field is not taken for the deletion mark.
  std::unordered_set<std::string> namesOfFields;
  for (size_t i = 0; i < fields.Items.size(); ++i) {
    const std::string key = NameKey(fields.Items[i].Name, fieldCodePage);
    namesOfFields.insert(key);
    // emplace keeps the first entry: of two fields with equal keys the earlier one gets the column
    // and the later stays blank.
    if (TakesText(fields.Items[i], binary, family)) fieldOfName.emplace(key, i);
  }
  match.ColumnOfField.assign(fields.Items.size(), -1);
  for (size_t c = 0; c < columns.size(); ++c) {
    const std::string key = NameKey(columns[c], columnCodePage);
    const auto found = fieldOfName.find(key);
    // The first column of a name wins. With the columns "Name" and "NAME" for one field NAME,
    // column 0 fills it and column 1 goes to UnmatchedColumns.
    if (found != fieldOfName.end() && match.ColumnOfField[found->second] < 0)
      match.ColumnOfField[found->second] = int(c);
    else if (namesOfFields.count(key) == 0 && key == DeletedColumnName && match.DeletedColumn < 0)
      match.DeletedColumn = int(c);
    else
      match.UnmatchedColumns.push_back(Name1251(Trimmed(columns[c]), columnCodePage));
  }
  for (size_t i = 0; i < fields.Items.size(); ++i)
    if (match.ColumnOfField[i] < 0) match.BlankFields.push_back(Name1251(fields.Items[i].Name, fieldCodePage));
  return match;
}

bool CheckerFormOf(std::string& text, const TDBF_Field& field, bool binary, TTableFamily family, char decimal) {
  switch (KindOf(field, binary, family)) {
    case TFieldKind::Number: {
      const char other = decimal == ',' ? '.' : ',';
      // Refused before anything is changed, so the caller still has the text as it was: "1,5"
      // fails where decimal is ".".
      if (text.find(other) != std::string::npos) return false;
      // With decimal "." this makes "12.50" into "12,50"; with "," no point is left here to
      // replace.
      std::replace(text.begin(), text.end(), '.', ',');
      return true;
    }
    case TFieldKind::Date: DateToCheckerForm(text); return true;
    case TFieldKind::Time:
      // The export writes a time of day as a date-time of day 0, 30 December 1899.
      DateToCheckerForm(text);
      // Takes off the 11 bytes of the date and its blank: "1899-12-30T08:15:00" ends as
      // "08:15:00". With another date the text keeps it.
      if (text.rfind("30.12.1899 ", 0) == 0) text.erase(0, 11);
      return true;
    case TFieldKind::Logical: {
      const std::string word = LowerAscii(Trimmed(text));
      // Other words, "T" and "F" among them, go on to the checker unchanged, with their blanks.
      if (word == "true") text.assign(1, 'T');
      else if (word == "false") text.assign(1, 'F');
      return true;
    }
    case TFieldKind::Other: break;
  }
  return true;
}

// Blanks around the word and the case of Latin letters do not count. An empty text or a word not
// listed, such as "false" or "0", marks nothing.
bool IsDeletedMarkText(const std::string& text) {
  const std::string word = LowerAscii(Trimmed(text));
  return word == "true" || word == "t" || word == "y" || word == "1" || word == "*" ||
         word == Utf8ToCp1251("д") || word == Utf8ToCp1251("да") || word == Utf8ToCp1251("Д");
}
