// The sort dialog TSortDialog: its controls and the sort command.
#include "ui/dialogs/SortDialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

#include "foundation/PathCase.h"
#include "ui/ErrorGuard.h"
#include "ui/TextCodec.h"
#include "ui/TableWindow.h"
#include "operations/BufSortProgress.h"
#include "ui/dialogs/PieGauge.h"

namespace {

// Puts the records of a table window's table in the order of up to four chosen fields, in one
// direction for all. FormShow fills the lists from TableWindow, at each showing and when watch_
// calls back. SortTable asks first, then has sort_ load, sort and write back, in that order, with
// one gauge over all the steps. The window is reloaded and the dialog hidden before a failure of
// those steps is passed on to GuardedCall.
const char* const ListLabels[4] = {"Первичное поле", "Вторичное поле", "Третье поле",
                                   "Четвертое поле"};

}  // namespace

// The callback is FormShow itself, so following another window drops the chosen fields instead of
// carrying them over by name.
TSortDialog::TSortDialog(QWidget* parent)
    : QDialog(parent),
      watch_(this, TableWindow, [this] { GuardedCall(this, [this] { FormShow(); }); }) {
  setObjectName(QStringLiteral("Form3"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(QStringLiteral("Сортировка"));

  auto* lists = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    fieldLists_[i] = new QComboBox(this);
    fieldLists_[i]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
    fieldLists_[i]->setEditable(false);
    fieldLists_[i]->setMinimumWidth(160);
    auto* label = new QLabel(QString::fromUtf8(ListLabels[i]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    label->setBuddy(fieldLists_[i]);
    lists->addWidget(label, i, 0);
    lists->addWidget(fieldLists_[i], i, 1);
  }

  ascendingButton_ = new QRadioButton(QStringLiteral("<"), this);
  ascendingButton_->setObjectName(QStringLiteral("RB1"));
  ascendingButton_->setChecked(true);
  descendingButton_ = new QRadioButton(QStringLiteral(">"), this);
  descendingButton_->setObjectName(QStringLiteral("RB2"));
  sortButton_ = new QPushButton(QStringLiteral("Отсортировать"), this);
  sortButton_->setObjectName(QStringLiteral("Button1"));
  gauge_ = new TPieGauge(this);
  gauge_->setObjectName(QStringLiteral("G"));
  gauge_->SetProgress(0);

  auto* controls = new QHBoxLayout;
  controls->addWidget(ascendingButton_);
  controls->addWidget(descendingButton_);
  controls->addStretch();
  controls->addWidget(sortButton_);
  controls->addWidget(gauge_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(controls);
  // A fixed single border: the dialog keeps the size of its controls.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(sortButton_, &QPushButton::clicked, this, &TSortDialog::SortTable);
}

TSortDialog::~TSortDialog() = default;

void TSortDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  GuardedCall(this, [this] { FormShow(); });
}

void TSortDialog::FormShow() {
  watch_.Watch();
  // The leading empty item lets the user take back a choice. A table with three fields gives four
  // items, field k at index k counted from 1.
  QStringList items{QString()};
  if (TableWindow)
    for (const TDBF_Field& field : TableWindow->Session().Fields().Items)
      items << FromCp1251(field.Name);
  for (QComboBox* list : fieldLists_) {
    list->clear();
    list->addItems(items);
    // addItems selects the first item of an empty list, so the choice is cleared afterwards.
    list->setCurrentIndex(-1);
  }
}

void TSortDialog::SortTable() {
  GuardedCall(this, [this] {
    // Has to come first: the lines below use TableWindow without testing it.
    if (!watch_.ReadyForCommand([this] { FormShow(); })) return;
    if (!TableWindow->MayChangeIndexedTable(true)) return;
    const std::string basePath = TableWindow->EngineBasePath();
    // The sort rewrites the data file in the new order: the user says so first.
    const QString fileName =
        QFileInfo(QFile::decodeName(ResolveExistingName(basePath + ".dbf").c_str())).fileName();
    if (!AskYesNo(this,
                  QStringLiteral("Записи будут переставлены в файле %1. Продолжить?")
                      .arg(fileName),
                  TDefaultAnswer::No))
      return;
    // sort_ outlives a single command, so the code page is set anew for the window being sorted,
    // before Load.
    sort_.CodePage = TableWindow->TextCodePage();
    // The gauge covers the whole command: load, sort, write-back, reload.
    TPhasedProgress progress(gauge_, 4);
    // Keeps the error past the reload. A step that throws skips the ones after it: when Load
    // fails, nothing is sorted or written back.
    std::exception_ptr failure;
    try {
      // A list with nothing chosen has an empty current text, so its field name is passed as
      // empty.
      sort_.Load(basePath, ToCp1251(fieldLists_[0]->currentText()),
                 ToCp1251(fieldLists_[1]->currentText()), ToCp1251(fieldLists_[2]->currentText()),
                 ToCp1251(fieldLists_[3]->currentText()), progress.Phase(0));
      sort_.Sort(descendingButton_->isChecked(), progress.Phase(1));
      sort_.WriteBack(basePath, progress.Phase(2));
    } catch (...) {
      failure = std::current_exception();
    }
    // Reloaded and hidden in every case; a failure is shown afterwards.
    TableWindow->ForgetSteps();
    TableWindow->LoadTable(1);
    // The reload is given no progress object of its own, so its phase, the last of the four
    // numbered from 0, is closed by hand.
    progress.EndPhase(3);
    hide();
    // Thrown inside the guarded lambda, so GuardedCall receives it like any other error of the
    // command.
    if (failure) std::rethrow_exception(failure);
  });
}
