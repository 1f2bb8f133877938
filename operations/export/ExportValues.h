// The values of an export: the columns a table gives (name, kind, size) and the
// value of each column in one record, made from the record's stored bytes: texts
// trimmed, numbers as their stored digits, dates and date-times as their parts,
// memo fields as their whole text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/TableCodePage.h"

// What a column holds, which typed formats declare.
enum class TColumnKind : uint8_t { Text, Number, Date, DateTime, Boolean, Memo };

struct TExportColumn {
  std::string Name;  // the field's name in the table's code page
  TColumnKind Kind = TColumnKind::Text;
  uint16_t Length = 0;   // the declared length (characters, digits)
  uint8_t Decimals = 0;  // digits after the point of a number
  bool Float = false;    // a number stored as a binary floating-point value
};

enum class TValueKind : uint8_t {
  Null,      // a blank number, date, logical or memo reference
  Text,      // Text: bytes of the table's code page
  Number,    // Text: [-]digits[.digits], no leading zeros but one before the point
  Date,      // Year, Month, Day
  DateTime,  // Year .. Second
  Boolean,   // Flag
};

struct TExportValue {
  TValueKind Kind = TValueKind::Null;
  std::string_view Text;
  // A value that does not read as its column's kind: Text holds its stored text
  // (Kind Text).
  bool Unreadable = false;
  bool Flag = false;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// A field name asked for that the table does not have (UTF-8, as given).
class ENoSuchField : public EDbfError {
public:
  explicit ENoSuchField(const std::string& name) : EDbfError("no field " + name), name_(name) {}
  const std::string& Name() const { return name_; }

private:
  std::string name_;
};

// The export's view of one open table: its columns (those named, or all) and the
// values of a record. table must stay open while the reader is used, its CodePage
// 0 (the file's bytes); memo texts are read through it.
class TRecordValues {
public:
  // fieldNames: UTF-8 names in any letter case (Latin and Cyrillic); empty for
  // every field. codePage: the one the table's names and texts are in. Throws
  // ENoSuchField for a field the table does not have.
  TRecordValues(TDBF_Data& table, TTableCodePage codePage, const std::vector<std::string>& fieldNames);

  const std::vector<TExportColumn>& Columns() const { return columns_; }
  // The values of the record (RecordSize() bytes, the deletion mark first), valid
  // until the next call. Counts each unreadable value in Unreadable(). memoTexts:
  // the record's memo texts as ReadMemoTexts read them (nullptr: read here).
  const std::vector<TExportValue>& Read(const uint8_t* record, const std::string* memoTexts = nullptr);
  // The memo columns of a text-format table.
  size_t MemoColumns() const { return memoColumns_; }
  // Reads the memo texts of count records (record size bytes each) through the table,
  // for a reader on another thread: texts[r * MemoColumns() + k] for the k-th memo
  // column of record r, empty where the record refers to none. Raises EInOutError as
  // a read would.
  void ReadMemoTexts(const uint8_t* records, uint32_t count, std::vector<std::string>& texts);
  uint64_t Unreadable() const { return unreadable_; }

private:
  void ReadTextFormat(size_t i, const uint8_t* record);
  void ReadBinaryFormat(size_t i, const uint8_t* record);
  void ReadMemo(size_t i, uint32_t block, std::string_view stored);
  // The memo block a text-format memo field's stored bytes name (0: none; stored set
  // to their trimmed text); false when they are not a block number.
  static bool MemoBlockOfText(std::string_view field, uint32_t& block, std::string_view& stored);
  void MarkUnreadable(size_t i, std::string_view stored);

  TDBF_Data& table_;
  bool binary_ = false;
  TTableCodePage codePage_;
  // The fields read through the field codec (every field of the binary format, the
  // decoded fields of FoxPro tables); the others straight from their stored bytes.
  std::vector<bool> decoded_;
  bool anyDecoded_ = false;
  uint64_t memoBlocks_ = 0;  // blocks the memo file holds; 0 without one
  std::vector<TDBF_Field> fields_;
  std::vector<TExportColumn> columns_;
  std::vector<TExportValue> values_;
  std::vector<std::string> scratch_;  // the texts that values point into
  Variant variant_;
  uint64_t unreadable_ = 0;
  size_t memoColumns_ = 0;
  std::vector<size_t> memoSlots_;           // the memo column number of each column
  const std::string* memoTexts_ = nullptr;  // the current record's, while Read runs
};

// The canonical digits of a stored number text: blanks around it, a sign, digits, a
// point or a comma and digits; false for anything else (blank included: check
// first). "+007.50" gives "7.50", "-.5" gives "-0.5", "5." gives "5". digits views
// the stored text where it is canonical already, else scratch.
bool CanonicalNumber(std::string_view stored, std::string& scratch, std::string_view& digits);
