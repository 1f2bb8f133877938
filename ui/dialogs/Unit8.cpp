// Unit8: the create-table dialog TForm8.
#include "ui/dialogs/Unit8.h"

#include "ui/ButtonRow.h"
#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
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

constexpr int kColumns = 5;
constexpr uint8_t kMaxFields = 255;

// The items of CB and what choosing each does to the size and decimals inputs.
struct TTypeItem {
  const char* Text;
  bool SizeShown;
  bool DecimalsShown;
  int Size;
  int Decimals;
};
constexpr std::array<TTypeItem, 5> kTypeItems = {{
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

TForm8::TForm8(QWidget* parent) : QDialog(parent), saveDialog_(DefaultSaveDialog) {
  setObjectName(QStringLiteral("Form8"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(QStringLiteral("Создание БД"));
  setMinimumSize(460, 200);
  BuildControls();
  FormCreate();
  ConnectHandlers();
}

void TForm8::SetSaveDialog(TSaveDialog saveDialog) { saveDialog_ = std::move(saveDialog); }

void TForm8::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  SG = new TStringGrid(this);
  SG->setObjectName(QStringLiteral("SG"));
  SG->SetColCount(kColumns);
  SG->SetRowCount(2);
  SG->SetRowSelect(true);
  // One block of rows at a time, as Delete removes the rows from top to bottom.
  SG->setSelectionMode(QAbstractItemView::ContiguousSelection);
  SG->SetRowsMovable(true);
  layout->addWidget(SG, 1);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* form = new QFormLayout(panel);
  E = new QLineEdit(panel);
  E->setObjectName(QStringLiteral("E"));
  E->setMaxLength(10);
  form->addRow(QStringLiteral("Имя поля:"), E);
  CB = new QComboBox(panel);
  CB->setObjectName(QStringLiteral("CB"));
  for (const TTypeItem& item : kTypeItems) CB->addItem(QString::fromLatin1(item.Text));
  form->addRow(QStringLiteral("Тип поля:"), CB);
  auto* sizes = new QHBoxLayout;
  SE1 = new QSpinBox(panel);
  SE1->setObjectName(QStringLiteral("SE1"));
  SE1->setRange(1, 255);
  SE1->setValue(10);
  SE2 = new QSpinBox(panel);
  SE2->setObjectName(QStringLiteral("SE2"));
  SE2->setRange(0, 30);
  SE2->setValue(0);
  SE2->hide();
  sizes->addWidget(SE1);
  sizes->addWidget(SE2);
  sizes->addStretch(1);
  sizeLabel_ = new QLabel(QStringLiteral("Размер поля:"), panel);
  form->addRow(sizeLabel_, sizes);
  // The size row keeps its room while hidden (L, D, M), so the name and type inputs
  // above it stay where the user aims.
  for (QWidget* w : std::initializer_list<QWidget*>{sizeLabel_, SE1, SE2}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  layout->addWidget(panel);

  // Enter in the inputs adds or changes a field; the row's buttons are not default.
  TButtonRow buttons(this);
  Button3 = buttons.Add("Button3", QStringLiteral("Добавить"));
  Button4 = buttons.Add("Button4", QStringLiteral("Изменить"));
  Button5 = buttons.Add("Button5", QStringLiteral("Удалить"));
  buttons.AddStretch();
  Button1 = buttons.Add("Button1", QStringLiteral("Создать"));
  Button2 = buttons.Add("Button2", QStringLiteral("Закрыть"));
  for (QPushButton* b : {Button3, Button4, Button5, Button1}) b->setEnabled(false);
  layout->addLayout(buttons.Layout());
}

void TForm8::FormCreate() {
  const std::array<QString, kColumns> header = {QStringLiteral("Поля:"), QStringLiteral("Имя"),
                                                QStringLiteral("Тип"), QStringLiteral("Размер"),
                                                QStringLiteral("Доп.")};
  for (int c = 0; c < kColumns; ++c) SG->SetCell(c, 0, header[static_cast<std::size_t>(c)]);
  editMode_ = false;
}

void TForm8::ConnectHandlers() {
  connect(E, &QLineEdit::textChanged, this, &TForm8::EChange);
  connect(CB, &QComboBox::currentIndexChanged, this, &TForm8::CBChange);
  connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm8::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm8::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm8::Button5Click);
  connect(SG, &TStringGrid::CurrentCellChanged, this, &TForm8::SGSelectCell);
  connect(SG->verticalHeader(), &QHeaderView::sectionMoved, this, &TForm8::SGRowMoved);
  connect(SG, &TStringGrid::MouseEntered, this, [this] { SG->setFocus(); });
  for (QWidget* input : std::initializer_list<QWidget*>{E, CB, SE1, SE2}) input->installEventFilter(this);
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
  if (IsEnterKey(event)) {
    // Each press reaches the input once here, so every Enter acts once; the key then
    // goes on to the input (a spin edit takes its typed value on Enter).
    GuardedCall(this, [this] { EKeyPress(); });
  } else if (watched == E || watched == CB) {
    // Focus follows the mouse: the input under it, else the grid. The open list of
    // CB lies outside CB; leaving for it keeps the focus.
    if (event->type() == QEvent::Enter)
      static_cast<QWidget*>(watched)->setFocus();
    else if (event->type() == QEvent::Leave && !(watched == CB && CB->view()->isVisible()))
      SG->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

void TForm8::UpdateButtons() {
  const bool any = fieldCount_ > 0;
  for (QPushButton* b : {Button4, Button5, Button1}) b->setEnabled(any);
  EChange();
}

void TForm8::EChange() { Button3->setEnabled(!E->text().isEmpty() && fieldCount_ < kMaxFields); }

void TForm8::CBChange() {
  const int index = CB->currentIndex();
  if (index < 0) return;
  const TTypeItem& item = kTypeItems[static_cast<std::size_t>(index)];
  SE1->setVisible(item.SizeShown);
  sizeLabel_->setVisible(item.SizeShown);
  SE2->setVisible(item.DecimalsShown);
  SE1->setValue(item.Size);
  SE2->setValue(item.Decimals);
}

void TForm8::FillRow(int row) {
  SE1->interpretText();
  SE2->interpretText();
  SG->SetCell(0, row, QString());
  SG->SetCell(1, row, E->text());
  SG->SetCell(2, row, CB->currentText());
  SG->SetCell(3, row, QString::number(SE1->value()));
  SG->SetCell(4, row, QString::number(SE2->value()));
}

void TForm8::Button3Click() {
  GuardedCall(this, [this] {
    if (fieldCount_ == kMaxFields) return;
    ++fieldCount_;
    SG->SetRowCount(fieldCount_ + 1);
    FillRow(fieldCount_);
    UpdateButtons();
  });
}

void TForm8::Button4Click() {
  GuardedCall(this, [this] {
    const int row = SG->Row();
    if (row >= 1 && row <= fieldCount_) FillRow(row);
  });
}

void TForm8::Button5Click() {
  GuardedCall(this, [this] {
    const TGridRect range = SG->Selection();
    const int top = std::max(range.Top, 1);
    const int n = std::min(range.Bottom - top + 1, static_cast<int>(fieldCount_));
    if (n <= 0) return;
    const int rowCount = SG->RowCount();
    for (int r = top; r <= rowCount - n; ++r)
      for (int c = 0; c < kColumns; ++c) SG->SetCell(c, r, SG->Cell(c, r + n));
    fieldCount_ = static_cast<uint8_t>(fieldCount_ - n);
    SG->SetRowCount(std::max(fieldCount_ + 1, 2));
    UpdateButtons();
  });
}

void TForm8::SGSelectCell(int, int row) {
  GuardedCall(this, [this, row] {
    editMode_ = fieldCount_ > 0;
    if (!editMode_) return;
    E->setText(SG->Cell(1, row));
    CB->setCurrentIndex(CB->findText(SG->Cell(2, row)));
    CBChange();
    // After the type's presets, so that the row's own values win.
    SE1->setValue(SG->Cell(3, row).toInt());
    SE2->setValue(SG->Cell(4, row).toInt());
  });
}

void TForm8::SGRowMoved(int, int, int newVisualIndex) {
  if (movingRows_) return;
  GuardedCall(this, [this, newVisualIndex] {
    // The rows are written back in the order shown and the header's own order is
    // undone, so that grid row r is always the r-th row the user sees: Change,
    // Delete and Create all address rows by that number.
    std::vector<std::array<QString, kColumns>> rows;
    for (int visual = 1; visual < SG->RowCount(); ++visual) {
      const int logical = SG->LogicalRow(visual);
      std::array<QString, kColumns>& cells = rows.emplace_back();
      for (int c = 0; c < kColumns; ++c) cells[static_cast<std::size_t>(c)] = SG->Cell(c, logical);
    }
    QHeaderView* header = SG->verticalHeader();
    movingRows_ = true;
    for (int logical = 0; logical < header->count(); ++logical)
      header->moveSection(header->visualIndex(logical), logical);
    movingRows_ = false;
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (int c = 0; c < kColumns; ++c)
        SG->SetCell(c, static_cast<int>(i) + 1, rows[i][static_cast<std::size_t>(c)]);
    SG->SetRow(newVisualIndex + 1);
  });
}

void TForm8::EKeyPress() {
  // Change needs a field row to work on; with none left, Enter adds.
  if (editMode_ && fieldCount_ > 0)
    Button4Click();
  else
    Button3Click();
}

TDBF_Fields TForm8::FieldList() const {
  TDBF_Fields list;
  ClearFieldList(list);
  for (int r = 1; r <= fieldCount_; ++r) {
    const QString type = SG->Cell(2, r);
    AddField(list, FieldName(SG->Cell(1, r)), type.size() > 1 ? type.at(1).toLatin1() : ' ',
             CellNumber(SG->Cell(3, r)),
             static_cast<uint8_t>(std::min<uint16_t>(CellNumber(SG->Cell(4, r)), 255)), false);
  }
  return list;
}

bool TForm8::MayReplace(const QString& basePath, const TDBF_Fields& list) {
  const bool hasMemo = std::any_of(list.Items.begin(), list.Items.end(), [](const TDBF_Field& f) {
    return f.FieldType == 'M' || f.FieldType == 'B';
  });
  // Asked as the engine looks the files up: a name that differs from an existing
  // file only in letter case (data.dbf beside DATA.DBF) opens that file.
  const auto exists = [&basePath](const char* extension) {
    return TFileHandle::Exists(QFile::encodeName(basePath + QLatin1String(extension)).toStdString());
  };
  const bool replaces = exists(".dbf") || (hasMemo && exists(".dbt"));
  return !replaces || AskYesNo(this, QStringLiteral("Файл уже существует. Заменить?"));
}

void TForm8::Button1Click() {
  GuardedCall(this, [this] {
    if (fieldCount_ > 0) {
      const QString fileName = saveDialog_(this);
      if (!fileName.isEmpty()) {
        const QString basePath =
            fileName.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
        TDBF_Fields list = FieldList();
        // Declined: nothing is written and the dialog stays for another name.
        if (!MayReplace(basePath, list)) return;
        AlwaysCreateLog = false;
        CreateTableFile(QFile::encodeName(basePath).toStdString(), list, false);
        // The main window, the dialog's parent, shows the new table.
        if (auto* main = qobject_cast<TForm1*>(parentWidget())) main->OpenTableWindow(basePath);
      }
    }
    hide();
  });
}

void TForm8::Button2Click() { hide(); }
