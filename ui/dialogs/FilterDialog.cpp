// The filter dialog's controls and its two commands.
#include "ui/dialogs/FilterDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ErrorGuard.h"

// Asks for a filter condition and passes it to the apply_ callback, which judges it. Both commands
// go through Run: no problem returned closes the dialog as accepted, otherwise the message is
// shown and the dialog stays open for a correction. Cancelling rejects the dialog without calling
// apply_.
TFilterDialog::TFilterDialog(QWidget* parent, const QString& text, const QString& fieldNames, TApply apply)
    : QDialog(parent), apply_(std::move(apply)) {
  setObjectName(QStringLiteral("FilterDialog"));
  setWindowTitle(QStringLiteral("Фильтр"));
  auto* prompt = new QLabel(QStringLiteral("Условие (NAME = \"Ив\" .AND. YEAR(BORN) >= 1990):"), this);
  text_ = new QLineEdit(text, this);
  text_->setObjectName(QStringLiteral("FilterText"));
  text_->setMinimumWidth(420);
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("FilterProblem"));
  problem_->setStyleSheet(QStringLiteral("color: #b00000"));
  auto* fields = new QLabel(QStringLiteral("Поля: ") + fieldNames, this);
  fields->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* applyButton = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole);
  applyButton->setObjectName(QStringLiteral("ApplyFilter"));
  applyButton->setDefault(true);
  QPushButton* clear = buttons->addButton(QStringLiteral("Снять фильтр"), QDialogButtonBox::ResetRole);
  clear->setObjectName(QStringLiteral("ClearFilter"));
  buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
  connect(applyButton, &QPushButton::clicked, this, &TFilterDialog::Apply);
  connect(clear, &QPushButton::clicked, this, &TFilterDialog::Clear);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(text_);
  layout->addWidget(problem_);
  layout->addWidget(fields);
  layout->addWidget(buttons);
}

void TFilterDialog::Apply() {
  GuardedCall(this, [this] { Run(text_->text().trimmed()); });
}

// An empty text is how the callback is told to remove the filter; the text in the input is not
// read.
void TFilterDialog::Clear() {
  GuardedCall(this, [this] { Run(QString()); });
}

// The callback has already done its work when this returns, so accept only closes the dialog.
void TFilterDialog::Run(const QString& text) {
  const std::optional<TFilterProblem> problem = apply_(text);
  if (!problem) return accept();
  problem_->setText(problem->Message);
  text_->setFocus();
  // Position is treated as counted from 1, the cursor counts from 0: Position 5 puts the cursor at
  // 4, behind the fourth character.
  text_->setCursorPosition(problem->Position - 1);
}
