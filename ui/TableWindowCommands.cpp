// The table window's pack commands, moving to the first or last row, and the dialogs
// that the window's menu opens on this window.
#include "ui/TableWindow.h"

#include "engine/DBF_File.h"
#include "foundation/RussianPlural.h"
#include "ui/ErrorGuard.h"
#include "ui/ReloadAfter.h"
#include "ui/StringGrid.h"
#include "ui/TableDialogs.h"
#include "ui/TableWindowText.h"

namespace {

// The counts agree with their nouns: 1 запись, 3 записи, 5 записей; 16253 байта.
QString RecordsRemovedText(uint32_t removed) {
  return QStringLiteral("Было удалено: %1 ").arg(removed) +
         RussianPlural<QString>(removed, QStringLiteral("запись"), QStringLiteral("записи"),
                                QStringLiteral("записей"));
}

QString MemoShrunkText(int32_t bytes) {
  return QStringLiteral("Очистка DBT составила: %1 ").arg(bytes) +
         RussianPlural<QString>(bytes, QStringLiteral("байт"), QStringLiteral("байта"),
                                QStringLiteral("байт"));
}

}  // namespace

bool TTableWindow::RefusedAsReadOnly() {
  if (session_.DamageReason().empty()) return false;
  ShowMessage(this, ReadOnlyTableText(session_.DamageReason()));
  return true;
}

void TTableWindow::PackAll() {
  if (RefusedAsReadOnly()) return;
  if (!MayChangeIndexedTable(true)) return;
  uint32_t removed = 0;
  int32_t shrunk = 0;
  ForgetSteps();
  ReloadAfter(*this, [&] {
    removed = ::PackRecords(EngineBasePath());
    shrunk = ::PackMemo(EngineBasePath());
  });
  // The "Все пункты" message: one line for each pack.
  ShowMessage(this, RecordsRemovedText(removed) + u'\n' + MemoShrunkText(shrunk));
}

void TTableWindow::PackRecords() {
  if (RefusedAsReadOnly()) return;
  if (!MayChangeIndexedTable(true)) return;
  uint32_t removed = 0;
  ForgetSteps();
  ReloadAfter(*this, [&] { removed = ::PackRecords(EngineBasePath()); });
  ShowMessage(this, RecordsRemovedText(removed));
}

void TTableWindow::PackMemo() {
  // A damaged table without a memo file would have nothing to pack, which must not
  // read as a pack done.
  if (RefusedAsReadOnly()) return;
  if (!MayChangeIndexedTable(true)) return;
  int32_t shrunk = 0;
  ForgetSteps();
  ReloadAfter(*this, [&] { shrunk = ::PackMemo(EngineBasePath()); });
  ShowMessage(this, MemoShrunkText(shrunk));
}

void TTableWindow::ToggleMarkOfCurrentRow() { EditCell(1, dataGrid_->Row(), QString()); }

void TTableWindow::GoToFirstRow() { dataGrid_->SetRow(1); }

void TTableWindow::GoToLastRow() { dataGrid_->SetRow(dataGrid_->RowCount() - 1); }

void TTableWindow::ShowSortDialog() {
  if (dialogs_) dialogs_->ShowSortDialog(this);
}

void TTableWindow::ShowReplaceDialog() {
  if (dialogs_) dialogs_->ShowReplaceDialog(this);
}

void TTableWindow::ShowSearchDialog() {
  if (dialogs_) dialogs_->ShowSearchDialog(this);
}

void TTableWindow::ShowExportDialog() {
  if (dialogs_) dialogs_->ShowExportDialog(this);
}

void TTableWindow::ShowRowView() {
  if (dialogs_) dialogs_->ShowRowView(this);
}

void TTableWindow::FindNext() {
  if (dialogs_) dialogs_->FindNext(this);
}
