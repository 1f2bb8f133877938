// The model of one open table, as a table window shows it: the table's base path, the
// code page of its text, its field list as the engine reports it, the records as last
// loaded (with the bytes this session wrote into them since) and the mapping from a
// shown row to its record number. Every question about the open table (which file,
// which field type, which record) is answered here, never from what a widget shows.
//
// The session holds no table open between calls: each load and each write opens its
// own table object and frees it before returning, so a caller's message box never
// holds the table locked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/RecordJournal.h"
#include "engine/TableCodePage.h"
#include "engine/TableLayout.h"
#include "model/TableRows.h"
#include "model/TableView.h"

// A change of one record, made only while the record holds Expected bytes.
struct TRecordChange {
  uint32_t Record = 0;
  std::vector<uint8_t> Expected;  // RecordSize() bytes
  std::function<void(TDBF_Data&)> Change;
};

// What a write of one record came to.
enum class TWriteResult {
  Written,   // the record was changed and written
  NotOpen,   // the table could not be opened for writing
  NoRecord,  // the record is no longer in the table (it was shortened since the load)
  Changed    // the record no longer holds what was loaded for it: nothing was written
};

class TTableSession {
public:
  // basePath: the table's base path (no extension) as the engine takes it, the file
  // name bytes of the system. Nothing is read before Load.
  explicit TTableSession(std::string basePath);

  const std::string& BasePath() const { return basePath_; }

  // The rows a load keeps at most: a shown row is an int, and row 0 is the header.
  static constexpr int ShownRowLimit = 0x7FFFFFFE;

  // Reads the table at BasePath(), opened read-only with retryKind, its memo file read
  // whole at the open: the header, the code page (detected at each load, header byte
  // 29, else a ".cpg" file, else 866, unless one was chosen), the field list and every
  // record, at most ShownRowLimit of them. False, with nothing changed, when the table
  // does not open. Once it is open the rows of the last load are let go and opened is
  // called, with the header, code page and fields taken and no records yet, so that
  // a view lets go of the old rows before the new ones are read. Errors of the reads
  // (EInOutError) reach the caller.
  bool Load(uint8_t retryKind, const std::function<void()>& opened = {});

  // The header as last loaded, TableHeaderBytes bytes (zeros before the first load).
  const uint8_t* Header() const { return header_.data(); }

  // The code page of the table's text, which every load and write of this session
  // uses; how it was found at the last load, and whether the user chose it.
  TTableCodePage CodePage() const { return codePage_.CodePage; }
  const TDetectedCodePage& FoundCodePage() const { return codePage_; }
  bool CodePageChosen() const { return codePageChosen_; }
  // From now on the table is read and written in codePage, at every later load too.
  void ChooseCodePage(TTableCodePage codePage);
  // From the next load on the code page is found in the table's files again.
  void ForgetCodePageChoice() { codePageChosen_ = false; }

  // The field list as the engine reported it at the last load, and the writer family
  // of the table's version byte.
  const TDBF_Fields& Fields() const { return fields_; }
  TTableFamily Family() const { return family_; }
  int FieldCount() const { return static_cast<int>(fields_.Items.size()); }
  // Field index (from 0) of the last load; requires 0 <= index < FieldCount().
  const TDBF_Field& Field(int index) const {
    return fields_.Items[static_cast<std::size_t>(index)];
  }
  // A memo field (type M), which is edited as text of several lines.
  bool IsMemoField(int index) const;
  // The decimals of an N or F field (its numeric rule), -1 for every other type and
  // for an index outside the list.
  int NumericDecimals(int index) const;
  // The shown columns: 0 the record number, 1 the deletion mark, i + 2 field i.
  int FieldOfColumn(int col) const { return col - 2; }
  // NumericDecimals of each shown column (-1 for columns 0 and 1).
  const std::vector<int>& ColumnDecimals() const { return columnDecimals_; }

  // True when the last load found a table whose header gives 0 records.
  bool NoRecords() const { return noRecords_; }
  // The header's record count at the last load.
  uint32_t RecordCount() const { return recordCount_; }
  // The rows shown with a record: 1 .. ShownRows().
  int ShownRows() const { return view_ ? view_->Rows() : 0; }
  // The record number that shown row row stands for, 0 when it stands for none. Every
  // command that works on a record asks this: the view decides it.
  uint32_t RecordOfRow(int row) const;
  // The records as loaded; null without records.
  const std::shared_ptr<TTableRows>& Rows() const { return rows_; }
  // The shown rows, the grid's row source: every loaded record in file order after a
  // load, until ShowRecords; null without records.
  const std::shared_ptr<TTableView>& View() const { return view_; }
  // Shows records (numbers of loaded records, each at most once) in that order, or
  // every record in file order again.
  void ShowRecords(std::vector<uint32_t> records);
  void ShowAllRecords();
  // Whether this session wrote into a loaded record since the last load.
  bool WroteSinceLoad() const { return wroteSinceLoad_; }
  // The text of shown cell (col, row) as the grid shows it (code page 1251 bytes, in
  // scratch or the rows' storage), empty for a row without a record.
  std::string_view CellText(int col, int row, std::string& scratch) const;
  // Whether the record of row was marked deleted when loaded or last written.
  bool IsMarkedDeleted(int row) const;

  // Opens the table for writing and, when the record of row still holds the bytes
  // loaded for it, applies change to it and writes it back; the loaded row then holds
  // its new bytes. Another window or program may have packed, sorted or changed the
  // table since: a record that differs is left as it is (Changed). Errors of the
  // engine (EConvertError of a value, EInOutError) reach the caller.
  TWriteResult ChangeRecord(int row, const std::function<void(TDBF_Data&)>& change);
  // Opens the table for writing and, when every record of changes (each record at
  // most once) still holds its Expected bytes, applies each change (the table at that
  // record) and writes the records, all of them or none also across a kill, an error
  // or a power loss (TDBF_Data::WriteRecordsTogether: one journal and one flush for
  // all); else writes nothing (Changed, or NoRecord for a record no longer there).
  // The loaded rows take the written bytes. Errors as ChangeRecord's. attempted, when
  // given, gets each record's number, old and new bytes once its change is applied,
  // before any record is written: after an error it tells what the table holds when
  // the write went as far as the records (the next open completes them) and when not.
  TWriteResult ChangeRecords(const std::vector<TRecordChange>& changes,
                             std::vector<TJournalRecord>* attempted = nullptr);
  // Appends a record of default values, or of blanks; false when the table does not
  // open for writing (within the engine's WaitLimit).
  bool AppendRecord(bool blanks);
  // Appends a byte copy of the record of row, deletion mark included. Written also
  // when nothing was appended because the table holds no records.
  TWriteResult DuplicateRecord(int row, bool& appended);

  // What the last load found wrong with the table's header against its file
  // (TDBF_Data::DamageReason: the table is read-only then) and a memo file that is
  // missing (TDBF_Data::MemoProblem); code page 1251, empty for a sound table.
  const std::string& DamageReason() const { return damage_; }
  const std::string& MemoProblem() const { return memoProblem_; }
  // Why the last open of a load or a write failed (TDBF_Data::RefusalReason: the file
  // is not there, is no table, or is damaged and was opened for writing); empty when
  // it did not fail, or failed only because another program holds the table.
  const std::string& RefusalReason() const { return refusal_; }

private:
  // The loaded bytes of the record behind row, null when it stands for none.
  const uint8_t* LoadedRecord(int row) const;

  std::string basePath_;
  std::array<uint8_t, TableHeaderBytes> header_{};
  TDetectedCodePage codePage_;
  bool codePageChosen_ = false;
  TDBF_Fields fields_;
  TTableFamily family_ = TTableFamily::DBase;
  std::vector<int> columnDecimals_;
  bool noRecords_ = false;
  uint32_t recordCount_ = 0;
  std::shared_ptr<TTableRows> rows_;
  std::shared_ptr<TTableView> view_;
  bool wroteSinceLoad_ = false;
  std::string damage_;
  std::string memoProblem_;
  std::string refusal_;
};
