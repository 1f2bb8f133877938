// The evaluation of a parsed filter expression against one record, and its functions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/CodePage.h"
#include "foundation/RussianLocale.h"
#include "operations/FilterNodes.h"

namespace {

using TNode = TFilterExpression::TNode;

// The result is a view into the caller's characters, so it must not outlive them. Only the blank
// is stripped; a trailing tab or line end stays.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Byte order of 1251 text, the shorter padded with blanks.
int CompareTexts(std::string_view a, std::string_view b) {
  // The common part decides first; after that the longer text's tail is compared with blanks. "ab"
  // equals "ab  ", while "ab" is greater than "ab" followed by a tab, because the tab (9) sorts
  // below the blank (32).
  const size_t common = std::min(a.size(), b.size());
  // memcmp compares bytes as unsigned, so Cyrillic letters sort after ASCII ones. The tail loops
  // cast to uint8_t to keep the same order where char is signed.
  const int head = common ? std::memcmp(a.data(), b.data(), common) : 0;
  if (head != 0) return head;
  for (size_t i = common; i < a.size(); ++i)
    if (a[i] != ' ') return uint8_t(a[i]) < ' ' ? -1 : 1;
  for (size_t i = common; i < b.size(); ++i)
    if (b[i] != ' ') return uint8_t(b[i]) < ' ' ? 1 : -1;
  return 0;
}

// Negative, zero or positive as a sorts before, with or after b. Only a's type is looked at, so
// both values must have the same one; ParseComparison ensures that. For logicals .F. sorts before
// .T.
int Compare(const TFilterValue& a, const TFilterValue& b) {
  switch (a.Type) {
    case TFilterType::Text: return CompareTexts(a.Text, b.Text);
    case TFilterType::Number: return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
    case TFilterType::Date: return a.Date < b.Date ? -1 : a.Date > b.Date ? 1 : 0;
    case TFilterType::Logical: break;
  }
  return int(a.Flag) - int(b.Flag);
}

// a = b with the exact mode off: a text a begins with b's text up to its trailing blanks.
bool LooselyEqual(const TFilterValue& a, const TFilterValue& b) {
  // The operands are not interchangeable: "Ivanov" = "Iv" holds, "Iv" = "Ivanov" does not. An
  // empty or all-blank b leaves nothing to match, so every text equals it. substr cuts at the end
  // of a, so a shorter a is no special case.
  if (a.Type != TFilterType::Text) return Compare(a, b) == 0;
  const std::string_view wanted = WithoutTrailingBlanks(b.Text);
  return std::string_view(a.Text).substr(0, wanted.size()) == wanted;
}

// Trailing blanks count here: a field holding "ab  " is not == "ab" unless it is trimmed first.
bool Exactly(const TFilterValue& a, const TFilterValue& b) {
  return a.Type == TFilterType::Text ? a.Text == b.Text : Compare(a, b) == 0;
}

// What EMPTY takes as empty by value: a text of blanks, tabs and line ends only, the number 0, the
// blank date and .F.
bool IsEmpty(const TFilterValue& value) {
  switch (value.Type) {
    case TFilterType::Text: return value.Text.find_first_not_of(" \t\r\n") == std::string::npos;
    case TFilterType::Number: return value.Number == 0;
    case TFilterType::Date: return value.Date == 0;
    case TFilterType::Logical: break;
  }
  return !value.Flag;
}

// The leading number of a text as VAL reads it: blanks, a sign, digits, a point or a
// comma and digits; 0 when there is none.
double LeadingNumber(const std::string& text) {
  // The accepted characters are gathered in digits with a comma turned into a point, and strtod
  // reads that copy: " -12,5kg" gives "-12.5". A second point or comma ends the number, so "1.2.3"
  // gives 1.2.
  std::string digits;
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  if (text[i] == '-' || text[i] == '+') digits += text[i++];
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
      digits += '.';
    } else {
      break;
    }
  }
  return std::strtod(digits.c_str(), nullptr);
}

// STR(number, length, decimals): right-aligned in length characters, rounded to
// decimals; asterisks when the whole part does not fit.
std::string NumberText(double number, double length, double decimals) {
  // Decimals are cut to length - 2, which leaves room for the point and one digit before it:
  // STR(3.14159, 4, 5) keeps 2 places and gives "3.14".
  const int width = int(std::clamp(length, 1.0, 255.0));
  const int places = int(std::clamp(decimals, 0.0, std::max(0.0, double(width) - 2)));
  // Halves round away from zero, as xBase rounds them (printf would round to even).
  const double scale = std::pow(10.0, places);
  const double rounded = std::round(number * scale) / scale;
  char text[512];
  const int written = std::snprintf(text, sizeof text, "%*.*f", width, places, rounded);
  // snprintf returns the full length the number needs, even beyond the buffer, so this test also
  // catches a huge number before the cut text could be used. STR(12345, 3) gives "***".
  if (written < 0 || written > width) return std::string(size_t(width), '*');
  return text;
}

// Start counts from 1: ("abcdef", 3, 2) gives "cd". A start before 1 or past the end, or a count
// of 0 or less, gives an empty text; a count past the end is cut to what is left. The negated
// comparisons also turn away a NaN.
std::string Substring(const std::string& text, double start, double count) {
  if (!(start >= 1) || start > double(text.size()) || !(count > 0)) return {};
  const size_t from = size_t(start) - 1;
  return text.substr(from, size_t(std::min(count, double(text.size() - from))));
}

// This and the next two setters reset out completely, so no Blank mark or value of another type is
// left from earlier use. The text comes by value, which keeps it intact through the reset even if
// it was taken from out.
void SetText(TFilterValue& out, std::string text) {
  out = TFilterValue();
  out.Type = TFilterType::Text;
  out.Text = std::move(text);
}
void SetNumber(TFilterValue& out, double number) {
  out = TFilterValue();
  out.Type = TFilterType::Number;
  out.Number = number;
}
void SetFlag(TFilterValue& out, bool flag) {
  out = TFilterValue();
  out.Type = TFilterType::Logical;
  out.Flag = flag;
}

// Runs one function on arguments already evaluated. ParseCall has checked their count and types,
// so required arguments are read here without a test. The argument texts may be changed in place,
// as the caller drops them afterwards.
void CallFunction(const TNode& node, std::vector<TFilterValue>& args, const TFilterRecord& record,
                  bool dos866Text, TFilterValue& out) {
  using F = TFilterFunction;
  std::string& text = args.empty() ? out.Text : args[0].Text;
  // Supplies the default of an argument left out: STR(n) is 10 wide without decimals, and
  // SUBSTR(t, 3) runs to the end of the text.
  const auto number = [&](size_t k, double otherwise) { return k < args.size() ? args[k].Number : otherwise; };
  switch (node.Function) {
    case F::Upper:
    case F::Lower:
      for (char& c : text) {
        const uint8_t b = uint8_t(c);
        c = char(node.Function == F::Upper ? (dos866Text ? Dos866TextUpperChar(b) : AnsiUpperChar(b))
                                           : (dos866Text ? Dos866TextLowerChar(b) : AnsiLowerChar(b)));
      }
      return SetText(out, std::move(text));
    case F::Trim: return SetText(out, std::string(WithoutTrailingBlanks(text)));
    // An all-blank text makes the search return npos; min turns that into the text's length, and
    // the result is empty where substr would otherwise throw.
    case F::LTrim: return SetText(out, text.substr(std::min(text.size(), text.find_first_not_of(' '))));
    case F::AllTrim: {
      const std::string_view right = WithoutTrailingBlanks(text);
      return SetText(out, std::string(right.substr(std::min(right.size(), right.find_first_not_of(' ')))));
    }
    case F::Substr: return SetText(out, Substring(text, number(1, 1), number(2, double(text.size()))));
    case F::Left: return SetText(out, Substring(text, 1, number(1, 0)));
    case F::Right: {
      const double count = std::clamp(number(1, 0), 0.0, double(text.size()));
      return SetText(out, text.substr(text.size() - size_t(count)));
    }
    case F::Len: return SetNumber(out, double(text.size()));
    case F::Val: return SetNumber(out, LeadingNumber(text));
    case F::Str: return SetText(out, NumberText(args[0].Number, number(1, 10), number(2, 0)));
    case F::Dtos: {
      // Always 8 characters, the blank date as 8 blanks, so the texts sort as the dates do.
      const int32_t date = args[0].Date;
      char digits[16];
      std::snprintf(digits, sizeof digits, "%08d", int(date));
      return SetText(out, date == 0 ? std::string(8, ' ') : std::string(digits));
    }
    case F::Ctod:
      out = TFilterValue();
      out.Type = TFilterType::Date;
      // A text that names no date becomes the blank date and is marked Blank, as the constant {}
      // is.
      out.Date = FilterDateOfText(text);
      out.Blank = out.Date == 0;
      return;
    // The date is one decimal number: 20240305 / 10000 is 2024, 20240305 / 100 % 100 is 3, and
    // 20240305 % 100 is 5. The blank date gives 0 for all three.
    case F::Year: return SetNumber(out, args[0].Date / 10000);
    case F::Month: return SetNumber(out, args[0].Date / 100 % 100);
    case F::Day: return SetNumber(out, args[0].Date % 100);
    case F::Empty: return SetFlag(out, args[0].Blank || IsEmpty(args[0]));
    case F::Deleted: return SetFlag(out, record.Deleted());
    case F::Recno: return SetNumber(out, double(record.RecordNumber()));
  }
}

}  // namespace

int32_t FilterDateOfText(const std::string& text) {
  int day = 0, month = 0, year = 0, used = 0;
  char dot1 = 0, dot2 = 0;
  // %n stores how many characters were read without counting as a conversion, hence the 5. It must
  // equal the text's size, so anything after the year but blanks is refused. " 5.3.2024 " gives
  // 20240305.
  if (std::sscanf(text.c_str(), " %2d%c%2d%c%4d %n", &day, &dot1, &month, &dot2, &year, &used) != 5 ||
      size_t(used) != text.size() || dot1 != '.' || dot2 != '.' || year < 1 || !IsValidDate(year, month, day))
    return 0;
  return year * 10000 + month * 100 + day;
}

// Walks the tree recursively and leaves the node's value in out. Types are not checked again: it
// relies on the parser having built the tree.
void EvaluateFilterNode(const TNode& node, const TFilterRecord& record, bool dos866Text, TFilterValue& out) {
  switch (node.Op) {
    case TFilterOp::Constant: out = node.Constant; return;
    case TFilterOp::Field: return record.FieldValue(node.Field, out);
    case TFilterOp::Not:
      EvaluateFilterNode(node.Args[0], record, dos866Text, out);
      out.Flag = !out.Flag;
      return;
    case TFilterOp::And:
    case TFilterOp::Or: {
      // Evaluated from the left, the right operand only when it decides.
      EvaluateFilterNode(node.Args[0], record, dos866Text, out);
      // A left .T. settles .OR. and a left .F. settles .AND.; out already holds the answer then.
      if (out.Flag == (node.Op == TFilterOp::Or)) return;
      return EvaluateFilterNode(node.Args[1], record, dos866Text, out);
    }
    case TFilterOp::Function: {
      std::vector<TFilterValue> args(node.Args.size());
      for (size_t k = 0; k < args.size(); ++k) EvaluateFilterNode(node.Args[k], record, dos866Text, args[k]);
      return CallFunction(node, args, record, dos866Text, out);
    }
    default: break;
  }
  // Only the comparisons come this far, and each has exactly two operands.
  TFilterValue left, right;
  EvaluateFilterNode(node.Args[0], record, dos866Text, left);
  EvaluateFilterNode(node.Args[1], record, dos866Text, right);
  bool result = false;
  switch (node.Op) {
    case TFilterOp::Equal: result = LooselyEqual(left, right); break;
    case TFilterOp::Exact: result = Exactly(left, right); break;
    // The exact opposite of =, so "Ivanov" <> "Iv" is false. The ordering operators use the
    // blank-padded order instead: "Ivanov" > "Iv" is true although = holds too.
    case TFilterOp::NotEqual: result = !LooselyEqual(left, right); break;
    case TFilterOp::Less: result = Compare(left, right) < 0; break;
    case TFilterOp::Greater: result = Compare(left, right) > 0; break;
    case TFilterOp::LessEqual: result = Compare(left, right) <= 0; break;
    case TFilterOp::GreaterEqual: result = Compare(left, right) >= 0; break;
    // The left text is sought with its trailing blanks, so a padded field usually needs TRIM here.
    // An empty left text is found in every text.
    case TFilterOp::Contains: result = right.Text.find(left.Text) != std::string::npos; break;
    default: break;
  }
  SetFlag(out, result);
}
