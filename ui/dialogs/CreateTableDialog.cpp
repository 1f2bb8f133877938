// The create-table dialog TCreateTableDialog: the field rows and the creation of the table.
#include "ui/dialogs/CreateTableDialog.h"

#include "ui/dialogs/FieldInputs.h"

#include "engine/FieldDesign.h"
#include "engine/TableLayout.h"
#include "ui/ButtonRow.h"
#include "ui/ErrorGuard.h"
#include "ui/TableFileDialog.h"
#include "ui/FocusReturn.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

QString DefaultSaveDialog(QWidget* parent) {
  return AskTableToSave(parent, QStringLiteral("."), QStringLiteral("DBF (*.dbf);;All (*)"));
}

bool IsEnterKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TCreateTableDialog::TCreateTableDialog(QWidget* parent)
    : QDialog(parent), saveDialog_(DefaultSaveDialog) {
  setObjectName(QStringLiteral("Form8"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(QStringLiteral("Создание БД"));
  setMinimumSize(460, 200);
  BuildControls();
  FormCreate();
  ConnectHandlers();
}

void TCreateTableDialog::SetSaveDialog(TSaveDialog saveDialog) {
  saveDialog_ = std::move(saveDialog);
}

void TCreateTableDialog::SetOpenTable(TOpenTable openTable) { openTable_ = std::move(openTable); }

void TCreateTableDialog::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  fieldsGrid_ = new TStringGrid(this);
  fieldsGrid_->setObjectName(QStringLiteral("SG"));
  fieldsGrid_->SetRowCount(2);
  fieldsGrid_->SetRowSelect(true);
  // One block of rows at a time, as Delete removes the rows from top to bottom.
  fieldsGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  fieldsGrid_->SetRowsMovable(true);
  // No row is current until the user selects one: taking the focus alone (when the
  // mouse leaves the name input) would make the first row current, and its values
  // would replace what the user is typing.
  fieldsGrid_->setCurrentIndex(QModelIndex());
  layout->addWidget(fieldsGrid_, 1);

  inputs_ = MakeFieldInputs(this, false, 255, 30);
  layout->addWidget(inputs_.Panel);

  // Enter in the inputs adds or changes a field; the row's buttons are not default.
  TButtonRow buttons(this);
  addButton_ = buttons.Add("Button3", QStringLiteral("Добавить"));
  changeButton_ = buttons.Add("Button4", QStringLiteral("Изменить"));
  deleteButton_ = buttons.Add("Button5", QStringLiteral("Удалить"));
  buttons.AddStretch();
  createButton_ = buttons.Add("Button1", QStringLiteral("Создать"));
  closeButton_ = buttons.Add("Button2", QStringLiteral("Закрыть"));
  for (QPushButton* b : {addButton_, changeButton_, deleteButton_, createButton_})
    b->setEnabled(false);
  layout->addLayout(buttons.Layout());
}

void TCreateTableDialog::FormCreate() {
  ShowFieldGridHeader(fieldsGrid_);
  editMode_ = false;
}

void TCreateTableDialog::ConnectHandlers() {
  connect(inputs_.Name, &QLineEdit::textChanged, this, &TCreateTableDialog::UpdateAddButton);
  connect(inputs_.Type, &QComboBox::currentIndexChanged, this, &TCreateTableDialog::ApplyTypePresets);
  connect(createButton_, &QPushButton::clicked, this, &TCreateTableDialog::CreateTable);
  connect(closeButton_, &QPushButton::clicked, this, &TCreateTableDialog::CloseDialog);
  connect(addButton_, &QPushButton::clicked, this, &TCreateTableDialog::AddFieldRow);
  connect(changeButton_, &QPushButton::clicked, this, &TCreateTableDialog::ChangeFieldRow);
  connect(deleteButton_, &QPushButton::clicked, this, &TCreateTableDialog::DeleteFieldRows);
  connect(fieldsGrid_, &TStringGrid::CurrentCellChanged, this, &TCreateTableDialog::ShowFieldRow);
  connect(fieldsGrid_->verticalHeader(), &QHeaderView::sectionMoved, this,
          &TCreateTableDialog::KeepRowsInShownOrder);
  connect(fieldsGrid_, &TStringGrid::MouseEntered, this, [this] { fieldsGrid_->setFocus(); });
  for (QWidget* input :
       std::initializer_list<QWidget*>{inputs_.Name, inputs_.Type, inputs_.Size, inputs_.Decimals})
    input->installEventFilter(this);
}

bool TCreateTableDialog::eventFilter(QObject* watched, QEvent* event) {
  if (IsEnterKey(event)) {
    // Each press reaches the input once here, so every Enter acts once; the key then
    // goes on to the input (a spin edit takes its typed value on Enter).
    GuardedCall(this, [this] { AddOrChangeField(); });
  } else if (watched == inputs_.Name || watched == inputs_.Type) {
    // Focus follows the mouse: the input under it, else the grid. The open list of
    // inputs_.Type lies outside inputs_.Type; leaving for it keeps the focus.
    if (event->type() == QEvent::Enter)
      static_cast<QWidget*>(watched)->setFocus();
    else if (event->type() == QEvent::Leave &&
             !(watched == inputs_.Type && inputs_.Type->view()->isVisible()))
      fieldsGrid_->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

void TCreateTableDialog::UpdateButtons() {
  const bool any = !fields_.empty();
  for (QPushButton* b : {changeButton_, deleteButton_, createButton_}) b->setEnabled(any);
  UpdateAddButton();
}

void TCreateTableDialog::UpdateAddButton() {
  addButton_->setEnabled(!inputs_.Name->text().isEmpty() && fields_.size() < MaxFieldCount);
}

void TCreateTableDialog::ApplyTypePresets() {
  if (inputs_.Type->currentIndex() < 0) return;
  inputs_.ApplyTypePresets();
}

void TCreateTableDialog::FillRow(int row) {
  inputs_.Size->interpretText();
  inputs_.Decimals->interpretText();
  fields_[static_cast<std::size_t>(row - 1)] = {inputs_.Name->text(), inputs_.Type->currentIndex(),
                                                inputs_.Size->value(), inputs_.Decimals->value()};
  ShowRow(row);
}

void TCreateTableDialog::ShowRow(int row) {
  const bool designed = row >= 1 && row <= static_cast<int>(fields_.size());
  const TDesignedField field =
      designed ? fields_[static_cast<std::size_t>(row - 1)] : TDesignedField{};
  fieldsGrid_->SetCell(0, row, QString());
  fieldsGrid_->SetCell(1, row, field.Name);
  fieldsGrid_->SetCell(2, row, designed ? inputs_.Type->itemText(field.TypeItem) : QString());
  fieldsGrid_->SetCell(3, row, designed ? QString::number(field.Size) : QString());
  fieldsGrid_->SetCell(4, row, designed ? QString::number(field.Decimals) : QString());
}

void TCreateTableDialog::ShowRows() {
  fieldsGrid_->SetRowCount(std::max(static_cast<int>(fields_.size()) + 1, 2));
  for (int row = 1; row < fieldsGrid_->RowCount(); ++row) ShowRow(row);
}

QString TCreateTableDialog::NameProblem(const QString& name, int ownRow) const {
  std::vector<std::string> others;
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (static_cast<int>(i) + 1 != ownRow) others.push_back(ToCp1251(fields_[i].Name));
  // A character 1251 lacks becomes "?", which no name takes either.
  return FromCp1251(FieldNameProblem(ToCp1251(name), others));
}

bool TCreateTableDialog::NameAccepted(int ownRow) {
  const QString problem = NameProblem(inputs_.Name->text(), ownRow);
  if (problem.isEmpty()) return true;
  ShowMessage(this, problem);
  return false;
}

void TCreateTableDialog::AddFieldRow() {
  GuardedCall(this, [this] {
    if (fields_.size() == MaxFieldCount) return;
    if (!NameAccepted(0)) return;
    fields_.emplace_back();
    fieldsGrid_->SetRowCount(static_cast<int>(fields_.size()) + 1);
    FillRow(static_cast<int>(fields_.size()));
    UpdateButtons();
  });
}

void TCreateTableDialog::ChangeFieldRow() {
  GuardedCall(this, [this] {
    const int row = fieldsGrid_->Row();
    if (row >= 1 && row <= static_cast<int>(fields_.size()) && NameAccepted(row)) FillRow(row);
  });
}

void TCreateTableDialog::DeleteFieldRows() {
  GuardedCall(this, [this] {
    const TGridRect range = fieldsGrid_->Selection();
    const int top = std::max(range.Top, 1);
    const int last = std::min(range.Bottom, static_cast<int>(fields_.size()));
    if (last < top) return;
    fields_.erase(fields_.begin() + (top - 1), fields_.begin() + last);
    ShowRows();
    UpdateButtons();
  });
}

void TCreateTableDialog::ShowFieldRow(int, int row) {
  GuardedCall(this, [this, row] {
    editMode_ = !fields_.empty();
    if (!editMode_ || row < 1 || row > static_cast<int>(fields_.size())) return;
    const TDesignedField& field = fields_[static_cast<std::size_t>(row - 1)];
    inputs_.Name->setText(field.Name);
    inputs_.Type->setCurrentIndex(field.TypeItem);
    ApplyTypePresets();
    // After the type's presets, so that the row's own values win.
    inputs_.Size->setValue(field.Size);
    inputs_.Decimals->setValue(field.Decimals);
  });
}

void TCreateTableDialog::KeepRowsInShownOrder(int, int, int newVisualIndex) {
  if (movingRows_) return;
  GuardedCall(this, [this, newVisualIndex] {
    // The fields take the order shown and the header's own order is undone, so that
    // grid row r is always the r-th row the user sees and field r - 1: Change,
    // Delete and Create all address rows by that number.
    std::vector<TDesignedField> shown;
    for (int visual = 1; visual < fieldsGrid_->RowCount(); ++visual) {
      const int logical = fieldsGrid_->LogicalRow(visual);
      if (logical >= 1 && logical <= static_cast<int>(fields_.size()))
        shown.push_back(fields_[static_cast<std::size_t>(logical - 1)]);
    }
    fields_ = std::move(shown);
    QHeaderView* header = fieldsGrid_->verticalHeader();
    movingRows_ = true;
    for (int logical = 0; logical < header->count(); ++logical)
      header->moveSection(header->visualIndex(logical), logical);
    movingRows_ = false;
    ShowRows();
    fieldsGrid_->SetRow(newVisualIndex + 1);
  });
}

void TCreateTableDialog::AddOrChangeField() {
  // Change needs a field row to work on; with none left, Enter adds.
  if (editMode_ && !fields_.empty())
    ChangeFieldRow();
  else
    AddFieldRow();
}

TDBF_Fields TCreateTableDialog::FieldList() const {
  TDBF_Fields list;
  ClearFieldList(list);
  for (const TDesignedField& field : fields_) {
    const std::span<const TFieldTypeItem> items = FieldTypeItems(false);
    const char type = field.TypeItem >= 0 && field.TypeItem < static_cast<int>(items.size())
                          ? items[static_cast<std::size_t>(field.TypeItem)].Letter
                          : ' ';
    AddField(list, StoredFieldName(field.Name), type, static_cast<uint16_t>(field.Size),
             static_cast<uint8_t>(std::clamp(field.Decimals, 0, 255)), false);
  }
  return list;
}

bool TCreateTableDialog::MayReplace(const QString& basePath, const TDBF_Fields& list) {
  const bool hasMemo = std::any_of(list.Items.begin(), list.Items.end(), [](const TDBF_Field& f) {
    return f.FieldType == 'M' || f.FieldType == 'B';
  });
  // Asked as the engine looks the files up: a name that differs from an existing
  // file only in letter case (data.dbf beside DATA.DBF) opens that file.
  const auto exists = [&basePath](const char* extension) {
    return TFileHandle::Exists(
        QFile::encodeName(basePath + QLatin1String(extension)).toStdString());
  };
  // A table without memo fields takes the old memo file away (CreateTableFile).
  const bool removesMemo = !hasMemo && exists(".dbt");
  if (!exists(".dbf") && !(hasMemo && exists(".dbt")) && !removesMemo) return true;
  QString question = QStringLiteral("Файл уже существует. Заменить?");
  if (removesMemo)
    question += QStringLiteral("\n\nМемо-файл ") + QFileInfo(basePath).fileName() +
                QStringLiteral(".dbt прежней таблицы будет удален: в новой таблице нет мемо-полей.");
  return AskYesNo(this, question, TDefaultAnswer::No);
}

QString TCreateTableDialog::ChooseFileName() {
  // The question or error box that may follow finds the focus back in this dialog.
  const TFocusReturn focusReturn;
  return saveDialog_(this);
}

void TCreateTableDialog::CreateTable() {
  GuardedCall(this, [this] {
    if (!fields_.empty()) {
      // Rows kept from before are checked as well: the table gets sound names only.
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        const QString problem = NameProblem(fields_[i].Name, static_cast<int>(i) + 1);
        if (!problem.isEmpty()) return ShowMessage(this, problem);
      }
      const QString fileName = ChooseFileName();
      if (!fileName.isEmpty()) {
        const QString basePath = fileName.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)
                                     ? fileName.chopped(4)
                                     : fileName;
        TDBF_Fields list = FieldList();
        // Declined: nothing is written and the dialog stays for another name.
        if (!MayReplace(basePath, list)) return;
        AlwaysCreateLog = false;
        CreateTableFile(QFile::encodeName(basePath).toStdString(), list, false);
        // The main window shows the new table; its grid takes the focus from this
        // dialog, which goes.
        if (openTable_) {
          QWidget* focus = openTable_(basePath);
          hide();
          return GiveFocus(focus);
        }
      }
    }
    hide();
  });
}

void TCreateTableDialog::CloseDialog() { hide(); }
