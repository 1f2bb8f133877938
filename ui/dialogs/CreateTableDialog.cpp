// The create-table dialog TCreateTableDialog: the field rows and the creation of the table.
#include "ui/dialogs/CreateTableDialog.h"

#include "engine/TableLayout.h"
#include "ui/ButtonRow.h"
#include "ui/ErrorGuard.h"
#include "ui/FocusReturn.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/MainWindow.h"
#include "ui/TableWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int GridColumns = 5;

// The items of typeList_ and what choosing each does to the size and decimals inputs.
struct TTypeItem {
  const char* Text;
  bool SizeShown;
  bool DecimalsShown;
  int Size;
  int Decimals;
};
constexpr std::array<TTypeItem, 5> TypeItems = {{
    {"(C) Char", true, false, 10, 0},
    {"(N) Number", true, true, 12, 2},
    {"(L) Logical", false, false, 1, 0},
    {"(D) Data", false, false, 8, 0},
    {"(M) Memo", false, false, 10, 0},
}};

QString DefaultSaveDialog(QWidget* parent) {
  return QFileDialog::getSaveFileName(parent, QString(), QStringLiteral("."),
                                      QStringLiteral("DBF (*.dbf);;All (*)"), nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

// A number cell as AddField takes it: 0 when the text is not a number that fits.
uint16_t CellNumber(const QString& text) {
  bool ok = false;
  const ushort value = text.toUShort(&ok);
  return ok ? value : 0;
}

// The field name as the table stores it: 1251 bytes with only a to z upper-cased, so
// that Cyrillic letters stay as typed.
std::string FieldName(const QString& text) {
  std::string name = ToCp1251(text);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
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

void TCreateTableDialog::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  fieldsGrid_ = new TStringGrid(this);
  fieldsGrid_->setObjectName(QStringLiteral("SG"));
  fieldsGrid_->SetColCount(GridColumns);
  fieldsGrid_->SetRowCount(2);
  fieldsGrid_->SetRowSelect(true);
  // One block of rows at a time, as Delete removes the rows from top to bottom.
  fieldsGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  fieldsGrid_->SetRowsMovable(true);
  layout->addWidget(fieldsGrid_, 1);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* form = new QFormLayout(panel);
  nameEdit_ = new QLineEdit(panel);
  nameEdit_->setObjectName(QStringLiteral("E"));
  nameEdit_->setMaxLength(10);
  form->addRow(QStringLiteral("Имя поля:"), nameEdit_);
  typeList_ = new QComboBox(panel);
  typeList_->setObjectName(QStringLiteral("CB"));
  for (const TTypeItem& item : TypeItems) typeList_->addItem(QString::fromLatin1(item.Text));
  form->addRow(QStringLiteral("Тип поля:"), typeList_);
  auto* sizes = new QHBoxLayout;
  sizeEdit_ = new QSpinBox(panel);
  sizeEdit_->setObjectName(QStringLiteral("SE1"));
  sizeEdit_->setRange(1, 255);
  sizeEdit_->setValue(10);
  decimalsEdit_ = new QSpinBox(panel);
  decimalsEdit_->setObjectName(QStringLiteral("SE2"));
  decimalsEdit_->setRange(0, 30);
  decimalsEdit_->setValue(0);
  decimalsEdit_->hide();
  sizes->addWidget(sizeEdit_);
  sizes->addWidget(decimalsEdit_);
  sizes->addStretch(1);
  sizeLabel_ = new QLabel(QStringLiteral("Размер поля:"), panel);
  form->addRow(sizeLabel_, sizes);
  // The size row keeps its room while hidden (L, D, M), so the name and type inputs
  // above it stay where the user aims.
  for (QWidget* w : std::initializer_list<QWidget*>{sizeLabel_, sizeEdit_, decimalsEdit_}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  layout->addWidget(panel);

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
  const std::array<QString, GridColumns> header = {QStringLiteral("Поля:"), QStringLiteral("Имя"),
                                                   QStringLiteral("Тип"), QStringLiteral("Размер"),
                                                   QStringLiteral("Доп.")};
  for (int c = 0; c < GridColumns; ++c)
    fieldsGrid_->SetCell(c, 0, header[static_cast<std::size_t>(c)]);
  editMode_ = false;
}

void TCreateTableDialog::ConnectHandlers() {
  connect(nameEdit_, &QLineEdit::textChanged, this, &TCreateTableDialog::UpdateAddButton);
  connect(typeList_, &QComboBox::currentIndexChanged, this, &TCreateTableDialog::ApplyTypePresets);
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
       std::initializer_list<QWidget*>{nameEdit_, typeList_, sizeEdit_, decimalsEdit_})
    input->installEventFilter(this);
}

bool TCreateTableDialog::eventFilter(QObject* watched, QEvent* event) {
  if (IsEnterKey(event)) {
    // Each press reaches the input once here, so every Enter acts once; the key then
    // goes on to the input (a spin edit takes its typed value on Enter).
    GuardedCall(this, [this] { AddOrChangeField(); });
  } else if (watched == nameEdit_ || watched == typeList_) {
    // Focus follows the mouse: the input under it, else the grid. The open list of
    // typeList_ lies outside typeList_; leaving for it keeps the focus.
    if (event->type() == QEvent::Enter)
      static_cast<QWidget*>(watched)->setFocus();
    else if (event->type() == QEvent::Leave &&
             !(watched == typeList_ && typeList_->view()->isVisible()))
      fieldsGrid_->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

void TCreateTableDialog::UpdateButtons() {
  const bool any = fieldCount_ > 0;
  for (QPushButton* b : {changeButton_, deleteButton_, createButton_}) b->setEnabled(any);
  UpdateAddButton();
}

void TCreateTableDialog::UpdateAddButton() {
  addButton_->setEnabled(!nameEdit_->text().isEmpty() && fieldCount_ < MaxFieldCount);
}

void TCreateTableDialog::ApplyTypePresets() {
  const int index = typeList_->currentIndex();
  if (index < 0) return;
  const TTypeItem& item = TypeItems[static_cast<std::size_t>(index)];
  sizeEdit_->setVisible(item.SizeShown);
  sizeLabel_->setVisible(item.SizeShown);
  decimalsEdit_->setVisible(item.DecimalsShown);
  sizeEdit_->setValue(item.Size);
  decimalsEdit_->setValue(item.Decimals);
}

void TCreateTableDialog::FillRow(int row) {
  sizeEdit_->interpretText();
  decimalsEdit_->interpretText();
  fieldsGrid_->SetCell(0, row, QString());
  fieldsGrid_->SetCell(1, row, nameEdit_->text());
  fieldsGrid_->SetCell(2, row, typeList_->currentText());
  fieldsGrid_->SetCell(3, row, QString::number(sizeEdit_->value()));
  fieldsGrid_->SetCell(4, row, QString::number(decimalsEdit_->value()));
}

void TCreateTableDialog::AddFieldRow() {
  GuardedCall(this, [this] {
    if (fieldCount_ == MaxFieldCount) return;
    ++fieldCount_;
    fieldsGrid_->SetRowCount(fieldCount_ + 1);
    FillRow(fieldCount_);
    UpdateButtons();
  });
}

void TCreateTableDialog::ChangeFieldRow() {
  GuardedCall(this, [this] {
    const int row = fieldsGrid_->Row();
    if (row >= 1 && row <= fieldCount_) FillRow(row);
  });
}

void TCreateTableDialog::DeleteFieldRows() {
  GuardedCall(this, [this] {
    const TGridRect range = fieldsGrid_->Selection();
    const int top = std::max(range.Top, 1);
    const int n = std::min(range.Bottom - top + 1, static_cast<int>(fieldCount_));
    if (n <= 0) return;
    const int rowCount = fieldsGrid_->RowCount();
    for (int r = top; r <= rowCount - n; ++r)
      for (int c = 0; c < GridColumns; ++c) fieldsGrid_->SetCell(c, r, fieldsGrid_->Cell(c, r + n));
    fieldCount_ = static_cast<uint8_t>(fieldCount_ - n);
    fieldsGrid_->SetRowCount(std::max(fieldCount_ + 1, 2));
    UpdateButtons();
  });
}

void TCreateTableDialog::ShowFieldRow(int, int row) {
  GuardedCall(this, [this, row] {
    editMode_ = fieldCount_ > 0;
    if (!editMode_) return;
    nameEdit_->setText(fieldsGrid_->Cell(1, row));
    typeList_->setCurrentIndex(typeList_->findText(fieldsGrid_->Cell(2, row)));
    ApplyTypePresets();
    // After the type's presets, so that the row's own values win.
    sizeEdit_->setValue(fieldsGrid_->Cell(3, row).toInt());
    decimalsEdit_->setValue(fieldsGrid_->Cell(4, row).toInt());
  });
}

void TCreateTableDialog::KeepRowsInShownOrder(int, int, int newVisualIndex) {
  if (movingRows_) return;
  GuardedCall(this, [this, newVisualIndex] {
    // The rows are written back in the order shown and the header's own order is
    // undone, so that grid row r is always the r-th row the user sees: Change,
    // Delete and Create all address rows by that number.
    std::vector<std::array<QString, GridColumns>> rows;
    for (int visual = 1; visual < fieldsGrid_->RowCount(); ++visual) {
      const int logical = fieldsGrid_->LogicalRow(visual);
      std::array<QString, GridColumns>& cells = rows.emplace_back();
      for (int c = 0; c < GridColumns; ++c)
        cells[static_cast<std::size_t>(c)] = fieldsGrid_->Cell(c, logical);
    }
    QHeaderView* header = fieldsGrid_->verticalHeader();
    movingRows_ = true;
    for (int logical = 0; logical < header->count(); ++logical)
      header->moveSection(header->visualIndex(logical), logical);
    movingRows_ = false;
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (int c = 0; c < GridColumns; ++c)
        fieldsGrid_->SetCell(c, static_cast<int>(i) + 1, rows[i][static_cast<std::size_t>(c)]);
    fieldsGrid_->SetRow(newVisualIndex + 1);
  });
}

void TCreateTableDialog::AddOrChangeField() {
  // Change needs a field row to work on; with none left, Enter adds.
  if (editMode_ && fieldCount_ > 0)
    ChangeFieldRow();
  else
    AddFieldRow();
}

TDBF_Fields TCreateTableDialog::FieldList() const {
  TDBF_Fields list;
  ClearFieldList(list);
  for (int r = 1; r <= fieldCount_; ++r) {
    const QString type = fieldsGrid_->Cell(2, r);
    AddField(list, FieldName(fieldsGrid_->Cell(1, r)),
             type.size() > 1 ? type.at(1).toLatin1() : ' ', CellNumber(fieldsGrid_->Cell(3, r)),
             static_cast<uint8_t>(std::min<uint16_t>(CellNumber(fieldsGrid_->Cell(4, r)), 255)),
             false);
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
  const bool replaces = exists(".dbf") || (hasMemo && exists(".dbt"));
  return !replaces || AskYesNo(this, QStringLiteral("Файл уже существует. Заменить?"));
}

QString TCreateTableDialog::ChooseFileName() {
  // The question or error box that may follow finds the focus back in this dialog.
  const TFocusReturn focusReturn;
  return saveDialog_(this);
}

void TCreateTableDialog::CreateTable() {
  GuardedCall(this, [this] {
    if (fieldCount_ > 0) {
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
        // The main window, the dialog's parent, shows the new table; its grid takes
        // the focus from this dialog, which goes.
        if (auto* main = qobject_cast<TMainWindow*>(parentWidget())) {
          main->OpenTableWindow(basePath);
          hide();
          return GiveFocus(main->TableWindows().last()->DataGrid());
        }
      }
    }
    hide();
  });
}

void TCreateTableDialog::CloseDialog() { hide(); }
