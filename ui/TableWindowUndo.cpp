// The table window's undo and redo: each step written back through the session's
// checked write, field by field with the engine's field writes (so that the change
// log gets its Edit lines and memo texts go to the memo file), refused whole when a
// record no longer holds what the step left in it.
#include "ui/TableWindow.h"

#include <QAction>
#include <QMenu>

#include "model/CellValue.h"
#include "ui/MenuCommand.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"

namespace {

// Gives the record in db's buffer target's value of field (target: the record's
// bytes at another time), or target's deletion mark for field -1. The value is
// stored by the engine's field write, which logs its Edit line (and writes a memo
// text anew), then the field takes target's bytes exactly: a memo field refers to
// its old blocks again, which a write never overwrites, so that every later step
// finds the bytes it left.
void RestoreField(TDBF_Data& db, int field, const std::vector<uint8_t>& target) {
  if (field < 0) return db.SetDeleted(target[0] == '*');
  const std::vector<uint8_t> current(db.RecordBuffer().begin(), db.RecordBuffer().begin() + db.RecordSize());
  db.LoadRecordBuffer(target.data());
  Variant value;
  db.GetFieldByIndex(static_cast<uint8_t>(field), value);
  db.LoadRecordBuffer(current.data());
  db.SetFieldByIndex(static_cast<uint8_t>(field), value);
  TDBF_Fields fields;
  db.GetFieldList(fields);
  const TDBF_Field& f = fields.Items[static_cast<size_t>(field)];
  std::vector<uint8_t> exact(db.RecordBuffer().begin(), db.RecordBuffer().begin() + db.RecordSize());
  const uint16_t width = StoredWidth(f, db.IsBinaryFormat());
  std::copy(target.begin() + f.Offset, target.begin() + f.Offset + width, exact.begin() + f.Offset);
  db.LoadRecordBuffer(exact.data());
}

}  // namespace

void TTableWindow::ShowEditedCells(const std::vector<TUndoEdit>& edits,
                                   const std::vector<std::vector<std::string>>& shown) {
  if (!session_.View()) return;
  std::vector<uint32_t> records;
  for (const TUndoEdit& edit : edits) records.push_back(edit.Record);
  const std::vector<int> rows = session_.View()->RowsOfRecords(records);
  for (size_t i = 0; i < edits.size(); ++i) {
    const int row = rows[i];
    if (row == 0) continue;
    for (size_t j = 0; j < edits[i].Fields.size(); ++j) {
      const int col = edits[i].Fields[j] + 2;
      std::string scratch;
      if (col == 1)
        dataGrid_->SetCellBytes(1, row, session_.IsMarkedDeleted(row) ? std::string_view("*") : std::string_view());
      else if (session_.Rows()->TextFromBytes(col))
        dataGrid_->SetCellBytes(col, row, session_.CellText(col, row, scratch));
      else
        dataGrid_->SetCellBytes(col, row, shown[i][j]);
    }
  }
  // The totals of a selection over the changed cells.
  ShowViewStatus();
}

void TTableWindow::BuildUndoCommands(QMenu* menu) {
  undoItem_ = ::AddCommand(this, menu, "UndoCommand", QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                           &TTableWindow::Undo, Qt::WidgetWithChildrenShortcut);
  redoItem_ = ::AddCommand(this, menu, "RedoCommand", QStringLiteral("Повторить"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                           &TTableWindow::Redo, Qt::WidgetWithChildrenShortcut);
  menu->addSeparator()->setObjectName(QStringLiteral("UndoSeparator"));
  ShowUndoItems();
}

void TTableWindow::ShowUndoItems() {
  const TUndoStep* undo = undoSteps_.NextUndo();
  const TUndoStep* redo = undoSteps_.NextRedo();
  undoItem_->setText(undo ? QStringLiteral("Отменить: ") + undo->Caption : QStringLiteral("Отменить"));
  undoItem_->setEnabled(undo != nullptr);
  redoItem_->setText(redo ? QStringLiteral("Повторить: ") + redo->Caption : QStringLiteral("Повторить"));
  redoItem_->setEnabled(redo != nullptr);
}

void TTableWindow::RememberStep(TUndoStep step) {
  if (step.Edits.empty()) return;
  undoSteps_.Push(std::move(step));
  ShowUndoItems();
}

std::vector<uint8_t> TTableWindow::LoadedBytesOfRow(int row) const {
  const uint32_t record = session_.RecordOfRow(row);
  const uint8_t* bytes = record && session_.Rows() ? session_.Rows()->RecordBytes(int(record)) : nullptr;
  return bytes ? std::vector<uint8_t>(bytes, bytes + session_.Rows()->RecordSize()) : std::vector<uint8_t>();
}

void TTableWindow::RememberRowEdit(int row, int field, std::vector<uint8_t> before) {
  const uint32_t record = session_.RecordOfRow(row);
  std::vector<uint8_t> after = LoadedBytesOfRow(row);
  if (before.empty() || after.empty()) return;
  QString caption;
  if (field < 0)
    caption = (after[0] == '*' ? QStringLiteral("пометка удаления записи %1") : QStringLiteral("снятие пометки удаления записи %1"))
                  .arg(record);
  else
    caption = QStringLiteral("изменение %1 в записи %2").arg(FromTableText(session_.Field(field).Name, TextCodePage())).arg(record);
  RememberStep({caption, {{record, {field}, std::move(before), std::move(after)}}});
}

void TTableWindow::RememberReplace(const std::shared_ptr<const TTableRows>& before, const std::string& fieldName,
                                   uint32_t records) {
  const std::shared_ptr<TTableRows>& after = session_.Rows();
  if (!before || !after || before->RecordSize() != after->RecordSize()) return;
  int field = -1;
  for (int i = 0; i < session_.FieldCount(); ++i)
    if (session_.Field(i).Name == fieldName) field = i;
  if (field < 0) return;
  TUndoStep step;
  step.Caption = QStringLiteral("замена в поле %1").arg(FromTableText(fieldName, TextCodePage()));
  const size_t size = after->RecordSize();
  for (int n = 1; n <= std::min(before->Rows(), after->Rows()); ++n) {
    const uint8_t* was = before->RecordBytes(n);
    const uint8_t* now = after->RecordBytes(n);
    if (std::equal(was, was + size, now)) continue;
    step.Edits.push_back({uint32_t(n), {field}, std::vector<uint8_t>(was, was + size), std::vector<uint8_t>(now, now + size)});
  }
  if (step.Edits.size() == records) RememberStep(std::move(step));
}

void TTableWindow::ForgetSteps() {
  undoSteps_.Clear();
  ShowUndoItems();
}

void TTableWindow::Undo() {
  if (const TUndoStep* step = undoSteps_.NextUndo(); step && WriteStep(*step, true)) undoSteps_.Undone();
  ShowUndoItems();
}

void TTableWindow::Redo() {
  if (const TUndoStep* step = undoSteps_.NextRedo(); step && WriteStep(*step, false)) undoSteps_.Redone();
  ShowUndoItems();
}

bool TTableWindow::WriteStep(const TUndoStep& step, bool undo) {
  std::vector<TRecordChange> changes;
  // The texts the changed cells show, made as an edit makes them: shown[i][j] of
  // field j of edit i.
  std::vector<std::vector<std::string>> shown(step.Edits.size());
  for (size_t k = 0; k < step.Edits.size(); ++k) {
    const size_t i = undo ? step.Edits.size() - 1 - k : k;
    const TUndoEdit& edit = step.Edits[i];
    const std::vector<uint8_t>* target = undo ? &edit.Before : &edit.After;
    shown[i].resize(edit.Fields.size());
    changes.push_back({edit.Record, undo ? edit.After : edit.Before, [this, &edit, &shown, i, target](TDBF_Data& db) {
                         for (size_t j = 0; j < edit.Fields.size(); ++j) {
                           const int field = edit.Fields[j];
                           RestoreField(db, field, *target);
                           if (field < 0) continue;
                           Variant stored;
                           db.GetFieldByIndex(static_cast<uint8_t>(field), stored);
                           std::string scratch;
                           shown[i][j] = CellTextOf(stored, ColumnDecimals(field + 2), scratch);
                         }
                       }});
  }
  if (!WriteRecords(changes)) return false;
  ShowEditedCells(step.Edits, shown);
  ShowStatus(dataGrid_->Col(), dataGrid_->Row());
  return true;
}
