// The table window's pack commands, moving to the first or last row, and the dialogs
// that the window's menu opens on this window.
#include "ui/TableWindow.h"

#include "engine/DBF_File.h"
#include "foundation/RussianPlural.h"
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

// Points a modeless dialog at the window and shows it.
template <class TDialog>
void ShowForWindow(TDialog* dialog, TTableWindow* window) {
  if (!dialog) return;
  dialog->TableWindow = window;
  ShowModeless(dialog);
}

}  // namespace

void TTableWindow::PackAll() {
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
  uint32_t removed = 0;
  ReloadAfter(*this, [&] { removed = ::PackRecords(EngineBasePath()); });
  ShowMessage(this, RecordsRemovedText(removed));
}

void TTableWindow::PackMemo() {
  int32_t shrunk = 0;
  ReloadAfter(*this, [&] { shrunk = ::PackMemo(EngineBasePath()); });
  ShowMessage(this, MemoShrunkText(shrunk));
}

void TTableWindow::ToggleMarkOfCurrentRow() { EditCell(1, dataGrid_->Row(), QString()); }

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

// Searches on in the window the search dialog was last opened for; before any search
// text was entered, or when that window has been closed since, opens the search
// dialog on this window instead.
void TTableWindow::FindNext() {
  TMainWindow* mainWindow = MainWindow();
  TSearchDialog* search = mainWindow ? mainWindow->SearchDialog() : nullptr;
  if (search && search->TableWindow && search->HasSearchText())
    search->FindNext();
  else
    ShowSearchDialog();
}
