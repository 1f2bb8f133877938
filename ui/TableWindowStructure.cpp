// The table window's structure change and code page commands: the dialogs that
// plan them, the lists of what they would lose, and the rewrite with its reload.
#include "ui/TableWindow.h"

#include <QInputDialog>
#include <QStringList>

#include <optional>
#include <string>

#include "operations/AlterTable.h"
#include "operations/CodePageChange.h"
#include "ui/CodePageTitle.h"
#include "ui/ErrorGuard.h"
#include "ui/FocusReturn.h"
#include "ui/ReloadAfter.h"
#include "ui/TextCodec.h"
#include "ui/dialogs/AlterTableDialog.h"
#include "ui/dialogs/LossListDialog.h"

namespace {

// "Показаны первые 100." where the list holds fewer rows than the count.
QString FirstShownText(uint64_t count, std::size_t shown) {
  return count > shown ? QStringLiteral(" Показаны первые %1.").arg(shown) : QString();
}

// A value of the preview: 1251 text, or for a table of another code page its bytes
// as they are, which the structure change carries over unconverted.
QString PreviewText(const std::string& text, TTableCodePage codePage) {
  return IsOtherCodePage(codePage) ? FromTableText(text, codePage) : FromCp1251(text);
}

// True to go on with a change that cuts or loses the values of losses (none: true).
bool MayLoseValues(QWidget* parent, const TLossPreview& losses, TTableCodePage codePage) {
  if (losses.Count == 0) return true;
  QList<QStringList> rows;
  for (const TValueLoss& loss : losses.First)
    rows << QStringList{QString::number(loss.Record), FromCp1251(loss.Field), PreviewText(loss.OldText, codePage),
                        loss.Cut ? PreviewText(loss.NewText, codePage) : QStringLiteral("пусто (не преобразуется)")};
  const QString summary = QStringLiteral("Значений, которые будут обрезаны или потеряны: %1.").arg(losses.Count) +
                          FirstShownText(losses.Count, losses.First.size()) +
                          QStringLiteral("\nИзменить структуру всё же?");
  return AskToGoOnDespiteLosses(
      parent, summary,
      {QStringLiteral("Запись"), QStringLiteral("Поле"), QStringLiteral("Было"), QStringLiteral("Станет")}, rows,
      QStringLiteral("Продолжить"));
}

// True to go on with a conversion into target that turns the characters it lacks
// into "?" (none: true).
bool MayReplaceMissing(QWidget* parent, const TCodePageConversion& conversion, TTableCodePage target) {
  if (conversion.MissingCount == 0) return true;
  QList<QStringList> rows;
  for (const TMissingCharacter& missing : conversion.FirstMissing)
    rows << QStringList{QString::number(missing.Record), FromCp1251(missing.Field),
                        QString::fromUtf8(missing.Character)};
  const QString summary =
      QStringLiteral("Символов, которых нет в кодовой странице %1: %2.")
          .arg(CodePageTitle(target))
          .arg(conversion.MissingCount) +
      FirstShownText(conversion.MissingCount, conversion.FirstMissing.size()) +
      QStringLiteral("\nЗаменить их на «?» и перекодировать таблицу?");
  return AskToGoOnDespiteLosses(parent, summary,
                                {QStringLiteral("Запись"), QStringLiteral("Поле"), QStringLiteral("Символ")}, rows,
                                QStringLiteral("Заменить на «?»"));
}

// A code page among those the window shows, preset first; nothing when cancelled.
std::optional<TTableCodePage> AskCodePage(QWidget* parent, const QString& label, TTableCodePage preset) {
  QStringList titles;
  int current = 0;
  for (const TTableCodePage codePage : ShownCodePages()) {
    if (codePage == preset) current = static_cast<int>(titles.size());
    titles << CodePageTitle(codePage);
  }
  bool chosen = false;
  const TFocusReturn focusReturn;
  const QString title = QInputDialog::getItem(parent, MessageCaption(), label, titles, current, false, &chosen);
  const qsizetype index = titles.indexOf(title);
  if (!chosen || index < 0) return std::nullopt;
  return ShownCodePages()[static_cast<std::size_t>(index)];
}

}  // namespace

void TTableWindow::ChangeStructure() {
  if (RefusedAsReadOnly()) return;
  const std::string& basePath = EngineBasePath();
  const TAlterPlan asStored = PlanOfTable(basePath);
  TAlterTableDialog dialog(asStored, this);
  {
    const TFocusReturn focusReturn;
    if (dialog.exec() != QDialog::Accepted) return;
  }
  const TAlterPlan& plan = dialog.Plan();
  if (PlanChangesNothing(plan, PlanFieldList(asStored))) return;
  const TTableCodePage codePage = DetectTableCodePage(session_.Header(), basePath).CodePage;
  if (!MayLoseValues(this, PreviewAlter(basePath, plan), codePage)) return;
  if (!MayChangeIndexedTable(true)) return;
  ForgetSteps();
  ReloadOnFailure(*this, [&] { AlterTable(basePath, plan); });
  ForgetColumnView();
  LoadTable(1);
}

void TTableWindow::MarkCodePage() {
  if (RefusedAsReadOnly()) return;
  const std::optional<TTableCodePage> codePage =
      AskCodePage(this, QStringLiteral("Отметить таблицу кодовой страницей (данные не меняются):"), TextCodePage());
  if (!codePage) return;
  MarkTableCodePage(EngineBasePath(), *codePage);
  ForgetCodePageChoice();
  LoadTable(1);
}

void TTableWindow::ConvertCodePage() {
  if (RefusedAsReadOnly()) return;
  const std::string& basePath = EngineBasePath();
  const TTableCodePage from = DetectTableCodePage(session_.Header(), basePath).CodePage;
  const std::optional<TTableCodePage> target = AskCodePage(
      this, QStringLiteral("Перекодировать тексты и мемо таблицы из %1 в:").arg(CodePageTitle(from)),
      from == TableCodePage866 ? TableCodePage1251 : TableCodePage866);
  if (!target) return;
  if (!MayReplaceMissing(this, PreviewCodePageConversion(basePath, *target), *target)) return;
  if (!MayChangeIndexedTable(true)) return;
  ForgetSteps();
  ReloadOnFailure(*this, [&] { ConvertTableCodePage(basePath, *target); });
  ForgetCodePageChoice();
  LoadTable(1);
}
