// The table window's editing: a cell, the deletion mark, appending and duplicating
// records and the keys of the data grid. Every write opens its own table object, changes one
// record and frees the object before any message is shown, so a message box never
// holds the table locked.
#include "ui/TableWindow.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "engine/DBF_File.h"
#include "ui/CellValue.h"
#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TableRows.h"
#include "ui/TableWindowText.h"
#include "ui/TextCodec.h"
#include "ui/InputTextDialog.h"

namespace {

QString NotEditableText() { return QStringLiteral("БД не доступна для редактирования"); }
// The table was shortened by another program since the window was loaded.
QString RecordMissingText() { return QStringLiteral("Запись не найдена в таблице"); }
QString RecordChangedText() {
  return QStringLiteral("Запись изменена другим окном или программой; таблица перечитана");
}

enum class TWriteResult { Written, NotOpen, NoRecord, Changed };

void ReportFailure(QWidget* parent, TWriteResult result) {
  if (result == TWriteResult::NotOpen) ShowMessage(parent, NotEditableText());
  if (result == TWriteResult::NoRecord) ShowMessage(parent, RecordMissingText());
}

bool HoldsRecord(const TDBF_Data& db, uint32_t n) { return n >= 1 && n <= db.RecordCount(); }

// Whether the record in the buffer holds the bytes the window loaded for it.
bool HoldsLoadedBytes(const TDBF_Data& db, const uint8_t* loaded, std::size_t size) {
  const ar_buf& record = db.RecordBuffer();
  return loaded && size == db.RecordSize() && record.size() >= size &&
         std::equal(loaded, loaded + size, record.begin());
}

// Opens the table for writing and, when record n still holds the bytes the window
// loaded for it (loaded, size), applies change to it and writes it back; written
// then holds its new bytes. Another window or program may have packed, sorted or
// changed the table since: a record that differs is left as it is (Changed). The
// table is read and written with the window's code page.
template <typename TChange>
TWriteResult ChangeRecord(const std::string& basePath, TTableCodePage codePage, uint32_t n,
                          const uint8_t* loaded, std::size_t size, std::vector<uint8_t>& written,
                          TChange&& change) {
  TDBF_Data db(basePath, "rw", 0, true, true);
  db.CodePage = codePage;
  if (!db.IsOpen()) return TWriteResult::NotOpen;
  if (!HoldsRecord(db, n)) return TWriteResult::NoRecord;
  db.GoToRecord(n);
  if (!HoldsLoadedBytes(db, loaded, size)) return TWriteResult::Changed;
  change(db);
  written.assign(db.RecordBuffer().begin(), db.RecordBuffer().begin() + size);
  db.WriteCurrent(true, false);
  db.Close();
  return TWriteResult::Written;
}

}  // namespace

template <typename TChange>
bool TTableWindow::WriteRow(int row, TChange&& change) {
  if (!MayChangeIndexedTable(false)) return false;
  const uint8_t* loaded = rows_ ? rows_->RecordBytes(row) : nullptr;
  const std::size_t size = rows_ ? rows_->RecordSize() : 0;
  std::vector<uint8_t> written;
  // The table object is freed before anything is reported or reloaded.
  const TWriteResult result = loaded ? ChangeRecord(EngineBasePath(), TextCodePage(),
                                                    RecordOfRow(row), loaded, size, written, change)
                                     : TWriteResult::NoRecord;
  if (result == TWriteResult::Written) {
    rows_->StoreRecordBytes(row, written.data());
    return true;
  }
  if (result == TWriteResult::Changed) {
    LoadTable(1);
    ShowMessage(this, RecordChangedText());
  } else {
    ReportFailure(this, result);
  }
  return false;
}

uint32_t TTableWindow::RecordOfRow(int row) const {
  const std::string text = dataGrid_->CellBytes(0, row);
  uint32_t n = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), n);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() ? n : 0;
}

void TTableWindow::EditCell(int col, int row, const QString& text) {
  if (noRecords_) return;
  // Asked before the input dialog, not after the text was typed.
  if (col >= 1 && !MayChangeIndexedTable(false)) return;
  if (col == 1)
    ToggleDeletionMark(row);
  else if (col >= 2)
    EditFieldCell(col, row, text);
  statusLine_->setPlainText(dataGrid_->Cell(col, row));
}

void TTableWindow::ToggleDeletionMark(int row) {
  const bool mark = dataGrid_->CellBytes(1, row) != "*";
  if (!WriteRow(row, [mark](TDBF_Data& db) { db.SetDeleted(mark); })) return;
  dataGrid_->SetCellBytes(1, row, mark ? std::string_view("*") : std::string_view());
}

void TTableWindow::EditFieldCell(int col, int row, const QString& text) {
  // Pictures, objects, blobs and varbinary of FoxPro and dBase 7 tables are shown by
  // their size.
  const std::string fieldType = fieldsGrid_->CellBytes(2, col - 1);
  const char letter = fieldType.empty() ? ' ' : fieldType[0];
  if (IsFoxProBlobType(family_, letter) || (IsFoxProFamily(family_) && letter == 'Q') ||
      (family_ == TTableFamily::DBase7 && (letter == 'B' || letter == 'G')))
    return ShowMessage(this, QStringLiteral("Двоичные данные не редактируются как текст"));
  const QString current = TrimRightBlanks(dataGrid_->Cell(col, row));
  const QString start = text.isEmpty() ? current : text;
  QString value;
  if (!IsClearMarker(start)) {
    const bool multiLine = dataGrid_->Cell(col, 0).toLower().contains(QStringLiteral("memo"));
    value = start;
    // A cancelled dialog writes nothing, also when it was opened by a typed character.
    if (!InputTextQuery(QStringLiteral("Изменение данных"), QStringLiteral("Введите текст"), value,
                        multiLine))
      return;
    value = TrimRightBlanks(value);
  }
  if (value == current) return;

  const std::string type = fieldsGrid_->CellBytes(2, col - 1);
  const Variant newValue =
      CellEditValue(type.empty() ? ' ' : type[0], ToTableText(value, TextCodePage()));
  std::string shown;
  if (!WriteRow(row, [this, col, &newValue, &shown](TDBF_Data& db) {
        const auto field = static_cast<uint8_t>(col - 2);
        db.SetFieldByIndex(field, newValue);
        // The cell shows the value as stored, as a reload would show it.
        Variant stored;
        db.GetFieldByIndex(field, stored);
        std::string scratch;
        shown = CellTextOf(stored, CachedDecimals(col), scratch);
      }))
    return;
  dataGrid_->SetCellBytes(col, row, shown);
}

void TTableWindow::AppendRecord(bool blanks) {
  if (!MayChangeIndexedTable(false)) return;
  bool opened = false;
  {
    TDBF_Data db(EngineBasePath(), "rw", 1, true, true);
    opened = db.IsOpen();
    if (opened) {
      db.Append(true);
      if (blanks) db.ClearRecord(true);
      db.WriteCurrent(true, false);
      db.Close();
    }
  }
  if (!opened) return ShowMessage(this, NotEditableText());
  LoadTable(1);
}

void TTableWindow::AppendDefaultRecord() { AppendRecord(false); }

void TTableWindow::AppendBlankRecord() { AppendRecord(true); }

void TTableWindow::DuplicateRecord() {
  if (!MayChangeIndexedTable(false)) return;
  TWriteResult result = TWriteResult::Written;
  bool appended = false;
  {
    TDBF_Data db(EngineBasePath(), "rw", 1, true, true);
    const uint32_t n = RecordOfRow(dataGrid_->Row());
    if (!db.IsOpen()) {
      result = TWriteResult::NotOpen;
    } else if (db.RecordCount() > 0) {
      // Nothing to copy in a table without records: nothing is appended.
      if (!HoldsRecord(db, n)) {
        result = TWriteResult::NoRecord;
      } else {
        // The engine's record buffers hold the record and one spare byte.
        ar_buf copy(std::size_t(db.RecordSize()) + 1, 0);
        db.SeekRecord(n);
        db.ReadRecord(copy.data(), true);
        db.Append(true);
        db.WriteRecord(copy.data(), true);
        db.Close();
        appended = true;
      }
    }
  }
  if (result != TWriteResult::Written) return ReportFailure(this, result);
  if (appended) LoadTable(1);
}

void TTableWindow::AskOnEdgeKey(QKeyEvent* event, bool&) {
  GuardedCall(this, [this, event] {
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat())
      deleteWithCtrl_ = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->key() == Qt::Key_Down && dataGrid_->Row() == dataGrid_->RowCount() - 1) {
      // The grid then moves down as usual: onto the new row after Yes.
      if (AskYesNo(this, QStringLiteral("Добавить строку в базу?"))) AppendBlankRecord();
    } else if (event->key() == Qt::Key_Left && dataGrid_->Col() == 1) {
      if (AskYesNo(this, QStringLiteral("Пометить строку как удаленную?")))
        EditCell(1, dataGrid_->Row(), QString());
    }
  });
}

void TTableWindow::EditOnTypedKey(QKeyEvent* event, bool& handled) {
  GuardedCall(this, [this, event, &handled] {
    if (noRecords_) return;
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
