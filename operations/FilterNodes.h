// The parsed form of a filter expression: a tree of typed nodes, shared by the
// parser (FilterParse.cpp) and the evaluation (FilterEval.cpp).
#pragma once

#include <vector>

#include "operations/FilterExpression.h"

enum class TFilterOp : uint8_t {
  Constant, Field, Not, And, Or,
  Equal, Exact, NotEqual, Less, Greater, LessEqual, GreaterEqual, Contains,
  Function
};

enum class TFilterFunction : uint8_t {
  Upper, Lower, Trim, LTrim, AllTrim, Substr, Left, Right, Len, Val, Str, Dtos, Ctod,
  Year, Month, Day, Empty, Deleted, Recno
};

struct TFilterExpression::TNode {
  TFilterOp Op = TFilterOp::Constant;
  TFilterFunction Function = TFilterFunction::Upper;
  TFilterType Type = TFilterType::Logical;  // of the node's result
  TFilterValue Constant;                    // Op Constant
  int Field = -1;                           // Op Field
  std::vector<TNode> Args;                  // operands, arguments
};

struct TFilterExpression::TParsed {
  TNode Root;
  std::vector<int> Used;
  bool Dos866Text = false;
};

// The value of node for record (FilterEval.cpp).
void EvaluateFilterNode(const TFilterExpression::TNode& node, const TFilterRecord& record,
                        bool dos866Text, TFilterValue& out);
// The date of "dd.mm.yyyy" (also d.m.yyyy, blanks around it), 0 when it names none.
int32_t FilterDateOfText(const std::string& text);
