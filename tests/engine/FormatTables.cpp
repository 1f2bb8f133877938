/*
 * Finds the corpus tables, loads the JSON reading beside each, and compares a table's current
 * record with it field by field. A base path without extension ties the steps together: the
 * listing yields it, and the reading and the copy append their own extensions to it. The
 * comparison moves no record, so the caller positions the table first and passes the field, value
 * and null flag of the same record and index.
 */
#include "tests/engine/FormatTables.h"

#include <algorithm>

#include "engine/BinaryDataText.h"
#include "foundation/RussianLocale.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TempDir.h"

// A folder that cannot be opened gives an empty list, not an exception. Directory order is
// unspecified, hence the sort.
std::vector<std::string> FormatTables(const std::string& folder) {
  std::vector<std::string> tables;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(DBF_CORPUS_DIR) + "/" + folder, ignored)) {
    if (entry.path().extension() != ".dbf") continue;
    std::filesystem::path base = entry.path();
    tables.push_back(base.replace_extension().string());
  }
  std::sort(tables.begin(), tables.end());
  return tables;
}

TJsonValue FormatReading(const std::string& basePath) { return TJsonValue::Parse(ReadFileBytes(basePath + ".json")); }

std::string CopyFormatTable(const std::string& basePath, const std::string& folder) {
  const std::string copy = folder + "/" + std::filesystem::path(basePath).filename().string();
  for (const char* extension : {".dbf", ".fpt", ".dbt"})
    if (std::filesystem::exists(basePath + extension))
      std::filesystem::copy_file(basePath + extension, copy + extension,
                                 std::filesystem::copy_options::overwrite_existing);
  return copy;
}

// Any encoding other than "cp1251" gives 1.
uint8_t CodePageOf(const TJsonValue& reading) { return reading["encoding"].Text() == "cp1251" ? 0 : 1; }

namespace {

std::string Shown(const Variant& v) { return "kind " + std::to_string(int(v.Kind())) + " \"" + VariantToText(v) + "\""; }

// dbfread's date "yyyy-mm-dd" or date-time "yyyy-mm-ddThh:mm:ss" as a date-time value.
double DateTimeOf(const std::string& text) {
  double value = EncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)));
  // Only a text of full date-time length has a time: "2003-02-01T04:05:06" has 19 characters, with
  // hours at 11, minutes at 14 and seconds at 17. A bare date stays at midnight.
  if (text.size() >= 19)
    value += EncodeTime(std::stoi(text.substr(11, 2)), std::stoi(text.substr(14, 2)), std::stoi(text.substr(17, 2)), 0);
  return value;
}

}  // namespace

std::string ValueDifference(TDBF_Data& table, uint8_t i, const TJsonValue& field, const TJsonValue& value,
                            bool null) {
  Variant v;
  table.GetFieldByIndex(i, v);
  const std::string type = field["type"].Text();
  const auto differs = [&](const std::string& wanted) { return "wanted " + wanted + ", read " + Shown(v); };
  // Decided before the value's kind, because a JSON null also stands for a blank field. A blank
  // read where a null is wanted is a difference.
  if (null) return v.IsEmpty() ? "" : differs("null");
  switch (value.Kind()) {
    case TJsonValue::TKind::Null:
      // dbfread's None of a blank field: the engine's blank rules.
      if (type == "D") return v.Kind() == Variant::TKind::DateTime && v.DoubleValue() == EncodeDate(1900, 1, 1) ? "" : differs("1.1.1900");
      if (type == "L") return v.Kind() == Variant::TKind::Boolean && !v.BooleanValue() ? "" : differs("False");
      if (type == "N" || type == "F") return v.Kind() == Variant::TKind::Double && v.DoubleValue() == 0 ? "" : differs("0");
      return v.IsString() && v.StringValue().empty() ? "" : differs("an empty text");
    case TJsonValue::TKind::Boolean:
      return v.Kind() == Variant::TKind::Boolean && v.BooleanValue() == value.Boolean() ? "" : differs(value.Boolean() ? "True" : "False");
    case TJsonValue::TKind::Number: {
      const bool number = v.Kind() == Variant::TKind::Double || v.Kind() == Variant::TKind::Integer;
      const double read = v.Kind() == Variant::TKind::Double ? v.DoubleValue() : double(v.IntegerValue());
      // The comparison is exact, but the message rounds to six decimals, so two differing numbers
      // can look alike in it.
      return number && read == value.Number() ? "" : differs(std::to_string(value.Number()));
    }
    case TJsonValue::TKind::Object: {
      // Only the size is compared, through the text that stands for binary data; 0 bytes must read
      // as an empty text.
      const uint64_t bytes = uint64_t(value["bytes"].Number());
      const std::string wanted = bytes == 0 ? std::string() : BinaryDataText(bytes);
      return v.IsString() && v.StringValue() == wanted ? "" : differs(wanted);
    }
    case TJsonValue::TKind::String: {
      if (type == "D" || type == "T" || type == "@")
        return v.Kind() == Variant::TKind::DateTime && v.DoubleValue() == DateTimeOf(value.Text()) ? "" : differs(value.Text());
      // dbfread cuts the blanks behind a text.
      const std::string wanted = TrimControlRight(Utf8To1251(value.Text()));
      // Both sides are trimmed, so a difference in trailing blanks alone goes unnoticed.
      return v.IsString() && TrimControlRight(v.StringValue()) == wanted ? "" : differs(value.Text());
    }
    // A non-empty result, so a reading of another kind fails the test.
    default: return "unexpected value in the reading";
  }
}
