// The memo pack: rewrites the memo file with only the texts that the records refer
// to, laid in record order and, within a record, in field order.
//
// Safe rewrite: the table is opened for writing and its memo file must be open for
// writing too, before anything changes. The kept texts are read into memory and
// written to a new memo file under its temporary name, read back and flushed; a copy
// of the data file with the new block numbers follows (the shared replace step's
// copy, engine/TableReplace.h). Only then are both switched in, the memo file first,
// by a marker-guarded switch (engine/FileSwitch.h) that the next open of the table
// finishes when a kill interrupts it. Before the switch the new pair is opened as a
// table and read back: a pack never switches in a table whose memo texts differ
// from the old one's. Any failure before leaves both files as they
// were and raises EInOutError. Texts are carried exactly as the file holds them
// (CodePage 0: no code page round trip, no trimming).
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/FileSwitch.h"
#include "engine/FoxProMemo.h"
#include "engine/MemoBlockField.h"
#include "engine/TableReplace.h"
#include "foundation/PathCase.h"

namespace {

// M and B fields refer into the memo file. B fields are carried like M fields: this
// system stores 0 in them, but a reference written by another program must not
// point into the new file. In the FoxPro families B is a number, and the binary
// memos G, P and W refer into the memo file too.
bool RefersToMemo(TTableFamily family, char type) {
  if (IsFoxProFamily(family)) return type == 'M' || IsFoxProBlobType(family, type);
  if (family == TTableFamily::DBase7) return type == 'M' || type == 'B' || type == 'G';
  return type == 'M' || type == 'B';
}

struct TMemoRef {
  uint32_t Record = 0;
  TDBF_Field Field;
  std::string Text;
  uint32_t NewBlock = 0;  // 0: an empty text; the field then refers to none
  uint32_t Kind = FoxProTextMemo;  // the kind of an .fpt memo, kept
};

std::vector<TDBF_Field> MemoFieldsOf(const TDBF_Data& table) {
  TDBF_Fields list;
  table.GetFieldList(list);
  std::vector<TDBF_Field> fields;
  for (const TDBF_Field& field : list.Items)
    if (RefersToMemo(table.Family(), field.FieldType)) fields.push_back(field);
  return fields;
}

// The open of the table passes over a memo file that it cannot open (locked by
// another program, read-only, no descriptor left): the memo reads would then give
// block numbers for texts, and the pack would store those.
void RequireWritableMemoFile(TDBF_Data& table, const std::string& memoName) {
  if (table.IsMemoFileOpen()) return;
  errno = 0;
  // Once more, for the cause that the open of the table does not report.
  if (!table.ReopenMemoFile()) RaiseFileError("open memo file for writing", memoName);
}

// Every memo reference of every record, deleted records included, with its text, in
// record order. Fields that refer to no memo are not listed and stay as they are.
// The records are read raw: a read that fails raises, where the cursor's reads would
// give a blank record whose texts the pack would not carry.
std::vector<TMemoRef> ReadMemoRefs(TDBF_Data& table, const std::vector<TDBF_Field>& fields) {
  std::vector<TMemoRef> refs;
  const size_t size = table.RecordSize();
  std::vector<uint8_t> record(size);
  table.First(false);
  while (table.ReadRecordBlock(record.data(), 1) == 1) {
    const uint32_t number = table.RecNo() - 1;
    for (const TDBF_Field& field : fields) {
      const uint32_t block = MemoBlockIn(record.data(), size, field, table.MemoBlocksBinary());
      if (block == 0) continue;
      refs.push_back({number, field, table.ReadMemo(block), 0, table.MemoKindAt(block)});
    }
  }
  return refs;
}

// Makes the new memo file at path with the access rights of memoFile and stores
// every kept text in it as a new memo behind the last block in use, reading each
// back, so that a text which did not reach the file is found before any record
// refers to it. The table's memo file is closed afterwards.
void WriteNewMemoFile(TDBF_Data& table, std::vector<TMemoRef>& refs, const std::string& memoFile,
                      const std::string& path) {
  if (IsFoxProFamily(table.Family()))
    CreateEmptyFoxProMemoFile(path, table.MemoBlockBytes());
  else if (HasDbase4Memos(table.Family()))
    CreateEmptyDbase4MemoFile(path, table.MemoBlockBytes());
  else
    CreateEmptyMemoFile(path);
  CopyFileAccess(memoFile, path);
  table.CloseMemoFile();
  errno = 0;
  if (!table.OpenMemoFileAt(path)) RaiseFileError("open new memo file", path);
  for (TMemoRef& ref : refs) {
    if (ref.Text.empty()) continue;
    table.SeekRecord(ref.Record);  // the MemoWrite log line names the record
    ref.NewBlock = table.WriteMemoOfKind(ref.Kind, ref.Text);
    if (ref.NewBlock == 0 || table.ReadMemo(ref.NewBlock) != ref.Text)
      throw EInOutError("write memo", path, "the memo text did not read back as written");
  }
  errno = 0;
  if (!table.FlushMemoFile()) RaiseFileError("flush", path);
  table.CloseMemoFile();
}

// The records of the table from the cursor on, with the block numbers of the new
// memo file in the fields that refs lists.
TRecordFeed NewBlockNumbers(TDBF_Data& table, const std::vector<TMemoRef>& refs) {
  size_t next = 0;
  return [&table, &refs, next](uint8_t* records, uint32_t capacity) mutable -> uint32_t {
    const uint32_t first = table.RecNo();
    const uint32_t got = table.ReadRecordBlock(records, capacity);
    const size_t size = table.RecordSize();
    for (; next < refs.size() && refs[next].Record < first + got; ++next) {
      const TMemoRef& ref = refs[next];
      uint8_t* record = records + size_t(ref.Record - first) * size;
      if (!StoreMemoBlockIn(record, size, ref.Field, table.MemoBlocksBinary(), ref.NewBlock))
        throw EInOutError("write memo block number", "field " + ref.Field.Name,
                          "the block number does not fit the field");
    }
    return got;
  };
}

// The packed table as every reader will see it, read back before it may take the
// table's place: each record's memo fields must give the texts the old files gave
// (refs; none where refs lists none). A difference raises, and the switch is undone.
void VerifyPackedTexts(const std::string& temporaryData, const std::vector<TMemoRef>& refs) {
  std::map<std::pair<uint32_t, uint16_t>, const std::string*> expected;
  for (const TMemoRef& ref : refs) expected[{ref.Record, ref.Field.Offset}] = &ref.Text;
  TDBF_Data packed;
  packed.CodePage = 0;
  const std::string base = temporaryData.substr(0, temporaryData.size() - std::string(".dbf").size());
  OpenTableOrRaise(packed, base, "r", 0);
  const std::vector<TDBF_Field> fields = MemoFieldsOf(packed);
  for (packed.First(true); !packed.Eof(); packed.Next(true)) {
    for (const TDBF_Field& field : fields) {
      const uint32_t block = packed.MemoBlockOf(field);
      const std::string text = block == 0 ? std::string() : packed.ReadMemo(block);
      const auto found = expected.find({packed.RecNo(), field.Offset});
      if (text != (found == expected.end() ? std::string() : *found->second))
        throw EInOutError("pack memo", temporaryData,
                          "record " + std::to_string(packed.RecNo()) + " would not give its " + field.Name +
                              " text as before; nothing was changed");
    }
  }
}

}  // namespace

int32_t PackMemo(const std::string& basePath) {
  // The memo file's own name, so that DATA.DBT stays DATA.DBT; which of the two
  // belongs to the table its version byte says.
  const std::string dbtName = ResolveExistingName(basePath + MemoExtensionOf(TTableFamily::DBase));
  const std::string fptName = ResolveExistingName(basePath + MemoExtensionOf(TTableFamily::FoxPro2));
  if (!TFileHandle::Exists(dbtName) && !TFileHandle::Exists(fptName)) return 0;

  TDBF_Data table;
  table.CodePage = 0;
  OpenTableOrRaise(table, basePath, "r");
  const std::string memoName = IsFoxProFamily(table.Family()) ? fptName : dbtName;
  if (!TFileHandle::Exists(memoName) || MemoFieldsOf(table).empty()) return 0;
  table.Close();
  // Measured after the open, which finishes an earlier pack that was interrupted.
  const int64_t before = TFileHandle::SizeByName(memoName);

  OpenTableOrRaise(table, basePath, "rw");
  RequireWritableMemoFile(table, memoName);
  table.FlushMemoWrites = false;  // the new file is flushed once, before records refer to it
  std::vector<TMemoRef> refs = ReadMemoRefs(table, MemoFieldsOf(table));

  const std::string memoFile = LinkTarget(memoName);
  const std::string dataFile = LinkTarget(basePath + ".dbf");
  // The data file is switched last: until it is, the table stays locked by this
  // open, so no other open can see the new memo file with the old block numbers.
  TFileSwitch change(SwitchMarkerOf(dataFile), {memoFile, dataFile});
  WriteNewMemoFile(table, refs, memoFile, change.TemporaryName(0));
  table.First(false);
  WriteTableCopy(table, dataFile, change.TemporaryName(1), NewBlockNumbers(table, refs));
  VerifyPackedTexts(change.TemporaryName(1), refs);
  change.Commit();
  table.ReleaseFiles();

  const int64_t after = TFileHandle::SizeByName(memoName);
  const int32_t shrunk = int32_t(uint32_t(before) - uint32_t(after));
  AppendWholeFileLogLine(basePath, " Memo Pack, deletes for " + std::to_string(shrunk) + " bytes",
                         false);
  return shrunk;
}
