// The structure dialog TAlterTableDialog: the grid of the planned fields and the
// edits that change the plan.
#include "ui/dialogs/AlterTableDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "ui/ButtonRow.h"
#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"

// Lets the user change a planned table structure held in plan_, shown as a grid with one row per
// field and a set of inputs for the field being edited. Moving to a grid row copies that field
// into the inputs. The buttons read the inputs or the selection, then pass a change to Edit, which
// tries it on a copy of the plan and redraws the grid only when it succeeds. Grid row r stands for
// plan_.Fields[r - 1], row 0 being the header. The controls must exist before the handlers are
// connected and the rows are shown.
TAlterTableDialog::TAlterTableDialog(TAlterPlan plan, QWidget* parent) : QDialog(parent), plan_(std::move(plan)) {
  setObjectName(QStringLiteral("AlterTableDialog"));
  setWindowTitle(QStringLiteral("Структура таблицы"));
  setMinimumSize(460, 320);
  BuildControls();
  ConnectHandlers();
  ShowRows();
}

void TAlterTableDialog::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  fieldsGrid_ = new TStringGrid(this);
  fieldsGrid_->setObjectName(QStringLiteral("SG"));
  ShowFieldGridHeader(fieldsGrid_);
  fieldsGrid_->SetRowCount(2);
  fieldsGrid_->SetRowSelect(true);
  // One unbroken block of rows can be selected, so DeleteFields can take the selection as a single
  // range from Top to Bottom.
  fieldsGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  layout->addWidget(fieldsGrid_, 1);

  // The widest sizes a format takes; the plan says which sizes a type takes.
  inputs_ = MakeFieldInputs(this, plan_.Binary, 65535, 255);
  layout->addWidget(inputs_.Panel);

  TButtonRow edits(this);
  addButton_ = edits.Add("AddButton", QStringLiteral("Добавить"));
  changeButton_ = edits.Add("ChangeButton", QStringLiteral("Изменить"));
  deleteButton_ = edits.Add("DeleteButton", QStringLiteral("Удалить"));
  upButton_ = edits.Add("UpButton", QStringLiteral("Вверх"));
  downButton_ = edits.Add("DownButton", QStringLiteral("Вниз"));
  edits.AddStretch();
  layout->addLayout(edits.Layout());
  TButtonRow closing(this);
  closing.AddStretch();
  okButton_ = closing.Add("OkButton", QStringLiteral("OK"));
  cancelButton_ = closing.Add("CancelButton", QStringLiteral("Отмена"));
  layout->addLayout(closing.Layout());
}

void TAlterTableDialog::ConnectHandlers() {
  connect(inputs_.Type, &QComboBox::currentIndexChanged, this, [this] { inputs_.ApplyTypePresets(); });
  connect(fieldsGrid_, &TStringGrid::CurrentCellChanged, this,
          [this](int, int row) { GuardedCall(this, [this, row] { ShowFieldOfRow(row); }); });
  connect(addButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { AddField(); }); });
  connect(changeButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { ChangeField(); }); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { DeleteFields(); }); });
  connect(upButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { MoveField(-1); }); });
  connect(downButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { MoveField(1); }); });
  // Neither closing button touches plan_: accepted edits are already in it, so only the dialog's
  // result tells OK from cancel.
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TAlterTableDialog::ShowRows() {
  // At least one row stays below the header, even for an empty plan: 3 fields give 4 rows, 0
  // fields give 2. That spare row has no field behind it, so code that turns a row into an index
  // must check the range.
  fieldsGrid_->SetRowCount(std::max(static_cast<int>(plan_.Fields.size()) + 1, 2));
  for (std::size_t i = 0; i < plan_.Fields.size(); ++i) {
    const TAlterField& field = plan_.Fields[i];
    const int row = static_cast<int>(i) + 1;
    const int item = FieldTypeItemOf(field.Type, plan_.Binary);
    fieldsGrid_->SetCell(0, row, QString());
    fieldsGrid_->SetCell(1, row, FromCp1251(field.Name));
    // A type letter that no item offers (a table of another program) shows as it is.
    fieldsGrid_->SetCell(2, row, item >= 0 ? inputs_.Type->itemText(item)
                                           : QStringLiteral("(") + QString::fromLatin1(&field.Type, 1) + u')');
    fieldsGrid_->SetCell(3, row, QString::number(field.Length));
    fieldsGrid_->SetCell(4, row, QString::number(field.Decimals));
  }
}

// Gives an index into plan_.Fields, or -1 on the header or the spare row of an empty plan. With 3
// fields, row 3 gives 2.
int TAlterTableDialog::CurrentField() const {
  const int row = fieldsGrid_->Row();
  return row >= 1 && row <= static_cast<int>(plan_.Fields.size()) ? row - 1 : -1;
}

void TAlterTableDialog::ShowFieldOfRow(int row) {
  if (row < 1 || row > static_cast<int>(plan_.Fields.size())) return;
  const TAlterField& field = plan_.Fields[static_cast<std::size_t>(row - 1)];
  inputs_.Name->setText(FromCp1251(field.Name));
  // A type letter without an item gives a negative index, which leaves the combo box with nothing
  // chosen. The presets are then applied directly, because currentIndexChanged stays silent when
  // the type is the same as before.
  inputs_.Type->setCurrentIndex(FieldTypeItemOf(field.Type, plan_.Binary));
  inputs_.ApplyTypePresets();
  // After the type's presets, so that the field's own sizes win.
  inputs_.Size->setValue(field.Length);
  inputs_.Decimals->setValue(field.Decimals);
}

TAlterTableDialog::TTypedSize TAlterTableDialog::InputSize() const {
  // Text still being typed in a spin box is taken over first, so that value() matches what the
  // user sees.
  inputs_.Size->interpretText();
  inputs_.Decimals->interpretText();
  TTypedSize typed;
  const TFieldTypeItem* item = inputs_.ChosenItem();
  if (!item) return typed;
  typed.Type = item->Letter;
  typed.SizeShown = item->SizeShown;
  if (item->SizeShown) typed.Length = static_cast<uint16_t>(inputs_.Size->value());
  if (item->DecimalsShown) typed.Decimals = static_cast<uint8_t>(inputs_.Decimals->value());
  return typed;
}

// Runs edit on a copy, so a change made of several steps is taken whole or not at all. An
// EDbfError is shown here and gives false; another exception passes on to the caller, also with
// plan_ unchanged.
bool TAlterTableDialog::Edit(const std::function<void(TAlterPlan&)>& edit) {
  TAlterPlan changed = plan_;
  try {
    edit(changed);
  } catch (const EDbfError& e) {
    ShowMessage(this, FromCp1251(e.what()));
    return false;
  }
  plan_ = std::move(changed);
  ShowRows();
  return true;
}

void TAlterTableDialog::AddField() {
  const TTypedSize typed = InputSize();
  const std::string name = StoredFieldName(inputs_.Name->text());
  if (typed.Type == 0) return ShowMessage(this, QStringLiteral("Выберите тип поля."));
  if (Edit([&](TAlterPlan& plan) { AddPlanField(plan, name, typed.Type, typed.Length, typed.Decimals); }))
    fieldsGrid_->SetRow(static_cast<int>(plan_.Fields.size()));
}

void TAlterTableDialog::ChangeField() {
  const int index = CurrentField();
  if (index < 0) return;
  const TAlterField old = plan_.Fields[static_cast<std::size_t>(index)];
  const TTypedSize typed = InputSize();
  // A name left as the grid shows it stays as stored, also one in lower case.
  const bool renamed = inputs_.Name->text() != FromCp1251(old.Name);
  const std::string name = renamed ? StoredFieldName(inputs_.Name->text()) : old.Name;
  Edit([&](TAlterPlan& plan) {
    // Renaming comes first because the later steps look the field up by its new name.
    if (renamed) RenamePlanField(plan, old.Name, name);
    // A new type brings its sizes along, so resizing is only for an unchanged type: going from
    // length 10 to 12 within one type resizes. With no type chosen the stored type is kept.
    if (typed.Type != 0 && typed.Type != old.Type)
      RetypePlanField(plan, name, typed.Type, typed.Length, typed.Decimals);
    else if (typed.SizeShown && (typed.Length != old.Length || typed.Decimals != old.Decimals))
      ResizePlanField(plan, name, typed.Length, typed.Decimals);
  });
  fieldsGrid_->SetRow(index + 1);
}

void TAlterTableDialog::DeleteFields() {
  const TGridRect range = fieldsGrid_->Selection();
  const int top = std::max(range.Top, 1);
  const int last = std::min(range.Bottom, static_cast<int>(plan_.Fields.size()));
  if (last < top) return;
  // Names are gathered before anything is dropped, since each removal shifts the positions of the
  // fields after it.
  std::vector<std::string> names;
  for (int row = top; row <= last; ++row) names.push_back(plan_.Fields[static_cast<std::size_t>(row - 1)].Name);
  if (Edit([&](TAlterPlan& plan) {
        for (const std::string& name : names) DropPlanField(plan, name);
      }))
    fieldsGrid_->SetRow(std::min(top, static_cast<int>(plan_.Fields.size())));
}

void TAlterTableDialog::MoveField(int step) {
  const int index = CurrentField();
  const int target = index + step;
  // The index needs its own check: with no current field, -1 and a step of 1 give target 0, which
  // looks valid. Moving the first field up gives -1 and does nothing.
  if (index < 0 || target < 0 || target >= static_cast<int>(plan_.Fields.size())) return;
  const std::string name = plan_.Fields[static_cast<std::size_t>(index)].Name;
  if (Edit([&](TAlterPlan& plan) { MovePlanField(plan, name, static_cast<std::size_t>(target)); }))
    fieldsGrid_->SetRow(target + 1);
}
