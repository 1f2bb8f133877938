// The field types a user picks in the create-table and structure dialogs: each
// item's text, the type letter it stands for, and the size inputs it shows with
// their presets; and the field name as the table stores what the user typed.
#pragma once

#include <QString>

#include <span>
#include <string>

struct TFieldTypeItem {
  const char* Text;
  char Letter;
  bool SizeShown;
  bool DecimalsShown;
  int Size;
  int Decimals;
};

// The text format's items (C N L D M F, the create-table dialog's list in its
// order), followed for the binary format by its own types (B I T P d).
std::span<const TFieldTypeItem> FieldTypeItems(bool binary);
// The index of letter's item among FieldTypeItems(binary); -1 when none offers it.
int FieldTypeItemOf(char letter, bool binary);

// The field name as the table stores it: 1251 bytes with only a to z upper-cased, so
// that Cyrillic letters stay as typed (and are refused by the name check).
std::string StoredFieldName(const QString& text);
