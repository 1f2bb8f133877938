// The structure dialog TAlterTableDialog ("Структура таблицы"): the table's fields in
// a grid like the create-table dialog's, which the user adds to, deletes from,
// renames, reorders (up, down), widens or narrows, or gives another type or other
// decimals. Every edit goes through the plan's edit functions (operations/AlterPlan.h):
// a refused edit shows its reason and leaves the plan as it was. OK accepts the plan,
// Cancel (and Escape) rejects it; the dialog itself writes nothing.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "operations/AlterPlan.h"
#include "ui/dialogs/FieldInputs.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TStringGrid;

class TAlterTableDialog : public QDialog {
  Q_OBJECT
public:
  // plan: the table's fields as they are (PlanOfTable); its format sets the types
  // offered.
  explicit TAlterTableDialog(TAlterPlan plan, QWidget* parent = nullptr);

  // The plan with every accepted edit.
  const TAlterPlan& Plan() const { return plan_; }

  // Grid row r (from 1) shows plan field r - 1: "Имя", "Тип", "Размер", "Доп.".
  TStringGrid* FieldsGrid() const { return fieldsGrid_; }
  QLineEdit* NameEdit() const { return inputs_.Name; }
  QComboBox* TypeList() const { return inputs_.Type; }
  QSpinBox* SizeEdit() const { return inputs_.Size; }
  QSpinBox* DecimalsEdit() const { return inputs_.Decimals; }

private:
  void BuildControls();
  void ConnectHandlers();
  // The inputs take grid row row's field.
  void ShowFieldOfRow(int row);
  void ShowRows();
  // "Добавить": a new field from the inputs, at the end.
  void AddField();
  // "Изменить": the current row's field takes the inputs' name, type and size.
  void ChangeField();
  // "Удалить": the selected rows' fields.
  void DeleteFields();
  // "Вверх" (step -1), "Вниз" (step 1): the current row's field one place on.
  void MoveField(int step);
  // Runs edit on a copy of the plan, which replaces the plan when no edit refuses;
  // a refusal (EDbfError) is shown. True when applied.
  bool Edit(const std::function<void(TAlterPlan&)>& edit);
  // The current row's plan field index; -1 when no field row is current.
  int CurrentField() const;
  // The type letter, length and decimals the inputs give (0 for the sizes a type
  // does not show: the type's own).
  struct TTypedSize {
    char Type = 0;
    bool SizeShown = false;
    uint16_t Length = 0;
    uint8_t Decimals = 0;
  };
  TTypedSize InputSize() const;

  TAlterPlan plan_;
  TStringGrid* fieldsGrid_ = nullptr;
  TFieldInputs inputs_;  // name, type, size and decimals
  QPushButton* addButton_ = nullptr;
  QPushButton* changeButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* upButton_ = nullptr;
  QPushButton* downButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
