// The table window's write of several records at once (paste, undo, redo), and what
// it shows when the storage fails part way: the table as the next open leaves it.
#include "ui/TableWindow.h"

#include <exception>

#include "ui/ErrorGuard.h"
#include "ui/ErrorText.h"

namespace {

// Which side of a write the records hold.
enum class TRecordsSide { Old, New, Neither };

TRecordsSide SideOf(const TTableSession& session, const std::vector<TJournalRecord>& attempted) {
  bool allOld = true, allNew = true;
  for (const TJournalRecord& record : attempted) {
    const std::shared_ptr<TTableRows>& rows = session.Rows();
    const uint8_t* bytes = rows && record.Number >= 1 && int64_t(record.Number) <= rows->Rows() &&
                                   rows->RecordSize() == record.After.size()
                               ? rows->RecordBytes(int(record.Number))
                               : nullptr;
    if (!bytes) return TRecordsSide::Neither;
    allOld = allOld && std::equal(record.Before.begin(), record.Before.end(), bytes);
    allNew = allNew && std::equal(record.After.begin(), record.After.end(), bytes);
  }
  if (allNew && !attempted.empty()) return TRecordsSide::New;
  return allOld ? TRecordsSide::Old : TRecordsSide::Neither;
}

}  // namespace

bool TTableWindow::WriteRecords(const std::vector<TRecordChange>& changes) {
  std::vector<TJournalRecord> attempted;
  TWriteResult result = TWriteResult::NotOpen;
  try {
    result = session_.ChangeRecords(changes, &attempted);
  } catch (const EInOutError&) {
    // The write may have stopped between two records, which the next open completes:
    // the reload is that open, and what it shows is what the file holds.
    QString text = ErrorText(std::current_exception());
    bool reloaded = true;
    try {
      LoadTable(1);
    } catch (...) {
      reloaded = false;
      text += QStringLiteral("\n") + ErrorText(std::current_exception());
    }
    const TRecordsSide side = reloaded ? SideOf(session_, attempted) : TRecordsSide::Neither;
    if (!reloaded)
      text += QStringLiteral("\nТаблицу не удалось перечитать; отменить или повторить это изменение нельзя.");
    else if (side == TRecordsSide::New)
      text += QStringLiteral("\nТаблица перечитана: изменение записано во все записи.");
    else if (side == TRecordsSide::Old)
      text += QStringLiteral("\nТаблица перечитана: ни одна запись не изменена.");
    else
      text += QStringLiteral("\nТаблица перечитана: записи не совпадают ни с прежними, ни с новыми значениями; "
                             "отменить или повторить это изменение нельзя.");
    ShowError(this, text);
    return side == TRecordsSide::New;
  }
  return ReportWrite(result);
}
