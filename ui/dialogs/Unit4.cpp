// Unit4: the replace dialog TForm4.
#include "ui/dialogs/Unit4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/Unit2.h"

namespace {

// Returns the widget with its own type, so that a control is created, named and assigned in one
// expression.
template <class TWidget>
TWidget* Named(TWidget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The caption is UTF-8, while Named reads the object name as Latin-1, so names must stay plain
// ASCII.
QCheckBox* OptionBox(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* box = Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
  box->setChecked(checked);
  return box;
}

}  // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form4"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(QStringLiteral("Замена"));

  CB = Named(new QComboBox(this), "CB");
  CB->setEditable(false);
  E1 = Named(new QLineEdit(this), "E1");
  E2 = Named(new QLineEdit(this), "E2");
  auto* options = Named(new QGroupBox(QStringLiteral("Параметры"), this), "GroupBox1");
  CB1 = OptionBox(options, "CB1", "Очистить от пробелов (Trim)", true);
  CB2 = OptionBox(options, "CB2", "Контекстный поиск", true);
  CB3 = OptionBox(options, "CB3", "Игнорировать регистр букв", true);
  CB4 = OptionBox(options, "CB4", "Заменять в удаленных записях", false);
  auto* optionsLayout = new QVBoxLayout(options);
  for (QCheckBox* box : {CB1, CB2, CB3, CB4}) optionsLayout->addWidget(box);
  Button1 = Named(new QPushButton(QStringLiteral("Найти и заменить"), this), "Button1");
  // Enter in a text box must not start a replace.
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("В поле"), this));
  layout->addWidget(CB);
  layout->addWidget(new QLabel(QStringLiteral("Искать"), this));
  layout->addWidget(E1);
  layout->addWidget(new QLabel(QStringLiteral("Заменить найденое на"), this));
  layout->addWidget(E2);
  layout->addWidget(options);
  layout->addStretch(1);
  layout->addWidget(Button1);
  resize(260, 330);
}

TReplaceRequest TForm4::Request() const {
  TReplaceRequest request;
  // With nothing chosen FieldName stays empty. The name goes in code page 1251, unlike the two
  // texts below, which take the table's code page.
  if (CB->currentIndex() >= 0) request.FieldName = ToCp1251(CB->currentText());
  // Set before the texts, which are converted with it; without a table window it falls back to
  // 866, the default of TReplaceRequest.
  request.CodePage = TableWindow ? TableWindow->TextCodePage() : TableCodePage866;
  request.SearchText = ToTableText(E1->text(), request.CodePage);
  request.NewText = ToTableText(E2->text(), request.CodePage);
  if (CB1->isChecked()) request.Options |= TrimValue;
  if (CB2->isChecked()) request.Options |= Context;
  if (CB3->isChecked()) request.Options |= IgnoreCase;
  // The reverse of the other boxes: ticking CB4 leaves the flag out. In their starting state the
  // four boxes give TrimValue, Context, IgnoreCase and SkipDeleted together.
  if (!CB4->isChecked()) request.Options |= SkipDeleted;
  return request;
}

void TForm4::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored by the system is no new showing.
  if (!event->spontaneous()) GuardedCall(this, [this] { FormShow(); });
}

void TForm4::FormShow() {
  CB->clear();
  // Only the window the lists come from hides the dialog when it goes: the guarded
  // pointer cannot be read while that window is being destroyed.
  disconnect(listsWindowGone_);
  // Noted even when it is null, so that Button1Click compares TableWindow with the window CB was
  // really filled from.
  listsWindow_ = TableWindow;
  if (TableWindow) {
    // The handle is kept so that the next FormShow can drop this connection; otherwise a window
    // the dialog no longer works on would still hide it. The slot touches the dialog alone, not
    // the dying window.
    listsWindowGone_ = connect(TableWindow.data(), &QObject::destroyed, this, &QWidget::hide);
    const TStringGrid* fields = TableWindow->SG2;
    // SG2's rows are counted from 1 here, with the field name in column 1. No empty item is added,
    // so row 1 becomes item 0.
    for (int row = 1; row < fields->RowCount(); ++row) CB->addItem(fields->Cell(1, row));
  }
  // Undoes the selection of the first item that filling the box makes; until the user picks a
  // field, Button1Click does nothing.
  CB->setCurrentIndex(-1);
  E1->clear();
  E2->clear();
}

void TForm4::Button1Click() {
  GuardedCall(this, [this] {
    if (!TableWindow) return hide();
    if (TableWindow != listsWindow_) return FormShow();  // the lists are another table's
    // Only the field is required: empty texts in E1 and E2 are passed on as they stand.
    if (CB->currentIndex() < 0) return;
    // False means that the table could not be opened; other failures arrive as exceptions and skip
    // the reload and the hiding below. True also covers a replace that found no match, so the
    // window is reloaded then as well.
    if (!ReplaceMatches(TableWindow->EngineBasePath(), Request()))
      return ShowMessage(this, QStringLiteral("БД не доступна для редактирования"));
    // The replace works on the table's files and not on the grid, so the window must read the
    // table again to show the new values.
    TableWindow->LoadTable(1);
    hide();
  });
}
