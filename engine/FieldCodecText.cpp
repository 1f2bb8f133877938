// The field value codec of the text format (every field stored as text), and the
// code page conversion between the files and the program.
#include <algorithm>
#include <cstring>

#include "engine/CodePageConversion.h"
#include "engine/DBF_File.h"
#include "engine/FastNumberText.h"
#include "engine/FieldBytes.h"
#include "engine/StoredFieldText.h"
#include "engine/TypedNumber.h"
#include "engine/ValueParse.h"
#include "foundation/RussianLocale.h"

namespace {

// Converts size bytes through table (null: copies them), in one pass without a
// temporary string.
void CopyConverted(char* target, const char* source, size_t size, const TByteTable* table) {
  if (!table) {
    std::copy(source, source + size, target);
    return;
  }
  size_t i = 0;
  const unsigned char* bytes = table->data();
  // Words of ASCII bytes (blanks, digits, Latin letters), which the conversions
  // leave as they are, are copied whole.
  const size_t words = size - size % 8;
  for (; i < words; i += 8) {
    uint64_t word;
    std::memcpy(&word, source + i, 8);
    if ((word & 0x8080808080808080ull) == 0) {
      std::memcpy(target + i, &word, 8);
      continue;
    }
    for (size_t k = i; k < i + 8; ++k) target[k] = char(bytes[static_cast<unsigned char>(source[k])]);
  }
  for (; i < size; ++i) target[i] = char(bytes[static_cast<unsigned char>(source[i])]);
}

std::string Converted(const std::string& text, const TByteTable* table) {
  std::string result(text.size(), '\0');
  CopyConverted(result.data(), text.data(), text.size(), table);
  return result;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) <= 32; });
}

// The date-time value of a stored D text (StoredDateParts); false for a date that
// does not exist.
bool StoredDate(std::string_view text, double& value) {
  int year = 0, month = 0, day = 0;
  if (!StoredDateParts(text, year, month, day)) return false;
  value = EncodeDate(year, month, day);
  return true;
}

}  // namespace

std::string TDBF_Data::FromFileCodePage(const std::string& text) const {
  return Converted(text, FileToProgramTable(CodePage));
}

void TDBF_Data::ProgramText(std::string_view stored, std::string& text) const {
  text.resize(stored.size());
  CopyConverted(text.data(), stored.data(), stored.size(), FileToProgramTable(CodePage));
}

std::string TDBF_Data::ToFileCodePage(const std::string& text) const {
  return Converted(text, ProgramToFileTable(CodePage));
}

Variant TDBF_Data::TextToVariant(const std::string& text, char type) {
  if (type == 'D') {
    double date = 0;
    if (!StoredDate(text, date))
      throw EConvertError("\"" + text + "\" is not a valid date (YYYYMMDD)");
    return Variant::FromDateTime(date);
  }
  if (type == 'L') return Variant(!text.empty() && IsTrueLetter(text[0]));
  if (type == 'N') return Variant(double(TextToFloat(text)));
  return Variant(text);
}

// Reading. A stored date that does not exist (month 13, 31 April) reads as its
// stored text, a string, so that the rest of the record and the table can still be
// shown; TextToVariant itself refuses it.
void TDBF_Data::GetTextFormatValue(const TDBF_Field& field, Variant& result) {
  const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, StoredWidth(field, false));
  const char* data = reinterpret_cast<const char*>(bytes.Data);
  const size_t size = TextLength(bytes);
  const TByteTable* table = FileToProgramTable(CodePage);

  if (field.FieldType == 'M') {
    const std::string_view stored(data, size);
    if (!IsBlank(stored)) {
      const std::string memo = ReadMemo(MemoBlockNumber(stored));
      CopyConverted(result.AssignStringSpace(memo.size()), memo.data(), memo.size(), table);
      return;
    }
  } else if (!RawText) {
    switch (field.FieldType) {
      case 'D': {
        double date = 0;
        if (StoredDate(std::string_view(data, size), date)) {
          result.AssignDateTime(date);
          return;
        }
        break;
      }
      case 'L':
        result.AssignBoolean(size > 0 && IsTrueLetter(data[0]));
        return;
      case 'N': {
        double number = 0;
        if (!FastDecimalToDouble(data, size, number)) {
          thread_local std::string text;
          text.assign(data, size);
          number = double(TextToFloat(text));
        }
        result.AssignDouble(number);
        return;
      }
      default:
        break;
    }
  }
  CopyConverted(result.AssignStringSpace(size), data, size, table);
}

std::string TDBF_Data::ValueToText(const Variant& value, char type, uint16_t length,
                                   uint8_t decimals) {
  std::string text;
  switch (value.Kind()) {
    // A char, not a literal: GCC 12 reports a false -Wrestrict for a literal assigned here.
    case Variant::TKind::Boolean: text = value.BooleanValue() ? 'T' : 'F'; break;
    case Variant::TKind::Integer:
    case Variant::TKind::Double: text = VariantToText(value); break;
    case Variant::TKind::DateTime: {
      const TDateParts parts = DecodeDateTime(value.DoubleValue());
      text = IntToZeroPadded(4, parts.Year) + IntToZeroPadded(2, parts.Month) +
             IntToZeroPadded(2, parts.Day);
      break;
    }
    case Variant::TKind::String: text = value.StringValue(); break;
    case Variant::TKind::Empty: text = RepeatText(" ", length); break;
  }

  switch (type) {
    case 'D': {
      // A blank text clears the date (stored as blanks).
      if (IsBlank(text)) return std::string();
      int year = 0, month = 0, day = 0;
      if (!StoredDatePart(text, 0, 4, year) || !StoredDatePart(text, 4, 2, month) ||
          !StoredDatePart(text, 6, 2, day) || !IsValidDate(year, month, day))
        throw EConvertError("\"" + text + "\" is not a valid date (YYYYMMDD)");
      return IntToZeroPadded(4, year) + IntToZeroPadded(2, month) + IntToZeroPadded(2, day);
    }
    // A blank text leaves the value blank (as a blank record has it), not false.
    case 'L': return IsBlank(text) ? " " : IsTrueLetter(text[0]) ? "T" : "F";
    case 'N':
    case 'F': {
      // Right-aligned with "." as the format has it (other programs read nothing
      // else in F fields too); a blank text leaves the value blank, not 0.
      if (IsBlank(text)) return std::string();
      std::string fixed;
      TTypedNumber number;
      if (IsStoredFixedText(text, decimals)) {
        // Already the field's fixed form (a checked value): stored digit for digit,
        // at any width, without a trip through binary floating point.
        fixed = TrimControl(text);
      } else if (ReadTypedNumber(text, number)) {
        // Rounded half away from zero as decimal digits: 12,555 is 12.56, not the
        // 12.55 that a binary fraction cut at two places gives.
        RoundToDecimals(number, decimals);
        fixed = FixedText(number, '.');
      } else {
        // Not a number: formatted from 0, as the format has always done.
        const long double x = TextToFloat(text);
        try {
          fixed = decimals == 0
                      ? FloatToFixed(length, 0, x)
                      : FloatToFixed(uint8_t(std::max(0, int(length) - int(decimals) - 1)),
                                     decimals, x);
        } catch (const EInvalidOp&) {
          throw EConvertError("The number \"" + text + "\" is too large for a numeric field");
        }
      }
      // Cut, the number would read as another one.
      if (fixed.size() > length)
        throw EConvertError("The number \"" + text + "\" does not fit a numeric field of width " +
                            std::to_string(length));
      if (fixed.size() < length) fixed.insert(0, length - fixed.size(), ' ');
      return fixed;
    }
    default: return text;
  }
}

// Writing. The new bytes are made completely (and the memo stored) before the Edit
// line is queued and the field changes, so a conversion error changes nothing.
void TDBF_Data::SetTextFormatValue(const Variant& value, const TDBF_Field& field) {
  const TFieldBytes bytes = FieldBytesOf(Buffer_, field.Offset, StoredWidth(field, false));
  const size_t width = bytes.Size;
  const std::string text = ValueToText(value, field.FieldType, StoredWidth(field, false), field.Decimals);
  const std::string stored(reinterpret_cast<const char*>(bytes.Data), width);

  std::string fieldText;
  if (field.FieldType == 'M') {
    // No value, or an empty text, refers to no memo; the memo file is not touched.
    if (value.IsEmpty() || text.empty()) {
      fieldText.assign(width, ' ');
    } else {
      const uint32_t block = WriteMemo(MemoBlockNumber(stored), ToFileCodePage(text));
      fieldText = block == 0 ? std::string() : std::to_string(block);
      // The block number is right-aligned in the field's own width; a number that
      // does not fit would point elsewhere when cut, so the field is left alone.
      if (fieldText.size() > width)
        throw EConvertError("The memo block number " + fieldText + " does not fit field " +
                            field.Name);
      fieldText.insert(0, width - fieldText.size(), ' ');
    }
  } else {
    fieldText = ToFileCodePage(text);
    if (fieldText.size() < width) {
      if (field.FieldType == 'N' || field.FieldType == 'F')
        fieldText.insert(0, width - fieldText.size(), ' ');
      else
        fieldText.append(width - fieldText.size(), ' ');
    }
  }

  if (Log_)
    QueueLogLine("Edit " + field.Name + "{[" + TrimControl(text) + "]} => {[" +
                 TrimControl(stored) + "]}");
  std::copy(fieldText.begin(), fieldText.begin() + std::ptrdiff_t(width), bytes.Data);
}
