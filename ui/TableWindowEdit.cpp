// The table window's editing: a cell, the deletion mark, appending and duplicating
// records and the keys of the data grid. Every write opens its own table object, changes one
// record and frees the object before any message is shown, so a message box never
// holds the table locked.
#include "ui/TableWindow.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

#include <string>
#include <utility>

#include "engine/DBF_File.h"
#include "foundation/WriteRefusal.h"
#include "engine/ValueCheck.h"
#include "model/CellValue.h"
#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"
#include "ui/TextCodec.h"
#include "ui/InputTextDialog.h"

namespace {

// Why the table at basePath cannot be written now, as the window names it: a read-only
// file, or a table another program holds open; empty for any other cause.
QString RefusalCause(const std::string& basePath) {
  switch (WriteRefusalOf(basePath + ".dbf")) {
    case TWriteRefusal::ReadOnly: return QStringLiteral("файл только для чтения");
    case TWriteRefusal::InUse: return QStringLiteral("таблица открыта другой программой");
    default: return {};
  }
}

QString NotEditableText(const QString& cause) {
  const QString text = QStringLiteral("БД не доступна для редактирования");
  return cause.isEmpty() ? text : text + QStringLiteral(": ") + cause;
}
// The table was shortened by another program since the window was loaded.
QString RecordMissingText() { return QStringLiteral("Запись не найдена в таблице"); }
// The record an append just made: the last one the reload after it read.
uint32_t LastLoadedRecord(const TTableSession& session) {
  return session.Rows() ? uint32_t(session.Rows()->Rows()) : 0;
}
QString RecordChangedText() {
  return QStringLiteral("Запись изменена другим окном или программой; таблица перечитана");
}

}  // namespace

QString TTableWindow::NotWritableText() const {
  if (!session_.DamageReason().empty()) return ReadOnlyTableText(session_.DamageReason());
  // A table that went away since the load is the failed open it always was.
  if (!session_.RefusalReason().empty() && session_.RefusalReason() != FileNotFoundText())
    return FromCp1251(session_.RefusalReason());
  return NotEditableText(RefusalCause(session_.BasePath()));
}

void TTableWindow::ReportFailure(TWriteResult result) {
  if (result == TWriteResult::NotOpen) ShowWarning(this, NotWritableText());
  if (result == TWriteResult::NoRecord) ShowMessage(this, RecordMissingText());
}

bool TTableWindow::WriteRow(int row, const std::function<void(TDBF_Data&)>& change) {
  if (!MayChangeIndexedTable(false)) return false;
  // The session frees its table object before anything is reported or reloaded.
  return ReportWrite(session_.ChangeRecord(row, change));
}

bool TTableWindow::ReportWrite(TWriteResult result) {
  if (result == TWriteResult::Written) return true;
  if (result == TWriteResult::Changed) {
    LoadTable(1);
    ShowMessage(this, RecordChangedText());
  } else {
    ReportFailure(result);
  }
  return false;
}

void TTableWindow::EditCell(int col, int row, const QString& text) {
  if (session_.NoRecords()) return;
  // A table that cannot be written says why before anything is typed: a read-only
  // file or a table another program holds open.
  if (const QString cause = RefusalCause(session_.BasePath()); !cause.isEmpty())
    return ShowWarning(this, NotEditableText(cause));
  // Asked before the input dialog, not after the text was typed.
  if (col >= 1 && !MayChangeIndexedTable(false)) return;
  if (col == 1)
    ToggleDeletionMark(row);
  else if (col >= 2)
    EditFieldCell(col, row, text);
  statusLine_->setPlainText(CellText(col, row));
}

void TTableWindow::ToggleDeletionMark(int row) {
  const bool mark = !session_.IsMarkedDeleted(row);
  std::vector<uint8_t> before = LoadedBytesOfRow(row);
  if (!WriteRow(row, [mark](TDBF_Data& db) { db.SetDeleted(mark); })) return;
  dataGrid_->SetCellBytes(1, row, mark ? std::string_view("*") : std::string_view());
  RememberRowEdit(row, -1, std::move(before));
}

void TTableWindow::EditFieldCell(int col, int row, const QString& text) {
  const int field = session_.FieldOfColumn(col);
  const QString current = TrimRightBlanks(CellText(col, row));
  // Pictures, objects, blobs and varbinary of FoxPro and dBase 7 tables are shown by
  // their size.
  const char letter = field >= 0 && field < session_.FieldCount() ? session_.Field(field).FieldType : ' ';
  const TTableFamily family = session_.Family();
  if (IsFoxProBlobType(family, letter) || (IsFoxProFamily(family) && letter == 'Q') ||
      (family == TTableFamily::DBase7 && (letter == 'B' || letter == 'G')))
    return ShowMessage(this, QStringLiteral("Двоичные данные не редактируются как текст"));
  const QString start = text.isEmpty() ? current : text;
  QString value;
  if (!IsClearMarker(start)) {
    // Memo fields take text of several lines; the field's type decides, not its name.
    const bool multiLine = session_.IsMemoField(field);
    value = start;
    // A cancelled dialog writes nothing, also when it was opened by a typed character.
    // That character begins the text with the caret behind it: the keys that follow
    // add to it ("Жуков" stays "Жуков").
    if (!InputTextQuery(QStringLiteral("Изменение данных"), QStringLiteral("Введите текст"), value,
                        multiLine, !text.isEmpty()))
      return;
    value = TrimRightBlanks(value);
  }
  if (value == current) return;

  const std::optional<Variant> checked = CheckedEditValue(field, ToTableText(value, TextCodePage()));
  if (!checked) return;
  const Variant& newValue = *checked;
  std::string shown;
  std::vector<uint8_t> before = LoadedBytesOfRow(row);
  if (!WriteRow(row, [this, col, field, &newValue, &shown](TDBF_Data& db) {
        db.SetFieldByIndex(static_cast<uint8_t>(field), newValue);
        Variant stored;
        db.GetFieldByIndex(static_cast<uint8_t>(field), stored);
        std::string scratch;
        shown = CellTextOf(stored, ColumnDecimals(col), scratch);
      }))
    return;
  // The cell shows the value as stored, as a reload would show it: made from the
  // record's new bytes where the window makes it so, else (memo texts, which are not
  // in the loaded records) as read back.
  std::string scratch;
  const bool fromBytes = session_.Rows() && session_.Rows()->TextFromBytes(col);
  dataGrid_->SetCellBytes(col, row, fromBytes ? session_.CellText(col, row, scratch) : shown);
  RememberRowEdit(row, field, std::move(before));
  ShowViewStatus();  // the totals of a selection over the cell
}

std::optional<Variant> TTableWindow::CheckedEditValue(int field, const std::string& text) {
  if (field < 0 || field >= session_.FieldCount() || !session_.Rows()) return std::nullopt;
  const TCheckedValue check =
      CheckFieldValue(session_.Field(field), session_.Rows()->IsBinaryFormat(), text, session_.Family());
  if (check.Problem == TValueProblem::None) return check.Value;
  const QString message = FromCp1251(check.Message);
  if (check.Problem != TValueProblem::TextTooLong) {
    ShowMessage(this, message);
    return std::nullopt;
  }
  const QString question = message + QStringLiteral("\n\nСохранить текст, обрезанный по ширине поля: «") +
                           FromTableText(check.CutText, TextCodePage()) + QStringLiteral("»?");
  if (!AskYesNo(this, question, TDefaultAnswer::No)) return std::nullopt;
  return Variant(check.CutText);
}

void TTableWindow::AppendRecord(bool blanks) {
  if (!MayChangeIndexedTable(false)) return;
  if (!session_.AppendRecord(blanks)) return ShowWarning(this, NotWritableText());
  LoadTable(1);
  ShowRecordAtTheEnd(LastLoadedRecord(session_));
}

void TTableWindow::AppendDefaultRecord() { AppendRecord(false); }

void TTableWindow::AppendBlankRecord() { AppendRecord(true); }

void TTableWindow::DuplicateRecord() {
  if (!MayChangeIndexedTable(false)) return;
  bool appended = false;
  const TWriteResult result = session_.DuplicateRecord(dataGrid_->Row(), appended);
  if (result != TWriteResult::Written) return ReportFailure(result);
  if (!appended) return;
  LoadTable(1);
  ShowRecordAtTheEnd(LastLoadedRecord(session_));
}

void TTableWindow::AskOnEdgeKey(QKeyEvent* event, bool&) {
  GuardedCall(this, [this, event] {
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat())
      deleteWithCtrl_ = event->modifiers().testFlag(Qt::ControlModifier);
    // Shift with an arrow extends the selection, which asks nothing at the edges.
    if (event->modifiers().testFlag(Qt::ShiftModifier)) return;
    if (event->key() == Qt::Key_Down && dataGrid_->Row() == dataGrid_->RowCount() - 1) {
      // The grid then moves down as usual: onto the new row after Yes.
      if (AskYesNo(this, QStringLiteral("Добавить строку в базу?"))) AppendBlankRecord();
    } else if (event->key() == Qt::Key_Left && dataGrid_->Col() == 1) {
      // The question names what Yes does to this row: mark it or take the mark away.
      const bool marked = session_.IsMarkedDeleted(dataGrid_->Row());
      if (AskYesNo(this, marked ? QStringLiteral("Снять пометку удаления со строки?")
                                : QStringLiteral("Пометить строку как удаленную?")))
        EditCell(1, dataGrid_->Row(), QString());
    }
  });
}

void TTableWindow::EditOnTypedKey(QKeyEvent* event, bool& handled) {
  GuardedCall(this, [this, event, &handled] {
    if (session_.NoRecords()) return;
    const QString typed = event->text();
    if (typed.isEmpty()) return;
    const char16_t first = typed.at(0).unicode();
    if (first == u'\r' || first == u' ') {
      handled = true;
      EditCell(dataGrid_->Col(), dataGrid_->Row(), QString());
    } else if (first == u'\b') {
      handled = true;
      EditCell(dataGrid_->Col(), dataGrid_->Row(), ClearMarker());
    } else if (typed.size() == 1) {
      // A character the table's code page holds, from code 33 on (Cyrillic included).
      if (first >= 33 && TableCodePageHas(typed.at(0), TextCodePage())) {
        handled = true;
        EditCell(dataGrid_->Col(), dataGrid_->Row(), typed);
      }
    }
  });
}

void TTableWindow::EditOnReleasedKey(QKeyEvent* event) {
  GuardedCall(this, [this, event] {
    bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Ctrl+Delete is what was held as Delete went down: Ctrl let go a moment before
    // Delete still marks the record instead of erasing the field.
    if (event->key() == Qt::Key_Delete && deleteWithCtrl_)
      ctrl = *std::exchange(deleteWithCtrl_, std::nullopt);
    if (event->key() == Qt::Key_Delete && !ctrl)
      EditCell(dataGrid_->Col(), dataGrid_->Row(), ClearMarker());
    else if (event->key() == Qt::Key_Insert && !ctrl)
      AppendBlankRecord();
    else if (event->key() == Qt::Key_Delete && ctrl)
      EditCell(1, dataGrid_->Row(), QString());
  });
}
