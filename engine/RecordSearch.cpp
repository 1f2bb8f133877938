// The record search: the next record, from a start record on, whose value in one
// field matches a search text. Values compare in the text form the table stores
// (RawText on), not as typed values.
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "foundation/CodePage.h"
#include "foundation/RussianLocale.h"

std::string TDBF_Data::MatchUpperCase(const std::string& text) const {
  // The bytes of 866's box drawing and signs are 1251 letters ("Ђ" is "░"): their
  // 1251 case would take one sign for another.
  return CodePage == 1 ? Dos866TextUpperCase(text) : AnsiUpperCase(text);
}

std::string TDBF_Data::MatchTextOf(int fieldIndex, MatchOptions options) {
  Variant value{std::string()};
  if (fieldIndex >= 0) GetFieldByIndex(uint8_t(fieldIndex), value);
  std::string text = VariantToText(value);
  if (options & TrimValue) text = TrimControl(text);
  if (options & IgnoreCase) text = MatchUpperCase(text);
  return text;
}

std::string TDBF_Data::GetMatchText(const std::vector<std::string>& fieldNames, uint32_t index,
                                    MatchOptions options) {
  if (index >= fieldNames.size() || Buffer_.empty()) return std::string();
  return MatchTextOf(FindField(fieldNames[index]), options);
}

bool TDBF_Data::TextMatches(const std::string& pattern, const std::string& value,
                            MatchOptions options) {
  if (options & Context) return !pattern.empty() && value.find(pattern) != std::string::npos;
  return pattern == value;
}

// A start record outside 1..record count examines nothing: the result is false
// and the object is positioned for appending, as after a search that found nothing.
bool TDBF_Data::FindValue(const std::string& fieldName, const std::string& text, uint32_t start,
                          MatchOptions options) {
  if (Buffer_.empty()) return false;
  std::string pattern = TrimControl(text);
  if (options & IgnoreCase) pattern = MatchUpperCase(pattern);

  const uint32_t count = RecordCount();
  if (start >= 1 && start <= count) {
    // The field is looked up once; every record then reads it by index, which is
    // what the lookup by name gives for each record.
    const int fieldIndex = FindField(fieldName);
    const bool savedRawText = RawText;
    RawText = true;
    try {
      SeekRecord(start);
      ReadCurrent(false);  // the buffer holds record Current_ - 1
      while (Current_ - 1 <= count) {
        const bool skip = (options & SkipDeleted) && Buffer_[0] == '*';
        if (!skip && TextMatches(pattern, MatchTextOf(fieldIndex, options), options)) {
          RawText = savedRawText;
          SeekRecord(Current_ - 1);  // back onto the match; the buffer keeps it
          return true;
        }
        ReadCurrent(false);
      }
    } catch (...) {
      RawText = savedRawText;
      throw;
    }
    RawText = savedRawText;
  }
  Append(true);
  return false;
}
