// Exact decimal reading and rounding of typed numbers: no binary floating point, so
// a value is stored with the digits the user typed, at any field width.
#include "engine/TypedNumber.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A blank between digit groups: space or the no-break space of 1251.
bool IsGroupBlank(char c) { return c == ' ' || static_cast<unsigned char>(c) == 0xA0; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsGroupBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsGroupBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole part at text[i]: digits, or digit groups set apart by single blanks.
bool ReadWholePart(std::string_view text, size_t& i, std::string& digits) {
  size_t group = 0;
  bool grouped = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digits += text[i];
      ++group;
      continue;
    }
    if (!IsGroupBlank(text[i]) || group == 0) break;
    // Before a blank: the first group has 1-3 digits, every later one exactly 3.
    if (group > 3 || (grouped && group != 3)) return false;
    const size_t next = i + 1;
    if (next >= text.size() || !IsDigit(text[next])) return false;
    grouped = true;
    group = 0;
  }
  return !grouped || group == 3;
}

void StripLeadingZeros(std::string& digits) {
  const size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
}

bool IsZero(const TTypedNumber& number) {
  return number.Whole.empty() && number.Fraction.find_first_not_of('0') == std::string::npos;
}

// Adds one unit in the last place of the digits; a carry out of the first digit
// makes the text one digit longer.
void IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

bool ReadTypedNumber(std::string_view text, TTypedNumber& number) {
  text = TrimBlanks(text);
  TTypedNumber result;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) result.Negative = text[i++] == '-';
  if (!ReadWholePart(text, i, result.Whole)) return false;
  if (i < text.size() && (text[i] == ',' || text[i] == '.'))
    for (++i; i < text.size() && IsDigit(text[i]); ++i) result.Fraction += text[i];
  if (result.Whole.empty() && result.Fraction.empty()) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    int exponent = 0;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]) && digits < 3; ++i, ++digits)
      exponent = exponent * 10 + (text[i] - '0');
    if (digits == 0) return false;
    // The decimal sign moves by the exponent, with zeros where digits run out.
    if (negativeExponent) {
      if (result.Whole.size() < size_t(exponent))
        result.Whole.insert(0, size_t(exponent) - result.Whole.size(), '0');
      result.Fraction.insert(0, result.Whole, result.Whole.size() - size_t(exponent));
      result.Whole.resize(result.Whole.size() - size_t(exponent));
    } else {
      if (result.Fraction.size() < size_t(exponent))
        result.Fraction.append(size_t(exponent) - result.Fraction.size(), '0');
      result.Whole.append(result.Fraction, 0, size_t(exponent));
      result.Fraction.erase(0, size_t(exponent));
    }
  }
  if (i != text.size()) return false;
  StripLeadingZeros(result.Whole);
  if (IsZero(result)) result.Negative = false;
  number = std::move(result);
  return true;
}

void RoundToDecimals(TTypedNumber& number, uint8_t decimals) {
  if (number.Fraction.size() <= decimals) {
    number.Fraction.append(decimals - number.Fraction.size(), '0');
    return;
  }
  const bool up = number.Fraction[decimals] >= '5';
  number.Fraction.resize(decimals);
  if (up) {
    // The kept digits, whole and fraction together, go up by one in the last place.
    std::string digits = number.Whole + number.Fraction;
    IncrementDigits(digits);
    number.Whole = digits.substr(0, digits.size() - decimals);
    number.Fraction = digits.substr(digits.size() - decimals);
    StripLeadingZeros(number.Whole);
  }
  if (IsZero(number)) number.Negative = false;
}

std::string FixedText(const TTypedNumber& number, char separator) {
  std::string text = number.Negative && !IsZero(number) ? "-" : "";
  text += number.Whole.empty() ? "0" : number.Whole;
  if (!number.Fraction.empty()) {
    text += separator;
    text += number.Fraction;
  }
  return text;
}

bool IsStoredFixedText(std::string_view text, uint8_t decimals) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const size_t wholeStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == wholeStart) return false;
  if (decimals == 0) return i == text.size();
  if (i >= text.size() || text[i] != '.') return false;
  const size_t fractionStart = ++i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i == text.size() && i - fractionStart == decimals;
}
