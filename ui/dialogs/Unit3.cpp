// Unit3: the sort dialog TForm3.
#include "ui/dialogs/Unit3.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/Unit2.h"
#include "operations/BufSortProgress.h"
#include "ui/dialogs/PieGauge.h"

namespace {

const char* const ListLabels[4] = {"Первичное поле", "Вторичное поле", "Третье поле",
                                   "Четвертое поле"};

}  // namespace

// The watch callback runs the same FormShow as showEvent, so a refill works alike however it is
// triggered. The lambda has its own GuardedCall because it does not run inside showEvent's.
TForm3::TForm3(QWidget* parent)
    : QDialog(parent), watch_(this, TableWindow, [this] { GuardedCall(this, [this] { FormShow(); }); }) {
  setObjectName(QStringLiteral("Form3"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(QStringLiteral("Сортировка"));

  auto* lists = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    CB_[i] = new QComboBox(this);
    CB_[i]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
    CB_[i]->setEditable(false);
    CB_[i]->setMinimumWidth(160);
    auto* label = new QLabel(QString::fromUtf8(ListLabels[i]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    label->setBuddy(CB_[i]);
    lists->addWidget(label, i, 0);
    lists->addWidget(CB_[i], i, 1);
  }

  RB1 = new QRadioButton(QStringLiteral("<"), this);
  RB1->setObjectName(QStringLiteral("RB1"));
  // Radio buttons under one parent exclude each other, so reading RB2 alone gives the direction.
  // It is preset only here, so FormShow leaves the user's choice as it was.
  RB1->setChecked(true);
  RB2 = new QRadioButton(QStringLiteral(">"), this);
  RB2->setObjectName(QStringLiteral("RB2"));
  Button1 = new QPushButton(QStringLiteral("Отсортировать"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  G = new TPieGauge(this);
  G->setObjectName(QStringLiteral("G"));
  G->SetProgress(0);

  auto* controls = new QHBoxLayout;
  controls->addWidget(RB1);
  controls->addWidget(RB2);
  controls->addStretch();
  controls->addWidget(Button1);
  controls->addWidget(G);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(controls);
  // A fixed single border: the dialog keeps the size of its controls.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
}

TForm3::~TForm3() = default;

void TForm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  GuardedCall(this, [this] { FormShow(); });
}

void TForm3::FormShow() {
  watch_.Watch();
  // The leading blank item lets the user take back a choice. Row 0 of SG2 is skipped: a RowCount
  // of 4 gives the blank and three names.
  QStringList items{QString()};
  if (TableWindow)
    for (int row = 1; row < TableWindow->SG2->RowCount(); ++row)
      items << TableWindow->SG2->Cell(1, row);
  for (QComboBox* list : CB_) {
    list->clear();
    list->addItems(items);
    // Filling an empty combo box selects its first item; -1 undoes that. Either way currentText is
    // empty, which Load receives as no field.
    list->setCurrentIndex(-1);
  }
}

void TForm3::Button1Click() {
  GuardedCall(this, [this] {
    if (!TableWindow) {
      hide();
      return;
    }
    // The click ends after the refill, so names picked for one window are not applied to another's
    // table.
    if (!watch_.Follows()) {
      FormShow();
      return;
    }
    const std::string basePath = TableWindow->EngineBasePath();
    sort_.CodePage = TableWindow->TextCodePage();
    // The gauge covers the whole command: load, sort, write-back, reload.
    TPhasedProgress progress(G, 4);
    // Holds a failure of the three steps below until the window is reloaded and the dialog hidden.
    std::exception_ptr failure;
    try {
      sort_.Load(basePath, ToCp1251(CB_[0]->currentText()), ToCp1251(CB_[1]->currentText()),
                 ToCp1251(CB_[2]->currentText()), ToCp1251(CB_[3]->currentText()),
                 progress.Phase(0));
      sort_.Sort(RB2->isChecked(), progress.Phase(1));
      // Reached only when Load and Sort have both returned without throwing.
      sort_.WriteBack(basePath, progress.Phase(2));
    } catch (...) {
      failure = std::current_exception();
    }
    // Reloaded and hidden in every case; a failure is shown afterwards.
    TableWindow->LoadTable(1);
    // Phases count from 0, so 3 is the last of the four; LoadTable takes no progress argument, so
    // its phase is ended here.
    progress.EndPhase(3);
    hide();
    // Still inside the lambda, so the error goes to the enclosing GuardedCall.
    if (failure) std::rethrow_exception(failure);
  });
}
