// The dialog listing what a change would lose, and the question to go on.
#include "ui/dialogs/LossListDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/ButtonRow.h"
#include "ui/ErrorGuard.h"
#include "ui/FocusReturn.h"

// The dialog's result carries the answer: going on accepts, while the stop button rejects, as
// Escape and closing the window do in a QDialog.
TLossListDialog::TLossListDialog(QWidget* parent, const QString& summary, const QStringList& headers,
                                 const QList<QStringList>& rows, const QString& goOnCaption)
    : QDialog(parent) {
  setObjectName(QStringLiteral("LossListDialog"));
  setWindowTitle(MessageCaption());
  resize(640, 420);
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(summary, this);
  summary_->setObjectName(QStringLiteral("Summary"));
  summary_->setWordWrap(true);
  layout->addWidget(summary_);
  list_ = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headers.size()), this);
  list_->setObjectName(QStringLiteral("Losses"));
  list_->setHorizontalHeaderLabels(headers);
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->horizontalHeader()->setStretchLastSection(true);
  // A row may be longer or shorter than the headers: with 3 headers, a row of 5 cells shows its
  // first 3, and a row of 2 leaves the last column blank. The table owns the items it is given.
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size() && c < headers.size(); ++c)
      list_->setItem(r, c, new QTableWidgetItem(rows[r][c]));
  // Widths are measured from the cells, so this has to follow the filling.
  list_->resizeColumnsToContents();
  layout->addWidget(list_, 1);
  TButtonRow buttons(this);
  buttons.AddStretch();
  goOn_ = buttons.Add("GoOnButton", goOnCaption);
  stop_ = buttons.Add("StopButton", QStringLiteral("Остановить"));
  stop_->setDefault(true);
  layout->addLayout(buttons.Layout());
  connect(goOn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(stop_, &QPushButton::clicked, this, &QDialog::reject);
  // A focused auto-default button takes over Enter, so the focus is put on the stop button too,
  // not left to the tab order.
  stop_->setFocus();
}

bool AskToGoOnDespiteLosses(QWidget* parent, const QString& summary, const QStringList& headers,
                            const QList<QStringList>& rows, const QString& goOnCaption) {
  // Declared before the dialog and therefore destroyed after it, once the dialog is gone.
  const TFocusReturn focusReturn;
  TLossListDialog dialog(parent, summary, headers, rows, goOnCaption);
  return dialog.exec() == QDialog::Accepted;
}
