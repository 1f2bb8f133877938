// The table engine: one table (data file, memo file, change log) as TDBF_Data, its
// field list, the field value codec, record operations, creation, packing, the
// record cache and the record search.
//
// Text: every std::string holds bytes in code page 1251 on the program's side; with
// the default CodePage 1 the files hold 866. Errors: a failed open is a false result;
// conversion errors raise EConvertError, log and lost-data I/O failures EInOutError
// (foundation/Errors.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/BinaryNumbers.h"
#include "engine/TableCodePage.h"
#include "engine/TableFamily.h"
#include "engine/TableDamage.h"
#include "engine/TableLayout.h"
#include "foundation/Errors.h"
#include "foundation/unitUtils.h"

struct TJournalRecord;

// ---------------------------------------------------------------------------
// Variant: the value that crosses the engine's interface.
// ---------------------------------------------------------------------------
class Variant {
public:
  enum class TKind : uint8_t { Empty, String, Integer, Double, DateTime, Boolean };

  Variant() = default;                      // empty
  Variant(const std::string& text);         // string
  Variant(const char* text);                // string
  Variant(bool value);                      // boolean
  Variant(int value);                       // integer
  Variant(int64_t value);                   // integer
  Variant(uint32_t value);                  // integer
  Variant(double value);                    // double
  // A date-time value: days since 30 December 1899 and the time as fraction.
  static Variant FromDateTime(double value);

  TKind Kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == TKind::Empty; }
  bool IsString() const { return kind_ == TKind::String; }

  // The stored value of the kind (no conversion): valid only for that kind.
  const std::string& StringValue() const { return text_; }
  int64_t IntegerValue() const { return integer_; }
  double DoubleValue() const { return number_; }  // also date-time values
  bool BooleanValue() const { return integer_ != 0; }

  // Conversions the engine relies on. AsBoolean: a boolean as it is, a number true
  // when not 0, a text "True"/"False" in any case or a number written as text;
  // any other text throws EConvertError. AsInteger: numbers truncated, booleans
  // -1/0, texts read as whole numbers (EConvertError otherwise).
  bool AsBoolean() const;
  int64_t AsInteger() const;

  bool operator==(const Variant& other) const;

  // Set a new value in place, keeping the string's storage (cheap in record walks).
  void AssignString(const char* data, size_t size);
  void AssignEmptyString() {
    kind_ = TKind::String;
    text_.clear();
  }
  // Makes the value a string of size bytes and returns its storage to be filled;
  // valid until the value changes again.
  char* AssignStringSpace(size_t size);
  void AssignInteger(int64_t value);
  void AssignDouble(double value);
  void AssignDateTime(double value);
  void AssignBoolean(bool value);

private:
  TKind kind_ = TKind::Empty;
  std::string text_;
  int64_t integer_ = 0;
  double number_ = 0;
};

// The text form the table window shows: integers in decimal, floats in general
// format with up to 15 significant digits and ",", date-time as dd.mm.yyyy
// [+ " hh:mm:ss" unless midnight], "True"/"False", empty -> "".
std::string VariantToText(const Variant& v);
// The same text into text, reusing its storage (walks over many values).
void VariantToText(const Variant& v, std::string& text);

// ---------------------------------------------------------------------------
// Field list
// ---------------------------------------------------------------------------
using ar_buf = std::vector<uint8_t>;

// One field: name (at most 10 characters, letter case as read), type letter,
// position in the record buffer (deletion mark at 0), stored width in the binary
// format (0 for text-format tables; the length in FoxPro tables), declared length
// and decimals. Visual FoxPro
// tables add the descriptor's flags (engine/TableFamily.h) and the field's bits in
// the hidden _NullFlags field: its null bit (nullable fields) and, for V and Q
// fields, the bit that says the stored value is shorter than the field (-1: none).
struct TDBF_Field {
  std::string Name;
  char FieldType = 0;
  uint16_t Offset = 0;
  uint8_t BinarySize = 0;
  uint8_t Length = 0;
  uint8_t Decimals = 0;
  uint8_t Flags = 0;
  int16_t NullBit = -1;
  int16_t LengthBit = -1;
  // A character field longer than 255 whose length's high byte is its decimals byte
  // (as Clipper writes it): the whole length; 0 for every other field.
  uint16_t LongLength = 0;
};

// In a FoxPro table, a field whose value is not its stored text: the binary types,
// varchar and varbinary, binary memos, and nullable fields (their null bit lies in
// another field); in a dBase 7 table its binary types and binary memos (B, G).
inline bool IsDecodedField(TTableFamily family, const TDBF_Field& field) {
  if (family == TTableFamily::DBase7)
    return IsDbase7BinaryType(family, field.FieldType) || field.FieldType == 'B' || field.FieldType == 'G';
  return IsFoxProFamily(family) &&
         (field.NullBit >= 0 || field.LengthBit >= 0 || field.FieldType == 'V' || field.FieldType == 'Q' ||
          IsFoxProBinaryType(family, field.FieldType) || IsFoxProBlobType(family, field.FieldType));
}

// The field list: Count always equals Items.size() (at most 255).
struct TDBF_Fields {
  std::vector<TDBF_Field> Items;
  uint8_t Count = 0;
};

// Appends the entry of a 32-byte descriptor (name up to the first zero byte, cut to
// 10; type byte 11; length byte 16; decimals byte 17). Text format: offsets add
// lengths; binary: ComputeLastEntry. Returns false (and adds nothing) when the list
// already holds 255 entries.
bool AddFieldFromDescriptor(TDBF_Fields& list, const uint8_t* descriptor, bool binary);
// BinarySize and Offset of the last entry by the binary-format width rule.
void ComputeLastEntry(TDBF_Fields& list);
// ComputeLastEntry for every entry in turn.
void ComputeOffsets(TDBF_Fields& list);
void ClearFieldList(TDBF_Fields& list);
// A copy of entry i; an all-zero entry when i >= Count.
TDBF_Field GetFieldEntry(const TDBF_Fields& list, uint8_t i);
// Name of entry i; empty when i >= Count.
std::string FieldNameAt(const TDBF_Fields& list, uint8_t i);
// Stored width in the binary format of a type letter, length and decimals.
uint8_t BinaryWidthOf(char type, uint8_t length, uint8_t decimals);
// Stored width of an entry: BinarySize in a binary table, Length otherwise.
uint16_t StoredWidth(const TDBF_Field& field, bool binary);
// Decimals of an entry as declared: 0 for a long character field, whose decimals byte
// holds the high byte of its length.
uint8_t DeclaredDecimals(const TDBF_Field& field);
// Reads the decimals byte of text-format C fields as their length's high byte
// (LongLength) when the lengths read so add up to recordSize and the plain lengths do
// not, and sets the offsets by the whole lengths. True when it did.
bool ReadLongCharacterLengths(TDBF_Fields& list, uint32_t recordSize);

// Appends an entry designed by the user: name cut to 10 characters (FieldNameProblem,
// engine/FieldDesign.h, says so first); N and F take the low byte of length and
// decimals; other types put the 16-bit length into Length (low byte) and Decimals
// (high byte); length 0 takes the type's default size.
// Throws EDbfError, adding nothing, when the list already holds 255 fields.
void AddField(TDBF_Fields& list, const std::string& name, char type,
              uint16_t length, uint8_t decimals, bool binary);

// ---------------------------------------------------------------------------
// Whole-file operations
// ---------------------------------------------------------------------------

// Writes base path + ".dbf" with header and descriptors and no records, and an empty
// memo file base path + ".dbt" when the list has a B or M field; without one, the memo
// file of a table it replaces is removed once the new data file is in place. The
// header's language driver byte names codePage (LanguageDriverOf), the code page the
// records' text is written in. Appends the "Create New Base" log line when base path
// + ".log" exists or AlwaysCreateLog.
// With binary, the list's sizes and offsets are recomputed (ComputeOffsets).
// The log line is written once the table is complete. Throws EDbfError for more
// than 255 fields (nothing is written), ETableRefusedError when the data file there
// is no table or a damaged one (TDBF_Data::RefusalReason, DamageReason: a file of
// records that only a repair brings back), and EInOutError when a file cannot be
// created or written, after removing the files that did not exist before the call.
void CreateTableFile(const std::string& basePath, TDBF_Fields& list, bool binary,
                     TTableCodePage codePage = TableCodePage866);
// True at program start; when false, creation writes its log line only where the
// log file already exists.
extern bool AlwaysCreateLog;

// Rewrites the data file without the records marked deleted; the number removed.
// The table must open for writing. The copy keeps the header area, mode and link of
// the data file and replaces it only once complete and flushed (engine/TableReplace.h);
// on any failure the table stays as it was and EInOutError is raised.
uint32_t PackRecords(const std::string& basePath);
// Rewrites the memo file with only the texts that records refer to; the number of
// bytes by which it shrank (0 without a memo file or memo fields). The table and its
// memo file must open for writing (EInOutError otherwise, nothing changed). New memo
// and data files are written whole and then switched in together; a failure before
// leaves both as they were and raises EInOutError, a kill during the switch is
// finished by the next open (docs/crash-safety.md).
int32_t PackMemo(const std::string& basePath);

// ---------------------------------------------------------------------------
// Record search options
// ---------------------------------------------------------------------------
enum MatchOption : uint8_t { Context = 1, TrimValue = 2, IgnoreCase = 4, SkipDeleted = 8 };
using MatchOptions = uint8_t;  // a set of MatchOption bits

class TLog;  // engine/ChangeLog.h

// Parses an open mode text: lower-cased "rw"/"wr" -> 2, "w" -> 1, else 0; writable
// becomes true for 1 and 2.
int ParseOpenMode(const std::string& modeText, bool& writable);

// ---------------------------------------------------------------------------
// TDBF_Data: one open table. Made closed; Open opens it; Close writes the header
// back (tables opened for writing) and releases the files.
// ---------------------------------------------------------------------------
class TDBF_Data {
public:
  TDBF_Data();                                             // Create
  TDBF_Data(const std::string& basePath, const std::string& mode, uint8_t retryKind,
            bool makeBuffer, bool readFields);             // CreateAndOpen
  ~TDBF_Data();                                            // Destroy: no header write
  TDBF_Data(const TDBF_Data&) = delete;
  TDBF_Data& operator=(const TDBF_Data&) = delete;

  // Opens base path + ".dbf" (and ".dbt" when it exists, and ".log" for writing when
  // it exists). retryKind: 0 one attempt; 1 attempts until success, bounded by
  // WaitLimit; 2 attempts until Timeout ms passed (at least one); 3 RetryCount + 1
  // attempts; 4 RetryCount attempts, each after a wait of Timeout ms.
  // Descriptors are read up to the 0x0D block or the header size, at most 255 fields
  // (further ones are not read). A record count larger than the file can hold is
  // lowered to the records the file holds (a cut last record included). The open
  // fails (false, object closed, log released) for a header that cannot be read: a
  // file shorter than 32 bytes (also every write-only "w" open, which cannot read
  // it), a header size below 33, a file that ends inside the descriptors, a record
  // size 0 or one that cannot hold the fields. A log or record buffer of an earlier
  // open is released first; without makeBuffer the buffer stays empty. Throws
  // EInOutError when the existing log cannot be opened for appending.
  // A table whose header does not fit its file (DamageReason) opens only for
  // reading: an open for writing fails with the damage as RefusalReason, unless
  // AllowDamaged is set.
  bool Open(const std::string& basePath, const std::string& mode, uint8_t retryKind,
            bool makeBuffer, bool readFields);
  // Why the last Open failed, for the user (1251): the file is not there, is no
  // dBase table, has a header that cannot be read, or (an open for writing) is
  // damaged. Empty after a successful open, and when the file itself could not be
  // opened (held by another program, no access: errno tells).
  const std::string& RefusalReason() const { return Refusal_; }
  // What is wrong with the open table's header against its file, a line per fault
  // (engine/TableDamage.h); empty for a sound table. Reads show what the file holds.
  const std::string& DamageReason() const { return Damage_; }
  bool IsDamaged() const { return !Damage_.empty(); }
  // The header as the file stores it, before the record count is fitted to the file.
  const TLayoutFacts& LayoutFacts() const { return Layout_; }
  // A table with memo fields whose memo file is not there: what the open found
  // (1251), else empty. Its memo fields that refer to a text then read as
  // MissingMemoCellText(), and a memo write raises ETableRefusedError with it.
  const std::string& MemoProblem() const { return MemoProblem_; }
  void Close();
  // Writes the header back when Writable (stamping today's date when stampDate);
  // with release, closes the files and the log (dropping queued text) and empties the
  // buffer; without it, puts the data file back on the current record.
  void CloseFiles(bool stampDate, bool release);
  bool IsOpen() const;

  // Cursor. Records count from 1; RecNo() == record count + 1 stands behind the last.
  void First(bool read);
  void Next(bool read);
  bool Eof() const;
  uint32_t RecNo() const;
  void SeekRecord(uint32_t n);   // ignores 0 and n > record count
  void GoToRecord(uint32_t n);   // SeekRecord, then reads the record when it moved

  // Whole records: buffer holds record size + 1 bytes. A read that meets the end of
  // the file gives spaces for the bytes the file does not hold; a read that fails
  // throws EInOutError (the buffer's bytes are then undefined).
  void ReadRecord(uint8_t* buffer, bool keepPosition);
  // Writes record Current (appends at record count + 1). Nothing unless Writable.
  // The record is on the storage (fsync) before it returns; an append then
  // writes the new record count into the header and flushes it too, so the count
  // never covers a record the disk does not hold. Throws EInOutError when the record (or an append's count) could not be
  // written, and when Current lies more than one record behind the last (a write
  // there would leave a gap); ELogAfterWriteError when only the log lines failed
  // after the record was stored.
  void WriteRecord(const uint8_t* buffer, bool keepPosition);
  void ReadCurrent(bool keepPosition);
  void WriteCurrent(bool keepPosition, bool markDeleted);
  // Writes records of the table (each a record it holds, at most once, with its bytes
  // before and after of RecordSize()) in place, all of them or none across a kill,
  // an error or a power loss: the memo file is flushed, the journal of the records
  // (engine/RecordJournal.h) is written and flushed beside the data file, then the
  // records, flushed once, and the journal removed; then logText (the records' change
  // log lines, TakeRecordLogText) goes to the change log. Requires the table open for
  // writing. Raises EInOutError: before the records are written (a file under the
  // journal's name included) nothing is changed; a failure while they are written
  // leaves the journal, and the next open writes them all; after them the error
  // says that the records are stored. The record buffer and position stay.
  void WriteRecordsTogether(const std::vector<TJournalRecord>& records, const std::string& logText);
  void CopyRecordBuffer(uint8_t* destination) const;
  // Puts RecordSize() bytes of a record held in memory into the buffer (made when
  // empty), as a read of that record would, without a file. The field reads then
  // decode it, also on a closed object, which keeps its field list, format and
  // header; a memo read there gives the block number, as without a memo file.
  void LoadRecordBuffer(const uint8_t* record);
  // Makes this object, which must be closed, an editor of records of table's layout
  // held in memory alone: the field list, format, family, header and CodePage of
  // table, writable, with a blank buffer and no file. Field reads and writes act on
  // the buffer as on table (LoadRecordBuffer, CopyRecordBuffer move records in and
  // out); a memo write stores nothing (no memo file) and no log line is kept. For
  // writers that make records on several threads, one editor each.
  void MakeRecordEditorOf(const TDBF_Data& table);
  bool IsDeleted() const;

  // Header and fields.
  void GetHeader(uint8_t* destination) const;              // 32 bytes
  void GetFieldList(TDBF_Fields& destination) const;
  uint8_t FieldCount() const;
  std::string FieldName(uint8_t i) const;
  // Header bytes 4-7, 8-9 and 10-11; inline, as every record step asks for them.
  uint32_t RecordCount() const {
    return static_cast<uint32_t>(LoadLittleEndian(Header_ + RecordCountAt, RecordCountWidth));
  }
  uint16_t HeaderSize() const {
    return static_cast<uint16_t>(LoadLittleEndian(Header_ + HeaderSizeAt, HeaderSizeWidth));
  }
  uint16_t RecordSize() const {
    return static_cast<uint16_t>(LoadLittleEndian(Header_ + RecordSizeAt, RecordSizeWidth));
  }
  bool IsWritable() const { return Writable_; }
  bool IsBinaryFormat() const { return BinaryFormat_; }
  // The writer family of the version byte read at open.
  TTableFamily Family() const { return Family_; }
  // Memo fields hold their block number as 32 bits (binary format, Visual FoxPro),
  // not as decimal text.
  bool MemoBlocksBinary() const { return BinaryFormat_ || Family_ == TTableFamily::VisualFoxPro; }
  // Base path + ".dbt", or ".fpt" for the FoxPro families.
  std::string MemoPath() const { return BasePath_ + MemoExtensionOf(Family_); }
  const ar_buf& RecordBuffer() const { return Buffer_; }
  // Visual FoxPro: a bit of the buffer's _NullFlags field (a field's NullBit or
  // LengthBit; false for -1 and bits the field does not hold), and its store
  // (nothing for those), for a writer that copies a field's bytes as they are.
  bool NullFlag(int16_t bit) const { return NullFlagsBit(bit); }
  void SetNullFlag(int16_t bit, bool set) { StoreNullFlagsBit(bit, set); }
  // Queued change log text (empty without a log).
  std::string PendingLogText() const;
  // The queued lines of the current record with their "Write Data" line, as a write
  // of the record logs them, and empties the queue (empty without queued lines): for
  // a writer that stores its records by other means (a whole copy of the table) and
  // logs them once they are stored.
  std::string TakeRecordLogText();
  // The change log this object writes to; empty without one.
  std::string LogPath() const;
  // A switch marker beside the table that the last Open left alone with its files,
  // because it names more than the table's own files (a marker that came with the
  // folder from elsewhere), and a record journal that it left alone (not this
  // program's, or not of this table's layout or records): which and why, "; "
  // between the two. Empty when there was none.
  const std::string& LeftAloneMarker() const { return LeftAloneMarker_; }

  // Field values (codec). Gets give an empty string for unknown names/indexes;
  // sets do nothing unless Writable with a buffer. EConvertError before any byte
  // of the field changes. Reads never fail on stored bytes: a text-format date that
  // does not exist reads as its stored text (a string), blanks and 00000000 as
  // 1 January 1900; a binary D, T or d without a valid value (the zero bytes of a
  // blank record) reads as an empty string; a binary B field shows its memo text
  // like M (writes store block 0).
  void GetFieldValue(const TDBF_Field& field, Variant& result);
  void SetFieldValue(const Variant& value, const TDBF_Field& field);
  void GetFieldByIndex(uint8_t i, Variant& result);
  void SetFieldByIndex(uint8_t i, const Variant& value);
  void GetFieldByName(const std::string& name, Variant& result);
  void SetFieldByName(const std::string& name, const Variant& value);
  void GetField(const Variant& id, Variant& result);
  void SetField(const Variant& id, const Variant& value);
  // The program's text (code page 1251) of stored bytes of a text field, by CodePage.
  void ProgramText(std::string_view stored, std::string& text) const;
  std::string ValueToText(const Variant& value, char type, uint16_t length, uint8_t decimals);
  Variant TextToVariant(const std::string& text, char type);
  // Index of the field of that name (Cyrillic-aware upper case), -1 when none; uses
  // and updates the LastName/LastIndex shortcut.
  int FindField(const std::string& name);

  // Memo file: text (file code page) of the memo at a block; the first block of the
  // stored text. Without a memo file a read gives the block number as text and a
  // write returns block. A write stores the text at fresh blocks behind everything
  // the file holds (the old text stays whole) and flushes it before it returns.
  // Both throw EInOutError when the memo file cannot be read or written, and a
  // write also when a memo file exists that could not be opened with the table.
  // Where the memo file is missing (MemoProblem), a read gives MissingMemoCellText()
  // and a write raises ETableRefusedError.
  std::string ReadMemo(uint32_t block);
  uint32_t WriteMemo(uint32_t block, const std::string& text);
  // .fpt memo files: the kind of the memo at a block (FoxProTextMemo for text, others
  // for pictures and objects; FoxProTextMemo for a .dbt), and a write of bytes as a
  // memo of that kind, as WriteMemo writes a text (for the memo pack, which keeps
  // every memo's kind).
  uint32_t MemoKindAt(uint32_t block);
  uint32_t WriteMemoOfKind(uint32_t kind, const std::string& bytes);
  // The block size of an open memo file: from the header of an .fpt or a dBase IV
  // .dbt; 512 for the others.
  uint32_t MemoBlockBytes() const { return HasMemoBlockSize(Family_) ? MemoBlock_ : 512; }

  // Record operations (buffer only; WriteCurrent/WriteRecord store them).
  void Append(bool blank);
  void BlankRecord();
  void ClearRecord(bool spaces);
  void SetDeleted(bool deleted);

  // Creates a table from this object's field list (ComputeOffsets when binary), its
  // language driver byte naming the code page of CodePage (0: 1251, else 866).
  void CreateTable(const std::string& basePath, bool binary);
  // Replaces this object's field list (the target of a record pack).
  void SetFieldList(const TDBF_Fields& list);

  // Packing support (engine/PackSupport.cpp).
  // Reads up to count whole records from the cursor on straight from the data file
  // (the record cache is not used) into destination, which holds count ×
  // RecordSize() bytes. A deletion byte 0x1A reads as a space, and a last record
  // that the file holds only in part has spaces for its missing bytes, as in
  // ReadRecord. The cursor advances by the records read, which is the result: fewer
  // at the end of the table, 0 behind the last record. Drops queued log text. Raises
  // EInOutError when the read fails or the file ends before the record count.
  uint32_t ReadRecordBlock(uint8_t* destination, uint32_t count);
  // Reads count records from the cursor on (fewer only at the end of the table) into
  // destination, as ReadRecordBlock would read them block by block, with the same
  // bytes, cursor and errors; also raises when the file ends before them. A large
  // run is read in pieces by several threads at once where the data file allows it
  // (ReadsConcurrently), so that the reads and the first touches of the destination's
  // pages share the processor's cores.
  uint32_t ReadRecordRun(uint8_t* destination, uint32_t count);
  // The writing counterpart for a writer that fills a new table no one else sees yet
  // (the structure change, the import): appends count whole records of RecordSize()
  // bytes behind the last one, without flushing or logging, and counts them in the
  // header copy. FlushAppendedRecords then writes the end byte 0x1A and the record
  // count into the file and hands it to the storage. Nothing unless Writable; both
  // raise EInOutError on a failed seek, write or flush (a full storage included).
  void AppendRecordBlock(const uint8_t* records, uint32_t count);
  void FlushAppendedRecords();
  // The memo block that a memo field (M, B) of the buffer refers to: in a plain
  // table its trimmed decimal text (0 when blank or not a whole number), in a binary
  // table its 32-bit number. 0 means none.
  uint32_t MemoBlockOf(const TDBF_Field& field) const;
  // Stores a block number (0: none, blanks in a plain table) into a memo field of
  // the buffer. False, leaving the field as it was, when the number does not fit.
  bool StoreMemoBlock(const TDBF_Field& field, uint32_t block);
  // Hands the memo file's written data to the storage; false on failure or when no
  // memo file is open. CloseMemoFile closes it; ReopenMemoFile opens base path +
  // ".dbt" again (read and write when Writable) and tells whether it is open;
  // OpenMemoFileAt opens another file for reading and writing in its place (the new
  // memo file of a memo pack), so that memo reads and writes go there.
  bool FlushMemoFile();
  void CloseMemoFile();
  bool ReopenMemoFile();
  bool IsMemoFileOpen() const;
  bool OpenMemoFileAt(const std::string& path);
  // The header area as the data file holds it, HeaderSize() bytes: the header as
  // this object keeps it (record count included), then the field descriptors and
  // whatever else lies before record 1. The file stays at record Current. Raises
  // EInOutError when it cannot be read.
  std::vector<uint8_t> ReadHeaderArea();
  // Raw reads for the check and the repair of a damaged table, whose header cannot
  // say where its records are: count bytes of the data (memo) file at offset into
  // destination; the bytes read, fewer at the end of the file, -1 on failure (or
  // without a memo file). The cursor stays where it was. MemoFileSize: -1 without
  // an open memo file.
  int32_t ReadDataFileAt(int64_t offset, void* destination, int32_t count);
  int32_t ReadMemoFileAt(int64_t offset, void* destination, int32_t count);
  int64_t MemoFileSize();
  // Closes the files and the log (queued text dropped) and empties the buffer
  // without writing the header: for a table whose files were replaced by new ones.
  void ReleaseFiles();
  // The base path given to the last Open.
  const std::string& BasePath() const { return BasePath_; }

  // Record cache (CacheBlock records per block; 0 = off). Indexes count from 0.
  // CacheFind: position in the cache of the block that holds the record, -1 when it
  // is not cached. CacheStore writes through and throws EInOutError when the record
  // could not be written whole.
  int32_t CacheFind(uint32_t index) const;
  void CacheLoad(uint32_t index, uint8_t* destination, bool copy);
  void CacheStore(uint32_t index, const uint8_t* source);

  // Record search.
  bool FindValue(const std::string& fieldName, const std::string& text,
                 uint32_t start, MatchOptions options);
  std::string GetMatchText(const std::vector<std::string>& fieldNames, uint32_t index,
                           MatchOptions options);
  static bool TextMatches(const std::string& pattern, const std::string& value,
                          MatchOptions options);
  // The pattern FindValue compares for a search text: without characters of codes up
  // to 32 at its ends, upper-cased (as the match texts are) with IgnoreCase.
  std::string MatchPattern(const std::string& text, MatchOptions options) const;

  // Public settings, set between construction and Open.
  uint8_t CodePage = 1;
  bool RawText = false;
  uint32_t Timeout = 0;
  uint32_t RetryCount = 0;
  uint16_t CacheBlock = 0;
  std::string LogTag;
  // Opens a damaged table in the mode asked for: for the repair, which writes it
  // only through the replace step.
  bool AllowDamaged = false;
  // Milliseconds that retry kind 1 keeps attempting before the open fails.
  uint32_t WaitLimit = 3000;
  // WriteMemo hands every text to the storage (fsync) before it returns, so that a
  // record stored next never refers to a text that a power loss could take. A
  // writer that fills a memo file no record refers to yet (the memo pack) may turn
  // it off and call FlushMemoFile once before any record refers to the new texts.
  bool FlushMemoWrites = true;

private:
  void Init();
  void Reset();
  bool AttemptOpen(const std::string& dataPath, int openMode, uint8_t retryKind);
  // Called by Open with the data file open (and locked): a complete record journal
  // beside it (engine/RecordJournal.h) has each of its records that still holds its
  // old bytes written with its new ones, flushed, and is removed; a torn one is
  // removed (no record was written yet); one that is not this program's, or does
  // not fit the table, is left alone (LeftAloneMarker). A table opened for reading is
  // opened for writing meanwhile. False when the data file cannot be opened again in
  // openMode; raises EInOutError when the records cannot be completed.
  bool FinishInterruptedRecordWrite(const std::string& dataPath, int openMode);
  bool ReadDescriptors();
  // The refusal of a descriptor or field that no table has; empty when all fit.
  std::string FieldRefusal() const;
  // Fills Layout_ and Damage_ from the header and the file (engine/TableDamage.cpp);
  // false when the file could not be measured or read.
  bool AssessLayout(bool fieldsRead);
  // Whether a field reads its text from the memo file.
  bool MemoFileNeeded() const;
  void FitRecordCountToFile();
  // Writes the record (and with withEndByte the 0x1A behind it) at the position;
  // throws EInOutError unless the record was written whole.
  void WriteRecordBytes(const uint8_t* buffer, bool withEndByte = false);
  // Reads at the data file's position: the bytes read, fewer at the end of the file;
  // throws EInOutError when the read fails.
  int32_t ReadDataBytes(void* destination, int32_t count);
  void SetRecordCount(uint32_t count);
  // Flush (fsync) of the data file; raises EInOutError on failure.
  void SyncDataFile();
  void WriteRecordCount(uint32_t count);   // header bytes 4-7 on disk, then the copy
  int64_t RecordOffset(uint32_t n) const;  // file offset of record n (from 1)

  // -- change log helpers (engine/ChangeLog*.cpp)
  std::string RecordPrefix() const;
  void QueueLogLine(const std::string& text);
  void FlushLogAfterWrite(uint32_t storedRecord);
  void DropPendingLog();

  // -- codec helpers (engine/FieldCodec*.cpp)
  void GetTextFormatValue(const TDBF_Field& field, Variant& result);
  void SetTextFormatValue(const Variant& value, const TDBF_Field& field);
  void GetBinaryFormatValue(const TDBF_Field& field, Variant& result);
  void SetBinaryFormatValue(const Variant& value, const TDBF_Field& field);
  std::string FromFileCodePage(const std::string& text) const;
  std::string ToFileCodePage(const std::string& text) const;

  // -- memo helpers (engine/Memo*.cpp)
  uint32_t ReadLastBlock();          // raises EInOutError when it cannot be read
  uint64_t MemoFileBlocks();         // blocks the file holds, its last one begun included
  int32_t ReadMemoBlock(uint8_t* block);
  void WriteLastBlock(uint32_t lastBlock);
  void WriteChainedMemo(uint32_t start, const std::string& text);
  void WritePlainMemo(uint32_t start, const std::string& text);

  // -- dBase IV memo layout (engine/MemoDbase4.cpp): the block size from the header
  // (512 when it names none); a memo at a block that begins with the dBase IV mark
  // (false, text untouched, when it does not); a write of one.
  bool ReadDbase4MemoHeader();  // false when the header cannot be read
  // The block size of the memo file just opened, by the table's family; closes it
  // (noting the error for writes) when its header cannot be read.
  void ReadMemoHeader();
  bool ReadDbase4Memo(uint32_t block, std::string& text);
  uint32_t WriteDbase4Memo(const std::string& text);

  // -- FoxPro families (engine/FoxPro*.cpp, engine/FieldCodecFoxPro.cpp)
  // Adds the field of a descriptor of a FoxPro table: offsets add the lengths, the
  // hidden _NullFlags field is kept apart, V/Q and nullable fields get their bits.
  // False when the list is full.
  bool AddFoxProDescriptor(const uint8_t* descriptor, size_t position);
  void GetFoxProValue(const TDBF_Field& field, Variant& result);
  void SetFoxProValue(const Variant& value, const TDBF_Field& field);
  // Bit of the record's _NullFlags field (false for -1 and bits it does not hold),
  // and its store.
  bool StoreFamilyBinaryBlank(const TDBF_Field& field, uint8_t* bytes, size_t width) const;
  void ClearNullFlags();
  bool NullFlagsBit(int16_t bit) const;
  void StoreNullFlagsBit(int16_t bit, bool set);
  // The memo file's block size from its header (64 for a file shorter than it);
  // false when the header cannot be read.
  bool ReadFoxProMemoHeader();
  std::string ReadFoxProMemo(uint32_t block, uint32_t* kind);
  uint32_t WriteFoxProMemo(uint32_t kind, const std::string& bytes);
  // The autoincrement fields of an appended record take their next values, and the
  // descriptors on disk the values after them.
  void TakeAutoIncrements();

  // -- record search (engine/RecordSearch.cpp): the match text of field i (-1: no
  // such field, an empty text).
  std::string MatchTextOf(int fieldIndex, MatchOptions options);
  // Upper case for IgnoreCase: of 866 text (only its letters) when CodePage converts
  // from 866, of the table's own code page for the other code pages (CodePage one of
  // their TTableCodePage values), else of 1251.
  std::string MatchUpperCase(const std::string& text) const;

  // -- record cache (engine/RecordCache.cpp): blocks of CacheBlock records.
  struct TCacheBlock {
    uint32_t FirstIndex = 0;
    ar_buf Bytes;  // CacheBlock records of RecordSize() bytes
  };
  void ClearCache();
  uint32_t LoadCacheBlock(uint32_t blockNumber);  // position of the new block

  std::string LastName_;
  uint8_t LastIndex_ = 255;
  // LastName_ is made from field LastIndex_ when a name lookup needs it, so that a
  // walk by index does not upper-case every name.
  bool LastNamePending_ = false;
  TDBF_Fields Fields_;
  bool Writable_ = false;
  bool BinaryFormat_ = false;
  uint32_t Current_ = 0;
  std::unique_ptr<TFileHandle> DataFile_;
  std::unique_ptr<TFileHandle> MemoFile_;
  uint8_t Header_[TableHeaderBytes] = {};
  uint8_t Descriptor_[DescriptorBytes] = {};
  ar_buf Buffer_;
  std::vector<TCacheBlock> Cache_;
  std::unordered_map<uint32_t, uint32_t> CacheIndex_;  // block number -> position in Cache_
  std::unique_ptr<TLog> Log_;
  std::string BasePath_;
  TTableFamily Family_ = TTableFamily::DBase;
  // FoxPro tables: where the next field begins, the bits of _NullFlags handed out,
  // the _NullFlags field (width 0: none), the memo block size, the autoincrement
  // fields (index in the list, descriptor position in the file).
  uint16_t FoxNextOffset_ = 1;
  int16_t FoxBits_ = 0;
  uint16_t NullFlagsOffset_ = 0;
  uint16_t NullFlagsWidth_ = 0;
  uint32_t MemoBlock_ = 512;
  struct TAutoIncrement {
    uint8_t Field = 0;
    size_t Descriptor = 0;
  };
  // -- dBase 7 (engine/DescriptorDbase7.cpp, engine/FieldCodecDbase7.cpp)
  bool ReadDbase7Descriptors();
  void GetDbase7Value(const TDBF_Field& field, Variant& result);
  void SetDbase7Value(const Variant& value, const TDBF_Field& field);
  std::vector<TAutoIncrement> AutoIncrements_;
  // errno of a memo file that exists but could not be opened; 0 when it is open or
  // there is none.
  int MemoOpenError_ = 0;
  std::string LeftAloneMarker_;
  std::string Refusal_;
  std::string Damage_;
  std::string MemoProblem_;
  TLayoutFacts Layout_;
};
