// The field inputs of the create-table and structure dialogs.
#include "ui/dialogs/FieldInputs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <array>
#include <initializer_list>

#include "ui/StringGrid.h"
#include "ui/TextCodec.h"

namespace {

// Holds the table of field types and builds the panel of inputs that offers them. MakeFieldInputs
// adds one combo box item per entry of FieldTypeItems, so the index of the chosen item leads
// ChosenItem back to its entry, and ApplyTypePresets sets the size inputs from that entry. Binary
// must therefore stay as it was when the combo box was filled. StoredFieldName and
// ShowFieldGridHeader stand apart from this path.
constexpr std::array<TFieldTypeItem, 11> Items = {{
    {"(C) Char", 'C', true, false, 10, 0},
    {"(N) Number", 'N', true, true, 12, 2},
    {"(L) Logical", 'L', false, false, 1, 0},
    {"(D) Data", 'D', false, false, 8, 0},
    {"(M) Memo", 'M', false, false, 10, 0},
    {"(F) Float", 'F', true, true, 15, 4},
    // The binary format's own types; their sizes but P's follow from the type.
    {"(B) Binary memo", 'B', false, false, 4, 0},
    {"(I) Integer", 'I', false, false, 4, 0},
    {"(T) Time", 'T', false, false, 8, 0},
    {"(P) Short string", 'P', true, false, 10, 0},
    {"(d) Date and time", 'd', false, false, 8, 0},
}};
// The text format gets just this many leading entries, so its types must stay in front of the
// binary ones.
constexpr std::size_t TextFormatItems = 6;

}  // namespace

// The span views the constant array and copies nothing, so it and pointers into it stay valid for
// the whole run.
std::span<const TFieldTypeItem> FieldTypeItems(bool binary) {
  return std::span<const TFieldTypeItem>(Items.data(), binary ? Items.size() : TextFormatItems);
}

// Case matters: 'D' gives 3 in both formats, while 'd' gives 10 for binary and -1 for text.
int FieldTypeItemOf(char letter, bool binary) {
  const std::span<const TFieldTypeItem> items = FieldTypeItems(binary);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Letter == letter) return static_cast<int>(i);
  return -1;
}

std::string StoredFieldName(const QString& text) {
  std::string name = ToCp1251(text);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

TFieldInputs MakeFieldInputs(QWidget* owner, bool binary, int largestSize, int largestDecimals) {
  TFieldInputs inputs;
  inputs.Binary = binary;
  // The references are aliases of the members, so each assignment below fills inputs itself.
  QFrame*& Panel = inputs.Panel;
  QLineEdit*& Name = inputs.Name;
  QComboBox*& Type = inputs.Type;
  QLabel*& SizeLabel = inputs.SizeLabel;
  QSpinBox*& Size = inputs.Size;
  QSpinBox*& Decimals = inputs.Decimals;
  Panel = new QFrame(owner);
  Panel->setObjectName(QStringLiteral("Panel1"));
  Panel->setFrameShape(QFrame::StyledPanel);
  auto* form = new QFormLayout(Panel);
  Name = new QLineEdit(Panel);
  Name->setObjectName(QStringLiteral("E"));
  form->addRow(QStringLiteral("Имя поля:"), Name);
  Type = new QComboBox(Panel);
  Type->setObjectName(QStringLiteral("CB"));
  for (const TFieldTypeItem& item : FieldTypeItems(binary)) Type->addItem(QString::fromLatin1(item.Text));
  form->addRow(QStringLiteral("Тип поля:"), Type);
  auto* sizes = new QHBoxLayout;
  Size = new QSpinBox(Panel);
  Size->setObjectName(QStringLiteral("SE1"));
  Size->setRange(1, largestSize);
  Size->setValue(10);
  Decimals = new QSpinBox(Panel);
  Decimals->setObjectName(QStringLiteral("SE2"));
  Decimals->setRange(0, largestDecimals);
  Decimals->setValue(0);
  // Matches the presets of item 0, Char, which adding the items has made current: size 10,
  // decimals 0 and not shown.
  Decimals->hide();
  sizes->addWidget(Size);
  sizes->addWidget(Decimals);
  sizes->addStretch(1);
  SizeLabel = new QLabel(QStringLiteral("Размер поля:"), Panel);
  form->addRow(SizeLabel, sizes);
  for (QWidget* w : std::initializer_list<QWidget*>{SizeLabel, Size, Decimals}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  return inputs;
}

// Covers index -1 of an empty choice as well as an index past the items, so callers only have to
// test for null.
const TFieldTypeItem* TFieldInputs::ChosenItem() const {
  const int index = Type->currentIndex();
  const std::span<const TFieldTypeItem> items = FieldTypeItems(Binary);
  return index >= 0 && index < static_cast<int>(items.size()) ? &items[static_cast<std::size_t>(index)] : nullptr;
}

void TFieldInputs::ApplyTypePresets() {
  const TFieldTypeItem* item = ChosenItem();
  if (!item) {
    Size->setVisible(true);
    SizeLabel->setVisible(true);
    Decimals->setVisible(false);
    return;
  }
  Size->setVisible(item->SizeShown);
  SizeLabel->setVisible(item->SizeShown);
  Decimals->setVisible(item->DecimalsShown);
  // The presets are set even for hidden inputs, so Size reads 1 after Logical is chosen, and they
  // replace what the user had put in. The spin box limits a preset to its range.
  Size->setValue(item->Size);
  Decimals->setValue(item->Decimals);
}

void ShowFieldGridHeader(TStringGrid* grid) {
  const std::array<QString, 5> header = {QStringLiteral("Поля:"), QStringLiteral("Имя"), QStringLiteral("Тип"),
                                         QStringLiteral("Размер"), QStringLiteral("Доп.")};
  grid->SetColCount(static_cast<int>(header.size()));
  for (std::size_t c = 0; c < header.size(); ++c) grid->SetCell(static_cast<int>(c), 0, header[c]);
}
