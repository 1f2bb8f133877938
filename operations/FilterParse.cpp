// The parser of filter expressions: a scanner of tokens and a descent over them
// that types every node as it builds it, so that a wrong type is reported where it
// is written, before any record is read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/CodePage.h"
#include "foundation/RussianLocale.h"
#include "operations/FilterNodes.h"

namespace {

using TNode = TFilterExpression::TNode;

// The kinds of token Scan yields. All comparison operators share Compare, with the operator itself
// in word_. Minus is a token of its own because numbers are scanned without a sign.
enum class TToken : uint8_t {
  End, Name, Number, Text, Date, Logical, And, Or, Not, Compare, Open, Close, Comma, Minus,
  Other  // a character no token begins with: the parser says what it expected there
};

// What ParseCall needs to check a call and type its node. Arguments from Least + 1 to Most may be
// left out; CallFunction fills in their defaults.
struct TFunctionForm {
  const char* Name;
  TFilterFunction Function;
  TFilterType Result;
  int Least, Most;                 // arguments
  std::vector<TFilterType> Takes;  // argument types in order; none listed: any type
};

// Built once, on the first call. Names must be in upper case, because ParseName raises the written
// name before the search. A new function needs a row here and a case in CallFunction.
const std::vector<TFunctionForm>& FunctionForms() {
  using F = TFilterFunction;
  using T = TFilterType;
  static const std::vector<TFunctionForm> forms = {
      {"UPPER", F::Upper, T::Text, 1, 1, {T::Text}},
      {"LOWER", F::Lower, T::Text, 1, 1, {T::Text}},
      {"TRIM", F::Trim, T::Text, 1, 1, {T::Text}},
      {"RTRIM", F::Trim, T::Text, 1, 1, {T::Text}},
      {"LTRIM", F::LTrim, T::Text, 1, 1, {T::Text}},
      {"ALLTRIM", F::AllTrim, T::Text, 1, 1, {T::Text}},
      {"SUBSTR", F::Substr, T::Text, 2, 3, {T::Text, T::Number, T::Number}},
      {"LEFT", F::Left, T::Text, 2, 2, {T::Text, T::Number}},
      {"RIGHT", F::Right, T::Text, 2, 2, {T::Text, T::Number}},
      {"LEN", F::Len, T::Number, 1, 1, {T::Text}},
      {"VAL", F::Val, T::Number, 1, 1, {T::Text}},
      {"STR", F::Str, T::Text, 1, 3, {T::Number, T::Number, T::Number}},
      {"DTOS", F::Dtos, T::Text, 1, 1, {T::Date}},
      {"CTOD", F::Ctod, T::Date, 1, 1, {T::Text}},
      {"YEAR", F::Year, T::Number, 1, 1, {T::Date}},
      {"MONTH", F::Month, T::Number, 1, 1, {T::Date}},
      {"DAY", F::Day, T::Number, 1, 1, {T::Date}},
      {"EMPTY", F::Empty, T::Logical, 1, 1, {}},
      {"DELETED", F::Deleted, T::Logical, 0, 0, {}},
      {"RECNO", F::Recno, T::Number, 0, 0, {}},
  };
  return forms;
}

const char* TypeWanted(TFilterType type) {
  switch (type) {
    case TFilterType::Text: return "текст";
    case TFilterType::Number: return "число";
    case TFilterType::Date: return "дата";
    case TFilterType::Logical: break;
  }
  return "логическое значение";
}

// Letters, digits and underscore, and in code page 1251 the Russian letters: 0xC0 and up, with
// 0xA8 and 0xB8 for the two forms of Ё. Scan tests for a digit first, so a name cannot begin with
// one.
bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0xC0 || c == 0xA8 || c == 0xB8;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A recursive descent with one token of lookahead. Each Parse method starts with token_ on the
// first token of its part and returns with token_ on the first token after it. The methods call
// each other from the loosest binding to the tightest: ParseOr, ParseAnd, ParseNot,
// ParseComparison, ParsePrimary. The first mistake ends the parse by an exception.
class TParser {
public:
  // Loads the first token, which Parse expects to find ready. A malformed first token therefore
  // throws from here.
  TParser(const std::string& text, const std::vector<TFilterField>& fields, bool dos866Text)
      : text_(text), fields_(fields), dos866_(dos866Text) {
    Scan();
  }

  // Call once per parser, since it consumes the tokens. The whole text must be used up, and only
  // then is the result's type checked. Fields were noted in the order met, with repeats: 3, 1, 3
  // becomes 1, 3 in used.
  TNode Parse(std::vector<int>& used) {
    const int start = tokenStart_;
    TNode root = ParseOr();
    if (token_ != TToken::End) Fail(tokenStart_, "конец выражения или оператор");
    if (root.Type != TFilterType::Logical) Fail(start, "логическое выражение");
    used.assign(used_.begin(), used_.end());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return root;
  }

private:
  // Positions inside the parser count from 0, reported ones from 1; the shift is made here alone.
  [[noreturn]] void Fail(int position, const std::string& expected) const {
    throw TFilterError{position + 1, expected};
  }

  // Used for field names, function names and dot words alike, so all of them ignore letter case by
  // the same rule.
  std::string Upper(const std::string& name) const {
    std::string upper = name;
    for (char& c : upper)
      c = char(dos866_ ? Dos866TextUpperChar(uint8_t(c)) : AnsiUpperChar(uint8_t(c)));
    return upper;
  }

  // The next token from pos_ into token_, tokenStart_ and its text or value.
  void Scan() {
    while (pos_ < text_.size() && uint8_t(text_[pos_]) <= ' ') ++pos_;
    // Set after the blanks are skipped, so that an error points at the token itself. word_ is
    // emptied here because the name and number branches append to it.
    tokenStart_ = int(pos_);
    word_.clear();
    if (pos_ >= text_.size()) {
      token_ = TToken::End;
      return;
    }
    const char c = text_[pos_];
    // Must come before the dot words: in ".5" the point starts a number, and ScanDotWord would
    // look for a closing dot instead.
    if (IsDigit(c) || (c == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) return ScanNumber();
    if (c == '.') return ScanDotWord();
    if (c == '"' || c == '\'' || c == '[') return ScanText(c == '[' ? ']' : c);
    if (c == '{') return ScanDate();
    if (IsNameByte(uint8_t(c))) {
      while (pos_ < text_.size() && IsNameByte(uint8_t(text_[pos_]))) word_ += text_[pos_++];
      token_ = TToken::Name;
      return;
    }
    // From here on every token begins with a character that is consumed at once; only the
    // operators below may take a second one.
    ++pos_;
    switch (c) {
      case '(': token_ = TToken::Open; return;
      case ')': token_ = TToken::Close; return;
      case ',': token_ = TToken::Comma; return;
      case '-': token_ = TToken::Minus; return;
      case '$':
      case '#': word_ = c; token_ = TToken::Compare; return;
      case '=':
      case '<':
      case '>':
      case '!': {
        word_ = c;
        const char next = pos_ < text_.size() ? text_[pos_] : '\0';
        // Joins "==", "<=", ">=", "!=" and "<>". A "!" without "=" after it is .NOT., so
        // "!DELETED()" scans as Not and then a name.
        if (next == '=' || (c == '<' && next == '>')) word_ += text_[pos_++];
        token_ = word_ == "!" ? TToken::Not : TToken::Compare;
        return;
      }
      default: token_ = TToken::Other; return;
    }
  }

  void ScanNumber() {
    while (pos_ < text_.size() && IsDigit(text_[pos_])) word_ += text_[pos_++];
    // The point belongs to the number only when a digit follows. In "A=5.AND.B=1" the number is 5,
    // and the point is left to begin .AND.
    if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
      word_ += text_[pos_++];
      while (pos_ < text_.size() && IsDigit(text_[pos_])) word_ += text_[pos_++];
    }
    token_ = TToken::Number;
  }

  void ScanDotWord() {
    // The word runs to the next dot. Without one it stays empty and ends in the error below, as an
    // unknown word does. Blanks inside the dots are not removed, so ". AND ." is refused.
    const size_t close = text_.find('.', pos_ + 1);
    std::string word = close == std::string::npos ? std::string() : Upper(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close == std::string::npos ? pos_ : close + 1;
    if (word == "AND") token_ = TToken::And;
    else if (word == "OR") token_ = TToken::Or;
    else if (word == "NOT") token_ = TToken::Not;
    else if (word == "T" || word == "Y" || word == "F" || word == "N") {
      token_ = TToken::Logical;
      flag_ = word == "T" || word == "Y";
    } else {
      Fail(tokenStart_, ".AND., .OR., .NOT., .T. или .F.");
    }
  }

  void ScanText(char quote) {
    // There is no escape for the delimiter: a text containing one kind of quote has to be written
    // in another, as in [it's "so"]. An unclosed text is reported at the end of the expression,
    // where the closing mark is missing.
    const size_t close = text_.find(quote, pos_ + 1);
    if (close == std::string::npos) Fail(int(text_.size()), std::string("закрывающая ") + quote);
    word_ = text_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    token_ = TToken::Text;
  }

  // {^yyyy-mm-dd} or {} with blanks inside.
  void ScanDate() {
    const size_t close = text_.find('}', pos_ + 1);
    if (close == std::string::npos) Fail(int(text_.size()), "закрывающая }");
    std::string inner = text_.substr(pos_ + 1, close - pos_ - 1);
    // Blanks are dropped wherever they stand, so "{ }" is the blank date and "{ ^2024-03-05 }" is
    // read like the form without them.
    inner.erase(std::remove(inner.begin(), inner.end(), ' '), inner.end());
    pos_ = close + 1;
    token_ = TToken::Date;
    date_ = 0;
    if (inner.empty()) return;
    int year = 0, month = 0, day = 0;
    char dash1 = 0, dash2 = 0;
    int used = 0;
    // The size of 11 (the caret and 10 characters) together with used == 10 demands the full form:
    // {^2024-3-05} is refused. %n counts from after the caret. A valid date is packed as in
    // TFilterValue, here 20240305.
    if (inner.size() == 11 && inner[0] == '^' &&
        std::sscanf(inner.c_str() + 1, "%4d%c%2d%c%2d%n", &year, &dash1, &month, &dash2, &day, &used) == 5 &&
        used == 10 && dash1 == '-' && dash2 == '-' && year >= 1 && IsValidDate(year, month, day)) {
      date_ = year * 10000 + month * 100 + day;
      return;
    }
    Fail(tokenStart_, "дата {^гггг-мм-дд}");
  }

  // Checks the current token and moves past it; what is the text reported when another token
  // stands there.
  void Expect(TToken token, const char* what) {
    if (token_ != token) Fail(tokenStart_, what);
    Scan();
  }

  // Always a logical node. The operands' types are the caller's to check, and their order matters
  // to the evaluation.
  static TNode Binary(TFilterOp op, TNode left, TNode right) {
    TNode node;
    node.Op = op;
    node.Type = TFilterType::Logical;
    node.Args.push_back(std::move(left));
    node.Args.push_back(std::move(right));
    return node;
  }

  // Parses one operand with the given method and requires a logical value. The start is kept
  // beforehand because parsing moves tokenStart_ on, and the error should point at the operand's
  // beginning.
  TNode LogicalOperand(TNode (TParser::*parse)()) {
    const int start = tokenStart_;
    TNode operand = (this->*parse)();
    if (operand.Type != TFilterType::Logical) Fail(start, "логическое значение");
    return operand;
  }

  // A value of any type; an operand of .OR. or .AND. must be a logical one.
  TNode ParseOr() {
    // The left side's type matters only if .OR. follows: without it the value passes through
    // unchanged, which lets parentheses and function arguments hold texts, numbers and dates.
    const int start = tokenStart_;
    TNode left = ParseAnd();
    if (token_ == TToken::Or && left.Type != TFilterType::Logical) Fail(start, "логическое значение");
    while (token_ == TToken::Or) {
      Scan();
      // The tree grows to the left: a .OR. b .OR. c becomes (a .OR. b) .OR. c, so the evaluation
      // tests the operands in written order and stops at the first true one.
      left = Binary(TFilterOp::Or, std::move(left), LogicalOperand(&TParser::ParseAnd));
    }
    return left;
  }

  // Works as ParseOr does, one level tighter: in a .OR. b .AND. c this method takes b .AND. c as a
  // whole.
  TNode ParseAnd() {
    const int start = tokenStart_;
    TNode left = ParseNot();
    if (token_ == TToken::And && left.Type != TFilterType::Logical) Fail(start, "логическое значение");
    while (token_ == TToken::And) {
      Scan();
      left = Binary(TFilterOp::And, std::move(left), LogicalOperand(&TParser::ParseNot));
    }
    return left;
  }

  // The operand is parsed by this same method, so .NOT. may be repeated, and it reaches down to a
  // whole comparison: .NOT. A = 1 negates A = 1. The node keeps TNode's default type, Logical.
  TNode ParseNot() {
    if (token_ != TToken::Not) return ParseComparison();
    Scan();
    TNode node;
    node.Op = TFilterOp::Not;
    node.Args.push_back(LogicalOperand(&TParser::ParseNot));
    return node;
  }

  static TFilterOp CompareOp(const std::string& word) {
    if (word == "=") return TFilterOp::Equal;
    if (word == "==") return TFilterOp::Exact;
    if (word == "<>" || word == "#" || word == "!=") return TFilterOp::NotEqual;
    if (word == "<") return TFilterOp::Less;
    if (word == ">") return TFilterOp::Greater;
    if (word == "<=") return TFilterOp::LessEqual;
    if (word == ">=") return TFilterOp::GreaterEqual;
    // Only "$" is left, the last operator Scan gives as Compare. A new operator must be added
    // above, or it would be taken for "$".
    return TFilterOp::Contains;
  }

  // Takes at most one comparison. In 1 < 2 < 3 the second "<" is left over, and Parse reports it
  // as a token where the expression should have ended.
  TNode ParseComparison() {
    TNode left = ParsePrimary();
    if (token_ != TToken::Compare) return left;
    const TFilterOp op = CompareOp(word_);
    Scan();
    const int rightStart = tokenStart_;
    TNode right = ParsePrimary();
    if (op == TFilterOp::Contains && left.Type != TFilterType::Text) Fail(rightStart, "текст слева от $");
    // The evaluation counts on this: Compare and Exactly look only at the left value's type.
    if (right.Type != left.Type) Fail(rightStart, TypeWanted(left.Type));
    return Binary(op, std::move(left), std::move(right));
  }

  TNode ParsePrimary() {
    TNode node;
    node.Op = TFilterOp::Constant;
    switch (token_) {
      // A minus is accepted only directly before a number: -5 is folded into the constant, while
      // -FIELD is an error. There is no subtraction either.
      case TToken::Minus:
        Scan();
        if (token_ != TToken::Number) Fail(tokenStart_, "число");
        node = ParsePrimary();
        node.Constant.Number = -node.Constant.Number;
        return node;
      case TToken::Number:
        node.Type = node.Constant.Type = TFilterType::Number;
        node.Constant.Number = std::strtod(word_.c_str(), nullptr);
        break;
      case TToken::Text:
        node.Type = node.Constant.Type = TFilterType::Text;
        node.Constant.Text = word_;
        break;
      case TToken::Date:
        node.Type = node.Constant.Type = TFilterType::Date;
        node.Constant.Date = date_;
        // The date {} is marked Blank like an empty field, so both count as blank for EMPTY.
        node.Constant.Blank = date_ == 0;
        break;
      case TToken::Logical:
        node.Type = node.Constant.Type = TFilterType::Logical;
        node.Constant.Flag = flag_;
        break;
      case TToken::Open: {
        Scan();
        // Starts again at the loosest level, so parentheses may hold any expression of any type.
        node = ParseOr();
        Expect(TToken::Close, ")");
        return node;
      }
      case TToken::Name: return ParseName();
      default: Fail(tokenStart_, "значение, поле или функция");
    }
    // The literals share this step past their token; the other cases have already moved on and
    // return by themselves.
    Scan();
    return node;
  }

  TNode ParseName() {
    const int start = tokenStart_;
    // The name is copied before Scan, which overwrites word_.
    const std::string name = Upper(word_);
    Scan();
    // The parenthesis alone tells a call from a field, so a field named LEFT can be used beside
    // the function LEFT(...). Blanks before the parenthesis are allowed.
    if (token_ == TToken::Open) return ParseCall(name, start);
    // If two field names differ only in letter case, the first in the list is taken.
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (Upper(fields_[i].Name) != name) continue;
      TNode node;
      node.Op = TFilterOp::Field;
      node.Field = int(i);
      node.Type = fields_[i].Type;
      used_.push_back(int(i));
      return node;
    }
    Fail(start, "имя поля");
  }

  // Entered with token_ on the opening parenthesis; returns past the closing one.
  TNode ParseCall(const std::string& name, int start) {
    const auto& forms = FunctionForms();
    const auto form = std::find_if(forms.begin(), forms.end(), [&](const TFunctionForm& f) { return name == f.Name; });
    if (form == forms.end()) Fail(start, "имя функции");
    Scan();
    TNode node;
    node.Op = TFilterOp::Function;
    node.Function = form->Function;
    node.Type = form->Result;
    // A closing parenthesis ends the list only once Least arguments are there. SUBSTR(A) goes
    // round again and fails for want of a comma, DELETED() never enters the loop, and LEFT(A, 2,
    // 3) fails at its second comma, as Most is reached.
    while (token_ != TToken::Close || int(node.Args.size()) < form->Least) {
      if (int(node.Args.size()) == form->Most) Fail(tokenStart_, ")");
      if (!node.Args.empty()) Expect(TToken::Comma, int(node.Args.size()) < form->Least ? "," : ", или )");
      const int argStart = tokenStart_;
      TNode arg = ParseOr();
      const size_t k = node.Args.size();
      // Functions that list no types, such as EMPTY, skip this check and take any value.
      if (k < form->Takes.size() && arg.Type != form->Takes[k]) Fail(argStart, TypeWanted(form->Takes[k]));
      node.Args.push_back(std::move(arg));
      if (token_ != TToken::Comma && token_ != TToken::Close) Fail(tokenStart_, int(node.Args.size()) < form->Least ? "," : ", или )");
    }
    Scan();
    return node;
  }

  // References to the caller's text and field list, which must outlive the parser.
  const std::string& text_;
  const std::vector<TFilterField>& fields_;
  bool dos866_;
  size_t pos_ = 0;
  TToken token_ = TToken::End;
  int tokenStart_ = 0;
  // The token's content: a name, a number's digits, a text without its quotes or a comparison
  // operator. flag_ and date_ hold the value of a Logical or Date token and mean nothing for other
  // tokens.
  std::string word_;
  bool flag_ = false;
  int32_t date_ = 0;
  std::vector<int> used_;
};

}  // namespace

std::string FilterErrorText(const TFilterError& error) {
  return "Позиция " + std::to_string(error.Position) + ": ожидается " + error.Expected;
}

// The parser is needed only during construction; the tree that remains holds its own constants and
// field indices, so text and fields may go afterwards. If parsing throws, no expression object
// comes into being.
TFilterExpression::TFilterExpression(const std::string& text, const std::vector<TFilterField>& fields,
                                     bool dos866Text)
    : parsed_(std::make_unique<TParsed>()) {
  parsed_->Dos866Text = dos866Text;
  TParser parser(text, fields, dos866Text);
  parsed_->Root = parser.Parse(parsed_->Used);
}

// These are defaulted here because unique_ptr needs the complete TParsed to delete it, and the
// public header only declares that type.
TFilterExpression::~TFilterExpression() = default;
TFilterExpression::TFilterExpression(TFilterExpression&&) noexcept = default;
TFilterExpression& TFilterExpression::operator=(TFilterExpression&&) noexcept = default;

// Here and in Matches the expression must not have been moved from, since a move leaves parsed_
// null.
const std::vector<int>& TFilterExpression::UsedFields() const { return parsed_->Used; }

// The parser accepts only a logical root, so Flag is the whole answer. The tree is only read, and
// one expression can serve any number of records.
bool TFilterExpression::Matches(const TFilterRecord& record) const {
  TFilterValue result;
  EvaluateFilterNode(parsed_->Root, record, parsed_->Dos866Text, result);
  return result.Flag;
}
