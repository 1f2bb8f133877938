// The structure dialog TAlterTableDialog: the grid of the planned fields and the
// edits that change the plan.
#include "ui/dialogs/AlterTableDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "ui/ButtonRow.h"
#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/dialogs/FieldTypeItems.h"

namespace {

constexpr int GridColumns = 5;

}  // namespace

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
  fieldsGrid_->SetColCount(GridColumns);
  fieldsGrid_->SetRowCount(2);
  fieldsGrid_->SetRowSelect(true);
  fieldsGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  const std::array<QString, GridColumns> header = {QStringLiteral("Поля:"), QStringLiteral("Имя"),
                                                   QStringLiteral("Тип"), QStringLiteral("Размер"),
                                                   QStringLiteral("Доп.")};
  for (int c = 0; c < GridColumns; ++c) fieldsGrid_->SetCell(c, 0, header[static_cast<std::size_t>(c)]);
  layout->addWidget(fieldsGrid_, 1);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* form = new QFormLayout(panel);
  nameEdit_ = new QLineEdit(panel);
  nameEdit_->setObjectName(QStringLiteral("E"));
  form->addRow(QStringLiteral("Имя поля:"), nameEdit_);
  typeList_ = new QComboBox(panel);
  typeList_->setObjectName(QStringLiteral("CB"));
  for (const TFieldTypeItem& item : FieldTypeItems(plan_.Binary)) typeList_->addItem(QString::fromLatin1(item.Text));
  form->addRow(QStringLiteral("Тип поля:"), typeList_);
  auto* sizes = new QHBoxLayout;
  sizeEdit_ = new QSpinBox(panel);
  sizeEdit_->setObjectName(QStringLiteral("SE1"));
  // The widest size a format takes; the plan says which sizes a type takes.
  sizeEdit_->setRange(1, 65535);
  sizeEdit_->setValue(10);
  decimalsEdit_ = new QSpinBox(panel);
  decimalsEdit_->setObjectName(QStringLiteral("SE2"));
  decimalsEdit_->setRange(0, 255);
  decimalsEdit_->hide();
  sizes->addWidget(sizeEdit_);
  sizes->addWidget(decimalsEdit_);
  sizes->addStretch(1);
  form->addRow(QStringLiteral("Размер поля:"), sizes);
  layout->addWidget(panel);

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
  connect(typeList_, &QComboBox::currentIndexChanged, this, [this] { ApplyTypePresets(); });
  connect(fieldsGrid_, &TStringGrid::CurrentCellChanged, this,
          [this](int, int row) { GuardedCall(this, [this, row] { ShowFieldOfRow(row); }); });
  connect(addButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { AddField(); }); });
  connect(changeButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { ChangeField(); }); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { DeleteFields(); }); });
  connect(upButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { MoveField(-1); }); });
  connect(downButton_, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { MoveField(1); }); });
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TAlterTableDialog::ShowRows() {
  fieldsGrid_->SetRowCount(std::max(static_cast<int>(plan_.Fields.size()) + 1, 2));
  for (std::size_t i = 0; i < plan_.Fields.size(); ++i) {
    const TAlterField& field = plan_.Fields[i];
    const int row = static_cast<int>(i) + 1;
    const int item = FieldTypeItemOf(field.Type, plan_.Binary);
    fieldsGrid_->SetCell(0, row, QString());
    fieldsGrid_->SetCell(1, row, FromCp1251(field.Name));
    // A type letter that no item offers (a table of another program) shows as it is.
    fieldsGrid_->SetCell(2, row, item >= 0 ? typeList_->itemText(item)
                                           : QStringLiteral("(") + QString::fromLatin1(&field.Type, 1) + u')');
    fieldsGrid_->SetCell(3, row, QString::number(field.Length));
    fieldsGrid_->SetCell(4, row, QString::number(field.Decimals));
  }
}

int TAlterTableDialog::CurrentField() const {
  const int row = fieldsGrid_->Row();
  return row >= 1 && row <= static_cast<int>(plan_.Fields.size()) ? row - 1 : -1;
}

void TAlterTableDialog::ShowFieldOfRow(int row) {
  if (row < 1 || row > static_cast<int>(plan_.Fields.size())) return;
  const TAlterField& field = plan_.Fields[static_cast<std::size_t>(row - 1)];
  nameEdit_->setText(FromCp1251(field.Name));
  typeList_->setCurrentIndex(FieldTypeItemOf(field.Type, plan_.Binary));
  ApplyTypePresets();
  // After the type's presets, so that the field's own sizes win.
  sizeEdit_->setValue(field.Length);
  decimalsEdit_->setValue(field.Decimals);
}

void TAlterTableDialog::ApplyTypePresets() {
  const int index = typeList_->currentIndex();
  if (index < 0) {
    sizeEdit_->setVisible(true);
    decimalsEdit_->setVisible(false);
    return;
  }
  const TFieldTypeItem& item = FieldTypeItems(plan_.Binary)[static_cast<std::size_t>(index)];
  sizeEdit_->setVisible(item.SizeShown);
  decimalsEdit_->setVisible(item.DecimalsShown);
  sizeEdit_->setValue(item.Size);
  decimalsEdit_->setValue(item.Decimals);
}

TAlterTableDialog::TTypedSize TAlterTableDialog::InputSize() const {
  sizeEdit_->interpretText();
  decimalsEdit_->interpretText();
  TTypedSize typed;
  const int index = typeList_->currentIndex();
  if (index < 0) return typed;
  const TFieldTypeItem& item = FieldTypeItems(plan_.Binary)[static_cast<std::size_t>(index)];
  typed.Type = item.Letter;
  typed.SizeShown = item.SizeShown;
  if (item.SizeShown) typed.Length = static_cast<uint16_t>(sizeEdit_->value());
  if (item.DecimalsShown) typed.Decimals = static_cast<uint8_t>(decimalsEdit_->value());
  return typed;
}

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
  const std::string name = StoredFieldName(nameEdit_->text());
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
  const bool renamed = nameEdit_->text() != FromCp1251(old.Name);
  const std::string name = renamed ? StoredFieldName(nameEdit_->text()) : old.Name;
  Edit([&](TAlterPlan& plan) {
    if (renamed) RenamePlanField(plan, old.Name, name);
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
  if (index < 0 || target < 0 || target >= static_cast<int>(plan_.Fields.size())) return;
  const std::string name = plan_.Fields[static_cast<std::size_t>(index)].Name;
  if (Edit([&](TAlterPlan& plan) { MovePlanField(plan, name, static_cast<std::size_t>(target)); }))
    fieldsGrid_->SetRow(target + 1);
}
