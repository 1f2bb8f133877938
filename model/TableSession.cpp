// The model of one open table: its load, the record behind a shown row and the
// checked writes of one record.
#include "model/TableSession.h"

#include <algorithm>

#include "engine/MemoReadAhead.h"

namespace {

bool HoldsRecord(const TDBF_Data& db, uint32_t n) { return n >= 1 && n <= db.RecordCount(); }

// Whether the record in the buffer holds the bytes loaded for it.
bool HoldsLoadedBytes(const TDBF_Data& db, const uint8_t* loaded, std::size_t size) {
  const ar_buf& record = db.RecordBuffer();
  return loaded && size == db.RecordSize() && record.size() >= size &&
         std::equal(loaded, loaded + size, record.begin());
}

}  // namespace

TTableSession::TTableSession(std::string basePath) : basePath_(std::move(basePath)) {}

bool TTableSession::Load(uint8_t retryKind, const std::function<void()>& opened) {
  // The memo file is read whole at the open; the closed table reads its memos there.
  std::unique_ptr<TDBF_Data> db = NewTableReadingMemosAhead();
  if (!db->Open(basePath_, "r", retryKind, true, true)) {
    refusal_ = db->RefusalReason();
    return false;
  }
  refusal_.clear();
  damage_ = db->DamageReason();
  memoProblem_ = db->MemoProblem();

  db->GetHeader(header_.data());
  if (!codePageChosen_) codePage_ = DetectTableCodePage(header_.data(), basePath_);
  db->CodePage = codePage_.CodePage;
  db->GetFieldList(fields_);
  family_ = db->Family();
  columnDecimals_.assign(fields_.Items.size() + 2, -1);
  for (int i = 0; i < FieldCount(); ++i)
    columnDecimals_[static_cast<std::size_t>(i) + 2] = NumericDecimals(i);
  recordCount_ = db->RecordCount();
  noRecords_ = recordCount_ == 0;
  view_.reset();
  rows_.reset();
  wroteSinceLoad_ = false;
  if (opened) opened();

  if (noRecords_) {
    db->Close();
  } else {
    // The rows are views into the records read whole; the table is closed by then.
    rows_ = std::make_shared<TTableRows>(
        std::move(db), columnDecimals_,
        static_cast<int>(std::min<uint32_t>(recordCount_, ShownRowLimit)));
    view_ = std::make_shared<TTableView>(rows_);
  }
  return true;
}

void TTableSession::ChooseCodePage(TTableCodePage codePage) {
  codePageChosen_ = true;
  codePage_.CodePage = codePage;
}

bool TTableSession::IsMemoField(int index) const {
  return index >= 0 && index < FieldCount() && Field(index).FieldType == 'M';
}

int TTableSession::NumericDecimals(int index) const {
  // F numbers have the rule of N numbers: decimals, the comma, the right edge.
  if (index < 0 || index >= FieldCount()) return -1;
  const char type = Field(index).FieldType;
  return type == 'N' || type == 'F' ? Field(index).Decimals : -1;
}

uint32_t TTableSession::RecordOfRow(int row) const { return view_ ? view_->RecordOfRow(row) : 0; }

void TTableSession::ShowRecords(std::vector<uint32_t> records) {
  if (view_) view_->ShowRecords(std::move(records));
}

void TTableSession::ShowAllRecords() {
  if (view_) view_->ShowAll();
}

// The loaded rows hold the records in their order: record n is loaded row n.
const uint8_t* TTableSession::LoadedRecord(int row) const {
  const uint32_t n = RecordOfRow(row);
  return rows_ && n != 0 ? rows_->RecordBytes(static_cast<int>(n)) : nullptr;
}

std::string_view TTableSession::CellText(int col, int row, std::string& scratch) const {
  const uint32_t n = RecordOfRow(row);
  return rows_ && n != 0 ? rows_->CellText(col, static_cast<int>(n), scratch) : std::string_view();
}

bool TTableSession::IsMarkedDeleted(int row) const {
  const uint8_t* record = LoadedRecord(row);
  return record && record[0] == '*';
}

TWriteResult TTableSession::ChangeRecord(int row, const std::function<void(TDBF_Data&)>& change) {
  const uint8_t* loaded = LoadedRecord(row);
  const uint32_t n = RecordOfRow(row);
  if (!loaded) return TWriteResult::NoRecord;
  const std::size_t size = rows_->RecordSize();
  std::vector<uint8_t> written;
  {
    TDBF_Data db(basePath_, "rw", 0, true, true);
    db.CodePage = codePage_.CodePage;
    refusal_ = db.RefusalReason();
    if (!db.IsOpen()) return TWriteResult::NotOpen;
    if (!HoldsRecord(db, n)) return TWriteResult::NoRecord;
    db.GoToRecord(n);
    if (!HoldsLoadedBytes(db, loaded, size)) return TWriteResult::Changed;
    change(db);
    written.assign(db.RecordBuffer().begin(),
                   db.RecordBuffer().begin() + static_cast<std::ptrdiff_t>(size));
    db.WriteCurrent(true, false);
    db.Close();
  }
  rows_->StoreRecordBytes(static_cast<int>(n), written.data());
  wroteSinceLoad_ = true;
  return TWriteResult::Written;
}

TWriteResult TTableSession::ChangeRecords(const std::vector<TRecordChange>& changes,
                                          std::vector<TJournalRecord>* attempted) {
  std::vector<TJournalRecord> written;
  if (attempted) attempted->clear();
  {
    TDBF_Data db(basePath_, "rw", 0, true, true);
    db.CodePage = codePage_.CodePage;
    if (!db.IsOpen()) return TWriteResult::NotOpen;
    // Every record is checked before any is written: all of them or none.
    for (const TRecordChange& change : changes) {
      if (!HoldsRecord(db, change.Record)) return TWriteResult::NoRecord;
      db.GoToRecord(change.Record);
      if (!HoldsLoadedBytes(db, change.Expected.data(), change.Expected.size())) return TWriteResult::Changed;
    }
    if (changes.size() == 1) {
      // One record is written whole by one write: no journal is needed.
      db.GoToRecord(changes.front().Record);
      changes.front().Change(db);
      written.push_back({changes.front().Record, changes.front().Expected,
                         std::vector<uint8_t>(db.RecordBuffer().begin(), db.RecordBuffer().begin() + db.RecordSize())});
      if (attempted) *attempted = written;
      db.WriteCurrent(true, false);
    } else if (!changes.empty()) {
      // New memo texts go to fresh blocks; the memo file is flushed once, before the
      // records that refer to them are written together.
      db.FlushMemoWrites = false;
      std::string logText;
      for (const TRecordChange& change : changes) {
        db.GoToRecord(change.Record);
        change.Change(db);
        written.push_back({change.Record, change.Expected,
                           std::vector<uint8_t>(db.RecordBuffer().begin(), db.RecordBuffer().begin() + db.RecordSize())});
        logText += db.TakeRecordLogText();
      }
      if (attempted) *attempted = written;
      db.WriteRecordsTogether(written, logText);
    }
    db.Close();
  }
  for (const TJournalRecord& record : written)
    if (rows_ && record.After.size() == rows_->RecordSize())
      rows_->StoreRecordBytes(static_cast<int>(record.Number), record.After.data());
  wroteSinceLoad_ = true;
  return TWriteResult::Written;
}

bool TTableSession::AppendRecord(bool blanks) {
  TDBF_Data db(basePath_, "rw", 1, true, true);
  refusal_ = db.RefusalReason();
  if (!db.IsOpen()) return false;
  db.Append(true);
  if (blanks) db.ClearRecord(true);
  db.WriteCurrent(true, false);
  db.Close();
  return true;
}

TWriteResult TTableSession::DuplicateRecord(int row, bool& appended) {
  appended = false;
  TDBF_Data db(basePath_, "rw", 1, true, true);
  const uint32_t n = RecordOfRow(row);
  refusal_ = db.RefusalReason();
  if (!db.IsOpen()) return TWriteResult::NotOpen;
  // Nothing to copy in a table without records: nothing is appended.
  if (db.RecordCount() == 0) return TWriteResult::Written;
  if (!HoldsRecord(db, n)) return TWriteResult::NoRecord;
  // The engine's record buffers hold the record and one spare byte.
  ar_buf copy(std::size_t(db.RecordSize()) + 1, 0);
  db.SeekRecord(n);
  db.ReadRecord(copy.data(), true);
  db.Append(true);
  db.WriteRecord(copy.data(), true);
  db.Close();
  appended = true;
  return TWriteResult::Written;
}
