// Unit3: the sort dialog TForm3.
#include "ui/dialogs/Unit3.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/ErrorGuard.h"
#include "ui/ReloadAfter.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"
#include "ui/Unit2.h"
#include "ui/dialogs/PieGauge.h"

namespace {

// In order of priority: entry i labels CB_[i], which Button1Click hands to Load in the same order.
const char* const ListLabels[4] = {"Первичное поле", "Вторичное поле", "Третье поле",
                                   "Четвертое поле"};

}  // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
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
  // Radio buttons of one parent exclude each other, so RB1 and RB2 need no button group and
  // Button1Click can read the direction from RB2 alone.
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

// The menu command of another table window re-points a visible dialog and activates
// it: its lists must then offer that window's fields.
void TForm3::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && TableWindow &&
      TableWindow != listsWindow_)
    GuardedCall(this, [this] { FormShow(); });
}

// Refills the lists from TableWindow and notes it in listsWindow_, which changeEvent and
// Button1Click compare with TableWindow to notice that the dialog was pointed at another window.
void TForm3::FormShow() {
  WatchTableWindow();
  listsWindow_ = TableWindow;
  // The empty first item lets the user take a choice back; its text is as empty as that of a list
  // with nothing chosen. Without a table window it is the only item.
  QStringList items{QString()};
  if (TableWindow)
    for (int row = 1; row < TableWindow->SG2->RowCount(); ++row)
      items << TableWindow->SG2->Cell(1, row);
  for (QComboBox* list : CB_) {
    list->clear();
    list->addItems(items);
    // Filling an empty combo box selects its first item; -1 leaves nothing chosen.
    list->setCurrentIndex(-1);
  }
}

void TForm3::Button1Click() {
  GuardedCall(this, [this] {
    if (!TableWindow) {
      hide();
      return;
    }
    // The chosen names belong to the other window's table, so the user has to choose again and
    // press the button once more.
    if (TableWindow != listsWindow_) {
      FormShow();
      return;
    }
    // Kept in a local, as the write-back inside ReloadAfter needs the path again after the load
    // and the sort.
    const std::string basePath = TableWindow->EngineBasePath();
    sort_.CodePage = TableWindow->TextCodePage();
    // Field names are passed in code page 1251, whatever code page the table's text has.
    sort_.Load(basePath, ToCp1251(CB_[0]->currentText()), ToCp1251(CB_[1]->currentText()),
               ToCp1251(CB_[2]->currentText()), ToCp1251(CB_[3]->currentText()));
    sort_.Sort(RB2->isChecked(), G);
    ReloadAfter(*TableWindow, [&] { sort_.WriteBack(basePath); });
    hide();
  });
}

// Queued: TableWindow reads as null only once the window is fully destroyed.
void TForm3::WatchTableWindow() {
  // FormShow runs at every showing; the unique connection keeps a window from being connected
  // twice, which Qt can check for a member function but not for a lambda.
  if (TableWindow)
    connect(TableWindow.data(), &QObject::destroyed, this, &TForm3::TableWindowDestroyed,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void TForm3::TableWindowDestroyed() {
  // By the time the queued call arrives the dialog may have been pointed at another living window;
  // TableWindow is then not null and the dialog stays.
  if (!TableWindow) hide();
}
