// The inputs of one field in the create-table and structure dialogs: the field
// types a user picks (each item's text, the type letter it stands for, the size
// inputs it shows with their presets), the panel of name, type, size and decimals
// inputs, and the field name as the table stores what the user typed.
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

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;
class TStringGrid;

// The inputs of one field, made by MakeFieldInputs.
struct TFieldInputs {
  QFrame* Panel = nullptr;
  QLineEdit* Name = nullptr;
  QComboBox* Type = nullptr;
  QLabel* SizeLabel = nullptr;
  QSpinBox* Size = nullptr;
  QSpinBox* Decimals = nullptr;
  bool Binary = false;

  // The chosen type's item shows or hides the size and decimals and sets their
  // presets; with no type chosen the size shows alone, as it is.
  void ApplyTypePresets();
  // The chosen type's item; null when none is chosen.
  const TFieldTypeItem* ChosenItem() const;
};

// A framed panel of owner: "Имя поля:" (objectName "E", no length limit: a longer
// name is said, not cut), "Тип поля:" ("CB", FieldTypeItems(binary)), "Размер поля:"
// with the size ("SE1", 1 to largestSize, 10) and the decimals ("SE2", 0 to
// largestDecimals, hidden). The size row keeps its room while hidden (L, D, M), so
// the name and type inputs above it stay where the user aims.
TFieldInputs MakeFieldInputs(QWidget* owner, bool binary, int largestSize, int largestDecimals);

// Sets grid's five columns and its header row: "Поля:", "Имя", "Тип", "Размер", "Доп.".
void ShowFieldGridHeader(TStringGrid* grid);
