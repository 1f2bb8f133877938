// The table window's pack commands, moving to the first or last row, and the dialogs
// that the window's menu opens on this window.
#include "ui/TableWindow.h"

#include "engine/DBF_File.h"
#include "ui/ErrorGuard.h"
#include "ui/ReloadAfter.h"
#include "ui/ShowModeless.h"
#include "ui/StringGrid.h"
#include "ui/MainWindow.h"
#include "ui/RowView.h"
#include "ui/dialogs/SortDialog.h"
#include "ui/dialogs/ReplaceDialog.h"
#include "ui/dialogs/SearchDialog.h"

namespace {

QString RecordsRemovedText(uint32_t removed) {
  return QStringLiteral("Было удалено: %1 записей").arg(removed);
}

QString MemoShrunkText(int32_t bytes) {
  return QStringLiteral("Очистка DBT составила: %1 байт").arg(bytes);
}

// Points a modeless dialog at the window and shows it.
template <class TDialog>
void ShowForWindow(TDialog* dialog, TTableWindow* window) {
  if (!dialog) return;
  dialog->TableWindow = window;
  ShowModeless(dialog);
}

}  // namespace

void TTableWindow::PackAll() {
  if (!MayChangeIndexedTable(true)) return;
  uint32_t removed = 0;
  int32_t shrunk = 0;
  ReloadAfter(*this, [&] {
    removed = ::PackRecords(EngineBasePath());
    shrunk = ::PackMemo(EngineBasePath());
  });
  // The "Все пункты" message: one line for each pack.
  ShowMessage(this, RecordsRemovedText(removed) + u'\n' + MemoShrunkText(shrunk));
}

void TTableWindow::PackRecords() {
  if (!MayChangeIndexedTable(true)) return;
  uint32_t removed = 0;
  ReloadAfter(*this, [&] { removed = ::PackRecords(EngineBasePath()); });
  ShowMessage(this, RecordsRemovedText(removed));
}

void TTableWindow::PackMemo() {
  if (!MayChangeIndexedTable(true)) return;
  int32_t shrunk = 0;
  ReloadAfter(*this, [&] { shrunk = ::PackMemo(EngineBasePath()); });
  ShowMessage(this, MemoShrunkText(shrunk));
}

void TTableWindow::GoToFirstRow() { dataGrid_->SetRow(1); }

void TTableWindow::GoToLastRow() { dataGrid_->SetRow(dataGrid_->RowCount() - 1); }

void TTableWindow::ShowSortDialog() {
  if (TMainWindow* mainWindow = MainWindow()) ShowForWindow(mainWindow->SortDialog(), this);
}

void TTableWindow::ShowReplaceDialog() {
  if (TMainWindow* mainWindow = MainWindow()) ShowForWindow(mainWindow->ReplaceDialog(), this);
}

void TTableWindow::ShowSearchDialog() {
  if (TMainWindow* mainWindow = MainWindow()) ShowForWindow(mainWindow->SearchDialog(), this);
}

void TTableWindow::ShowRowView() {
  if (TMainWindow* mainWindow = MainWindow()) ShowForWindow(mainWindow->RowView(), this);
}

// Searches on in the window the search dialog was last opened for; nothing when no
// search was opened yet or that window has been closed since.
void TTableWindow::FindNext() {
  TMainWindow* mainWindow = MainWindow();
  TSearchDialog* search = mainWindow ? mainWindow->SearchDialog() : nullptr;
  if (search && search->TableWindow) search->FindNext();
}
