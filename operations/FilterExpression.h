// The filter expression of a view and of the export's --where: an xBase expression
// over a record's fields, parsed once and tested against each record. Needs no Qt.
//
// The syntax:
//   - field names (any letter case), texts in "..", '..' or [..], numbers (12, 3.5),
//     dates {^2024-03-05} and {} (the blank date), logicals .T. and .F.;
//   - comparisons = == <> # != < > <= >= and $ ("a" $ b: a occurs in b), logic .AND.
//     .OR. .NOT. (also !), parentheses; .NOT. binds tighter than .AND., which binds
//     tighter than .OR.; comparisons bind tighter than all three;
//   - the functions UPPER LOWER TRIM RTRIM LTRIM ALLTRIM SUBSTR LEFT RIGHT LEN VAL STR
//     DTOS CTOD YEAR MONTH DAY EMPTY DELETED() RECNO().
// Texts compare as xBase compares them with its exact mode off: a = b when a begins
// with b without b's trailing blanks, == when they are the same text, < and > byte by
// byte (code page 1251) with the shorter padded by blanks. A field's text holds its
// trailing blanks (TRIM removes them). The types are checked when the expression is
// parsed: a comparison takes two values of one type, .AND. two logicals.
//
// Texts, names and the expression itself are code page 1251 bytes; one byte is one
// character, so a position counts bytes from 1. UPPER, LOWER and the letter case of
// names follow the table's text: for an 866 table only the letters 866 has.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class TFilterType : uint8_t { Text, Number, Date, Logical };

// One value of an expression. Date: year × 10000 + month × 100 + day, 0 the blank
// date. Blank: a field whose stored value is blank (EMPTY is true for it).
struct TFilterValue {
  TFilterType Type = TFilterType::Logical;
  std::string Text;
  double Number = 0;
  int32_t Date = 0;
  bool Flag = false;
  bool Blank = false;
};

// A field an expression may name.
struct TFilterField {
  std::string Name;  // code page 1251
  TFilterType Type = TFilterType::Text;
};

// The record an expression is tested against.
class TFilterRecord {
public:
  virtual ~TFilterRecord() = default;
  // The value of field (an index into the parse's field list) into value: the field's
  // type, texts in code page 1251 with their trailing blanks.
  virtual void FieldValue(int field, TFilterValue& value) const = 0;
  virtual uint32_t RecordNumber() const = 0;
  virtual bool Deleted() const = 0;
};

// Where an expression is wrong and what was expected there (Russian, UTF-8: ")",
// "имя поля"). Position counts from 1; the text's length + 1 is its end.
struct TFilterError {
  int Position = 1;
  std::string Expected;
};

// "Позиция N: ожидается ..." (UTF-8).
std::string FilterErrorText(const TFilterError& error);

class TFilterExpression {
public:
  // Parses text against fields; the letter case of texts is that of 866 text
  // (dos866Text) or of 1251 text. Throws TFilterError.
  TFilterExpression(const std::string& text, const std::vector<TFilterField>& fields, bool dos866Text);
  ~TFilterExpression();
  TFilterExpression(TFilterExpression&&) noexcept;
  TFilterExpression& operator=(TFilterExpression&&) noexcept;

  // The fields the expression reads (indices into the parse's list, ascending).
  const std::vector<int>& UsedFields() const;
  // Whether record matches. Reads only the fields in UsedFields; never throws for a
  // value (a text VAL cannot read gives 0, a date CTOD cannot read the blank date).
  bool Matches(const TFilterRecord& record) const;

  struct TNode;

private:
  struct TParsed;
  std::unique_ptr<TParsed> parsed_;
};
