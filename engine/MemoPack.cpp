// The memo pack: rewrites the memo file with only the texts that the records refer
// to, laid in record order and, within a record, in field order.
//
// Safe rewrite: the table is opened for writing before anything changes; the kept
// texts are read into memory, the old memo file is renamed aside, the new one is
// written, read back and flushed, and only then do the records get their new block
// numbers. Any failure puts the old memo file and the old block numbers back and
// raises EInOutError. Texts are carried exactly as the file holds them (CodePage 0:
// no code page round trip, no trimming).
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/FileSteps.h"
#include "foundation/PathCase.h"

namespace {

// M and B fields refer into the memo file. B fields are carried like M fields: this
// system stores 0 in them, but a reference written by another program must not
// point into the new file.
bool RefersToMemo(char type) { return type == 'M' || type == 'B'; }

struct TMemoRef {
  uint32_t Record = 0;
  TDBF_Field Field;
  uint32_t OldBlock = 0;
  std::string Text;
  uint32_t NewBlock = 0;  // 0: an empty text; the field then refers to none
};

std::vector<TDBF_Field> MemoFieldsOf(const TDBF_Data& table) {
  TDBF_Fields list;
  table.GetFieldList(list);
  std::vector<TDBF_Field> fields;
  for (const TDBF_Field& field : list.Items)
    if (RefersToMemo(field.FieldType)) fields.push_back(field);
  return fields;
}

void OpenOrRaise(TDBF_Data& table, const std::string& basePath, const std::string& mode) {
  errno = 0;
  if (!table.Open(basePath, mode, 1, true, true))
    RaiseFileError(mode == "r" ? "open table for reading" : "open table for writing",
                   basePath + ".dbf");
}

// Every memo reference of every record, deleted records included, with its text.
// Fields that refer to no memo are not listed and stay as they are.
std::vector<TMemoRef> ReadMemoRefs(TDBF_Data& table, const std::vector<TDBF_Field>& fields) {
  std::vector<TMemoRef> refs;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    for (const TDBF_Field& field : fields) {
      const uint32_t block = table.MemoBlockOf(field);
      if (block == 0) continue;
      refs.push_back({table.RecNo(), field, block, table.ReadMemo(block), 0});
    }
  }
  return refs;
}

// Stores every kept text as a new memo behind the last block in use and reads it
// back, so that a text which did not reach the file is found before any record
// refers to it.
void WriteNewMemos(TDBF_Data& table, std::vector<TMemoRef>& refs, const std::string& memoName) {
  for (TMemoRef& ref : refs) {
    if (ref.Text.empty()) continue;
    table.SeekRecord(ref.Record);  // the MemoWrite log line names the record
    ref.NewBlock = table.WriteMemo(0, ref.Text);
    if (ref.NewBlock == 0 || table.ReadMemo(ref.NewBlock) != ref.Text)
      throw EInOutError("write memo", memoName, "the memo text did not read back as written");
  }
  errno = 0;
  if (!table.FlushMemoFile()) RaiseFileError("flush", memoName);
}

// Gives the records the block numbers of the new file (or, with old, those of the
// old file again). written counts the references whose record was written.
void WriteBlockNumbers(TDBF_Data& table, const std::vector<TMemoRef>& refs, bool old,
                       size_t& written) {
  size_t i = written;
  while (i < refs.size()) {
    const uint32_t record = refs[i].Record;
    table.GoToRecord(record);
    size_t end = i;
    for (; end < refs.size() && refs[end].Record == record; ++end)
      if (!table.StoreMemoBlock(refs[end].Field, old ? refs[end].OldBlock : refs[end].NewBlock))
        throw EInOutError("write memo block number", "field " + refs[end].Field.Name,
                          "the block number does not fit the field");
    table.WriteCurrent(true, false);
    i = end;
    written = end;
  }
}

// The old memo file under its backup name while the new one is made; Restore puts
// it back, Commit removes it.
class TMemoFileSwap {
public:
  TMemoFileSwap(TDBF_Data& table, const std::string& memoName)
      : table_(table), memoName_(memoName), backupName_(memoName + ".bak") {
    table_.CloseMemoFile();
    errno = 0;
    if (!TFileHandle::Rename(memoName_, backupName_)) {
      table_.ReopenMemoFile();
      RaiseFileError("rename memo file aside", memoName_);
    }
    try {
      CreateEmptyMemoFile(memoName_);
      errno = 0;
      if (!table_.ReopenMemoFile()) RaiseFileError("open new memo file", memoName_);
    } catch (...) {
      Restore();
      throw;
    }
  }

  // Puts the old memo file back; raises when that fails, naming the backup that
  // still holds every text.
  void Restore() {
    table_.CloseMemoFile();
    if (TFileHandle::Exists(memoName_)) TFileHandle::Delete(memoName_);
    errno = 0;
    const bool back = TFileHandle::Rename(backupName_, memoName_);
    table_.ReopenMemoFile();
    if (!back) RaiseFileError("restore memo file from " + backupName_, memoName_);
  }

  void Commit() {
    // The new file is complete; a backup that cannot be removed harms nothing.
    TFileHandle::Delete(backupName_);
  }

private:
  TDBF_Data& table_;
  std::string memoName_;
  std::string backupName_;
};

}  // namespace

int32_t PackMemo(const std::string& basePath) {
  // The memo file's own name, so that DATA.DBT stays DATA.DBT.
  const std::string memoName = ResolveExistingName(basePath + ".dbt");
  if (!TFileHandle::Exists(memoName)) return 0;
  const int64_t before = TFileHandle::SizeByName(memoName);

  TDBF_Data table;
  table.CodePage = 0;
  OpenOrRaise(table, basePath, "r");
  if (MemoFieldsOf(table).empty()) return 0;
  table.Close();

  // Opened for writing before anything changes: a table that cannot be written
  // fails here with every file as it was.
  OpenOrRaise(table, basePath, "rw");
  table.FlushMemoWrites = false;  // the new file is flushed once, before records refer to it
  std::vector<TMemoRef> refs = ReadMemoRefs(table, MemoFieldsOf(table));

  TMemoFileSwap swap(table, memoName);
  size_t written = 0;
  try {
    WriteNewMemos(table, refs, memoName);
    WriteBlockNumbers(table, refs, false, written);
  } catch (...) {
    // Records already pointing into the new file get their old numbers back before
    // the old file returns; then the first error is the one reported.
    const std::vector<TMemoRef> changed(refs.begin(), refs.begin() + std::ptrdiff_t(written));
    size_t restored = 0;
    try {
      WriteBlockNumbers(table, changed, true, restored);
    } catch (...) {
      throw EInOutError("restore memo block numbers", basePath + ".dbf",
                        "the new memo file is " + memoName + ", the old one is kept as " +
                            memoName + ".bak");
    }
    swap.Restore();
    throw;
  }
  // Every record refers into the new, flushed memo file now; a failure of the
  // header write at close cannot make the old file needed again.
  swap.Commit();
  table.Close();

  const int64_t after = TFileHandle::SizeByName(memoName);
  const int32_t shrunk = int32_t(uint32_t(before) - uint32_t(after));
  AppendWholeFileLogLine(basePath, " Memo Pack, deletes for " + std::to_string(shrunk) + " bytes",
                         false);
  return shrunk;
}
