// The table window's "Импорт…": the import dialog, the list of the values the
// import would cut or lose, and the append with its reload.
#include "ui/TableWindow.h"

#include <QStringList>

#include "foundation/Cp1251Text.h"
#include "operations/import/ImportTable.h"
#include "ui/FocusReturn.h"
#include "ui/ReloadAfter.h"
#include "ui/TextCodec.h"
#include "ui/dialogs/ImportDialog.h"
#include "ui/dialogs/LossListDialog.h"

namespace {

// True to go on with an import that cuts or loses the values of losses (none: true).
bool MayLoseImportedValues(QWidget* parent, const TLossPreview& losses) {
  if (losses.Count == 0) return true;
  QList<QStringList> rows;
  for (const TValueLoss& loss : losses.First)
    rows << QStringList{QString::number(loss.Record), FromCp1251(loss.Field), FromCp1251(loss.OldText),
                        loss.Cut ? FromCp1251(loss.NewText) : QStringLiteral("пусто (не преобразуется)")};
  QString summary = QStringLiteral("Значений, которые будут обрезаны или потеряны: %1.").arg(losses.Count);
  if (losses.Count > losses.First.size()) summary += QStringLiteral(" Показаны первые %1.").arg(losses.First.size());
  summary += QStringLiteral("\nИмпортировать всё же?");
  return AskToGoOnDespiteLosses(
      parent, summary,
      {QStringLiteral("Строка"), QStringLiteral("Поле"), QStringLiteral("Было"), QStringLiteral("Станет")}, rows,
      QStringLiteral("Импортировать"));
}

}  // namespace

void TTableWindow::ImportRecords() {
  if (RefusedAsReadOnly()) return;
  const std::string& basePath = EngineBasePath();
  TImportDialog dialog(basePath, this);
  {
    const TFocusReturn focusReturn;
    if (dialog.exec() != QDialog::Accepted || !dialog.Survey()) return;
  }
  const TImportFrom from = dialog.From();
  if (!MayLoseImportedValues(this, dialog.Survey()->Losses)) return;
  if (!MayChangeIndexedTable(true)) return;
  ForgetSteps();
  // Without force the import stops at a loss the list did not show (the file
  // changed since): it writes nothing then, and says so.
  ReloadOnFailure(*this, [&] {
    if (!ImportIntoTable(basePath, from, dialog.Survey()->Losses.Count > 0).Written)
      throw ETableRefusedError(Utf8ToCp1251("Файл изменился: импорт обрежет или потеряет значения; ничего не записано"));
  });
  LoadTable(1);
}
