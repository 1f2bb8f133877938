// The step that stores a value's text into a field of a new record as the value
// checker (CheckFieldValue) takes it, shared by the writers that carry values over from
// elsewhere (the structure change, the import), and the losses they report: the
// values cut to fit, rounded to fewer decimals, or left blank because the field
// cannot take them. Texts are code page 1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"

// One value the change cuts (Cut) or cannot convert and leaves blank.
struct TValueLoss {
  uint32_t Record = 0;    // from 1
  std::string Field;      // the new field's name
  std::string OldText;    // as the window shows it now
  std::string NewText;    // as it will be stored (empty when blank)
  bool Cut = false;
};

// The values a change (or an import) loses: how many, and the first of them.
struct TLossPreview {
  uint64_t Count = 0;
  std::vector<TValueLoss> First;  // at most FirstLossesShown, in record order
  void Note(TValueLoss loss);
};
inline constexpr size_t FirstLossesShown = 100;

// Checks text (1251, as the window shows a value) for field to of a table of the
// format and family, notes what the field cannot take whole as the losses of
// record, and with a target (open for writing, its buffer holding the new record)
// stores what the field takes: the value, a cut text, or nothing (a blank); a memo
// field takes any text whole. The binary types of the FoxPro and dBase 7 families
// are checked before any store, so that a preview (no target) lists their losses
// too: integers (I, +) within 32 bits, currency (Y) as a number of 4 decimals,
// doubles (B, O) as any number, date-times (T, @) as dd.mm.yyyy [hh:mm[:ss]],
// varchar (V) within its length. A number rounded to fewer decimals counts as cut;
// a value the family's codec still refuses as it stores it is left blank and noted.
// A loss shows shown as the old text (nullptr: text).
void StoreCheckedText(const std::string& text, const TDBF_Field& to, bool binary, TTableFamily family,
                      uint32_t record, TLossPreview& losses, TDBF_Data* target,
                      const std::string* shown = nullptr);
