// The table window's "Перейти к записи": to a record by its number, in a filtered
// view to the shown record nearest to it.
#include "ui/TableWindow.h"

#include "ui/ErrorGuard.h"
#include "ui/InputTextDialog.h"
#include "ui/StringGrid.h"

// Turns a typed number into a selected grid row: the prompt lets through whole numbers from 1 to
// UINT32_MAX, and the lookup answers with a message, empty when that very record was found.
void TTableWindow::AskRecordToGoTo() {
  QString text;
  if (!InputTextQuery(QStringLiteral("Перейти к записи"), QStringLiteral("Номер записи"), text, false)) return;
  bool number = false;
  const qulonglong record = text.trimmed().toULongLong(&number);
  if (!number || record == 0 || record > UINT32_MAX)
    return ShowMessage(this, QStringLiteral("Номер записи — целое число от 1"));
  const QString said = GoToRecordNumber(static_cast<uint32_t>(record));
  if (!said.isEmpty()) ShowMessage(this, said);
}

QString TTableWindow::GoToRecordNumber(uint32_t record) {
  // Row 0 is the grid's header, so 0 can stand for no row to go to.
  const int row = session_.View() ? session_.View()->NearestRowOfRecord(record) : 0;
  if (row == 0) return QStringLiteral("Нет показанных записей");
  dataGrid_->SetRow(row);
  ShowStatus(dataGrid_->Col(), row);
  // Read back because the nearest row may hold another record: asked for 5, it may select 6.
  const uint32_t shown = session_.RecordOfRow(row);
  if (shown == record) return {};
  if (viewChoice_.Filter.empty()) return QStringLiteral("В таблице нет записи %1; выбрана запись %2").arg(record).arg(shown);
  return QStringLiteral("Запись %1 не показана фильтром; выбрана ближайшая показанная запись %2").arg(record).arg(shown);
}
