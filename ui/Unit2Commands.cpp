// Unit2: the pack commands, moving to the first or last row, and the dialogs that
// the window's menu opens on this window.
#include "ui/Unit2.h"

#include "engine/DBF_File.h"
#include "ui/ErrorGuard.h"
#include "ui/ReloadAfter.h"
#include "ui/ShowModeless.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"
#include "ui/Unit9.h"
#include "ui/dialogs/Unit3.h"
#include "ui/dialogs/Unit4.h"
#include "ui/dialogs/Unit5.h"

namespace {

QString RecordsRemovedText(uint32_t removed) {
  return QStringLiteral("Было удалено: %1 записей").arg(removed);
}

QString MemoShrunkText(int32_t bytes) {
  return QStringLiteral("Очистка DBT составила: %1 байт").arg(bytes);
}

// Points a modeless dialog at the window and shows it.
template <class TDialog>
void ShowForWindow(TDialog* dialog, TForm2* window) {
  if (!dialog) return;
  dialog->TableWindow = window;
  ShowModeless(dialog);
}

}  // namespace

void TForm2::N6Click() {
  uint32_t removed = 0;
  int32_t shrunk = 0;
  ReloadAfter(*this, [&] {
    removed = PackRecords(EngineBasePath());
    shrunk = PackMemo(EngineBasePath());
  });
  // The "Все пункты" message: one line for each pack.
  ShowMessage(this, RecordsRemovedText(removed) + u'\n' + MemoShrunkText(shrunk));
}

void TForm2::N7Click() {
  uint32_t removed = 0;
  ReloadAfter(*this, [&] { removed = PackRecords(EngineBasePath()); });
  ShowMessage(this, RecordsRemovedText(removed));
}

void TForm2::N8Click() {
  int32_t shrunk = 0;
  ReloadAfter(*this, [&] { shrunk = PackMemo(EngineBasePath()); });
  ShowMessage(this, MemoShrunkText(shrunk));
}

void TForm2::N17Click() { SG->SetRow(1); }

void TForm2::N18Click() { SG->SetRow(SG->RowCount() - 1); }

void TForm2::N2Click() {
  if (TForm1* mainForm = MainForm()) ShowForWindow(mainForm->SortDialog(), this);
}

void TForm2::N4Click() {
  if (TForm1* mainForm = MainForm()) ShowForWindow(mainForm->ReplaceDialog(), this);
}

void TForm2::N13Click() {
  if (TForm1* mainForm = MainForm()) ShowForWindow(mainForm->SearchDialog(), this);
}

void TForm2::N22Click() {
  if (TForm1* mainForm = MainForm()) ShowForWindow(mainForm->RowView(), this);
}

// Searches on in the window the search dialog was last opened for; nothing when no
// search was opened yet or that window has been closed since.
void TForm2::N14Click() {
  TForm1* mainForm = MainForm();
  TForm5* search = mainForm ? mainForm->SearchDialog() : nullptr;
  if (search && search->TableWindow) search->Button2Click();
}
