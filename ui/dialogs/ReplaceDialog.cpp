// The replace dialog TReplaceDialog: its controls and the replace command.
#include "ui/dialogs/ReplaceDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/ErrorGuard.h"
#include "ui/ReloadAfter.h"
#include "ui/TextCodec.h"
#include "ui/TableWindow.h"
#include "ui/TableWindowText.h"

namespace {

template <class TWidget>
TWidget* Named(TWidget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QCheckBox* OptionBox(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* box = Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
  box->setChecked(checked);
  return box;
}

}  // namespace

TReplaceDialog::TReplaceDialog(QWidget* parent)
    : QDialog(parent),
      watch_(this, TableWindow, [this] { GuardedCall(this, [this] { FollowTableWindow(); }); }) {
  setObjectName(QStringLiteral("Form4"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(QStringLiteral("Замена"));

  fieldList_ = Named(new QComboBox(this), "CB");
  fieldList_->setEditable(false);
  searchEdit_ = Named(new QLineEdit(this), "E1");
  replacementEdit_ = Named(new QLineEdit(this), "E2");
  auto* options = Named(new QGroupBox(QStringLiteral("Параметры"), this), "GroupBox1");
  trimBox_ = OptionBox(options, "CB1", "Очистить от пробелов (Trim)", true);
  contextBox_ = OptionBox(options, "CB2", "Контекстный поиск", true);
  ignoreCaseBox_ = OptionBox(options, "CB3", "Игнорировать регистр букв", true);
  inDeletedBox_ = OptionBox(options, "CB4", "Заменять в удаленных записях", false);
  auto* optionsLayout = new QVBoxLayout(options);
  for (QCheckBox* box : {trimBox_, contextBox_, ignoreCaseBox_, inDeletedBox_})
    optionsLayout->addWidget(box);
  replaceButton_ = Named(new QPushButton(QStringLiteral("Найти и заменить"), this), "Button1");
  // Enter in a text box must not start a replace.
  replaceButton_->setAutoDefault(false);
  connect(replaceButton_, &QPushButton::clicked, this, &TReplaceDialog::ReplaceAll);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("В поле"), this));
  layout->addWidget(fieldList_);
  layout->addWidget(new QLabel(QStringLiteral("Искать"), this));
  layout->addWidget(searchEdit_);
  layout->addWidget(new QLabel(QStringLiteral("Заменить найденное на"), this));
  layout->addWidget(replacementEdit_);
  layout->addWidget(options);
  layout->addStretch(1);
  layout->addWidget(replaceButton_);
  resize(260, 330);
}

TReplaceRequest TReplaceDialog::Request() const {
  TReplaceRequest request;
  if (fieldList_->currentIndex() >= 0) request.FieldName = ToCp1251(fieldList_->currentText());
  request.CodePage = TableWindow ? TableWindow->TextCodePage() : TableCodePage866;
  request.SearchText = ToTableText(searchEdit_->text(), request.CodePage);
  request.NewText = ToTableText(replacementEdit_->text(), request.CodePage);
  if (trimBox_->isChecked()) request.Options |= TrimValue;
  if (contextBox_->isChecked()) request.Options |= Context;
  if (ignoreCaseBox_->isChecked()) request.Options |= IgnoreCase;
  if (!inDeletedBox_->isChecked()) request.Options |= SkipDeleted;
  if (TableWindow) request.OnlyRecords = TableWindow->FilteredRecords();
  return request;
}

void TReplaceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored by the system is no new showing.
  if (!event->spontaneous()) GuardedCall(this, [this] { FormShow(); });
}

void TReplaceDialog::FormShow() {
  FillFields(QString());
  searchEdit_->clear();
  replacementEdit_->clear();
}

void TReplaceDialog::FillFields(const QString& keep) {
  watch_.Watch();
  fieldList_->clear();
  if (TableWindow) {
    for (const TDBF_Field& field : TableWindow->Session().Fields().Items)
      fieldList_->addItem(FromCp1251(field.Name));
  }
  fieldList_->setCurrentIndex(keep.isEmpty() ? -1 : fieldList_->findText(keep));
}

void TReplaceDialog::FollowTableWindow() {
  FillFields(fieldList_->currentIndex() >= 0 ? fieldList_->currentText() : QString());
}

namespace {

// The new values a replace would give that their field does not take: nothing is
// replaced. At most ten are named; the table's text through its code page.
QString RefusedText(const TReplaceOutcome& outcome, TTableCodePage codePage) {
  QString text = QStringLiteral("Замена не выполнена: новые значения не подходят к полю.");
  const std::size_t shown = std::min<std::size_t>(outcome.Problems.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) {
    const TReplaceProblem& problem = outcome.Problems[i];
    text += QStringLiteral("\n\nЗапись ") + QString::number(problem.Record) + QStringLiteral(": «") +
            FromTableText(problem.NewValue, codePage) + QStringLiteral("». ") +
            FromCp1251(problem.Message);
  }
  if (outcome.Problems.size() > shown)
    text += QStringLiteral("\n\nИ ещё записей: ") + QString::number(outcome.Problems.size() - shown) +
            QStringLiteral(".");
  return text;
}

QString CountsText(const TReplaceOutcome& outcome) {
  return QStringLiteral("значений: ") + QString::number(outcome.Values) + QStringLiteral(", в записях: ") +
         QString::number(outcome.Records);
}

}  // namespace

namespace {

// A damaged table is read-only and says why; any other table that does not open is
// "БД не доступна для редактирования".
QString NotWritableText(const TTableWindow& window) {
  const std::string& damage = window.Session().DamageReason();
  return damage.empty() ? QStringLiteral("БД не доступна для редактирования") : ReadOnlyTableText(damage);
}

}  // namespace

void TReplaceDialog::ReplaceAll() {
  GuardedCall(this, [this] {
    if (!TableWindow) return hide();
    if (!watch_.Follows()) FollowTableWindow();
    if (fieldList_->currentIndex() < 0) return;
    if (!TableWindow->MayChangeIndexedTable(false)) return;
    const TReplaceRequest request = Request();
    const std::string basePath = TableWindow->EngineBasePath();
    // First what the replace would do, read only: refused values are named and
    // nothing is replaced; otherwise the counts are put as a question.
    TReplaceOutcome plan;
    if (!PlanReplace(basePath, request, plan)) return ShowMessage(this, NotWritableText(*TableWindow));
    if (!plan.Problems.empty()) return ShowMessage(this, RefusedText(plan, request.CodePage));
    if (plan.Records == 0)
      return ShowMessage(
          this, QStringLiteral("Замена ничего не изменит: совпадений нет или значения остаются прежними."));
    // In a filtered view only the shown records are replaced, and the question says so.
    const QString only = request.OnlyRecords ? QStringLiteral(" только в записях, показанных фильтром (") +
                                                   TableWindow->ViewStatusText() + QStringLiteral(")")
                                             : QString();
    if (!AskYesNo(this, QStringLiteral("Будет заменено ") + CountsText(plan) + only + QStringLiteral(". Заменить?"),
                  TDefaultAnswer::No))
      return;
    // A replace that fails part way has changed no record, but the window reloads
    // before the error is shown; a table that did not open is left as it was (and
    // reloading it would wait for whoever holds it).
    bool opened = false;
    TReplaceOutcome done;
    ReloadOnFailure(*TableWindow, [&] { opened = ReplaceMatches(basePath, request, &done); });
    if (!opened) return ShowMessage(this, NotWritableText(*TableWindow));
    // The table may have changed since the question: what the replace itself found.
    if (!done.Problems.empty()) return ShowMessage(this, RefusedText(done, request.CodePage));
    // The records as they were before, to undo the replace by.
    const std::shared_ptr<const TTableRows> before = TableWindow->Session().Rows();
    TableWindow->LoadTable(1);
    TableWindow->RememberReplace(before, request.FieldName, done.Records);
    hide();
    ShowMessage(TableWindow, QStringLiteral("Заменено ") + CountsText(done) + QStringLiteral("."));
  });
}
