// libFuzzer target: the input becomes a table (data and memo file) in the in-memory
// file class, and its first bytes choose what is done to it: the read-only walk over
// every field, a field and a memo written, a record appended, a deletion mark
// toggled, both packs, the sort, the check and the repair, the structure change and
// the import of the table into an empty copy of itself. Errors the engine raises
// are expected; a crash,
// a sanitizer report, a hang or a pack or sort that reports success but changed
// what the records hold are findings.
//
// Input: byte 0 the operations (bits below), byte 1 the record and byte 2 the field
// to change, bytes 3-4 the data file's length L (little-endian, cut to what there
// is), then L bytes of data file; the rest, when not empty, is the memo file (.dbt,
// or .fpt when the version byte is one of the FoxPro family's).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "operations/AlterTable.h"
#include "operations/BufSort.h"
#include "operations/TableRepair.h"
#include "operations/import/ImportTable.h"

namespace {

enum : uint8_t {
  DoEdit = 1, DoMemo = 2, DoAppend = 4, DoToggle = 8, DoPackRecords = 16, DoPackMemo = 32, DoSort = 64,
  DoCheckRepair = 128
};

// No such folder exists, so the change log (plain operating system files) is never
// found or made.
const std::string BasePath = "/nonexistent-fuzz-folder/t";

struct TInput {
  uint8_t operations = 0, record = 0, field = 0;
  std::string data, memo;
};

TInput Split(const uint8_t* bytes, size_t size) {
  TInput input;
  if (size < 5) return input;
  input.operations = bytes[0];
  input.record = bytes[1];
  input.field = bytes[2];
  const size_t length = std::min<size_t>(bytes[3] | size_t(bytes[4]) << 8, size - 5);
  input.data.assign(reinterpret_cast<const char*>(bytes + 5), length);
  input.memo.assign(reinterpret_cast<const char*>(bytes + 5 + length), size - 5 - length);
  return input;
}

// Every record as the table window shows it: the mark and each field's text without
// trailing blanks. A memo field that refers to no memo or to an empty text is "-"
// (the memo pack turns the second into the first, and for the first the codec shows
// what lies behind the memo file's last block in use, which no pack keeps). Empty
// when the table does not open. Without bFields, fields of type B are left out: the
// memo pack may drop what they refer to (they are no memo fields to it).
std::vector<std::string> Walk(bool& opened, bool bFields = true) {
  std::vector<std::string> records;
  TDBF_Data table;
  opened = table.Open(BasePath, "r", 0, true, true);
  if (!opened) return records;
  TDBF_Fields list;
  table.GetFieldList(list);
  Variant value;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    std::string record = table.IsDeleted() ? "*" : " ";
    for (uint8_t i = 0; i < table.FieldCount(); ++i) {
      const TDBF_Field& field = list.Items[i];
      if (field.FieldType == 'B' && !bFields) continue;
      const bool memo = field.FieldType == 'M' || field.FieldType == 'B' || IsFoxProBlobType(table.Family(), field.FieldType);
      if (memo && table.MemoBlockOf(field) == 0) {
        record += "\x1F-";
        continue;
      }
      table.GetFieldByIndex(i, value);
      std::string text = VariantToText(value);
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.empty() && memo) text = "-";
      record += '\x1F' + text;
    }
    records.push_back(std::move(record));
  }
  table.Close();
  return records;
}

// Up to 80 bytes of a record text from a position, other bytes than printable ASCII
// as \xHH.
std::string Printable(const std::string& text, size_t from) {
  std::string out;
  char hex[8];
  for (size_t i = from; i < text.size() && i < from + 80; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Stops with the first record where the walks differ when they do.
void RequireSame(const std::vector<std::string>& seen, const std::vector<std::string>& expected, const char* what) {
  if (seen == expected) return;
  size_t r = 0;
  while (r < seen.size() && r < expected.size() && seen[r] == expected[r]) ++r;
  std::fprintf(stderr, "data check failed: %s\nrecord %zu of %zu (expected %zu):\n", what, r + 1, seen.size(),
               expected.size());
  if (r < seen.size() && r < expected.size()) {
    size_t at = 0;
    while (at < seen[r].size() && at < expected[r].size() && seen[r][at] == expected[r][at]) ++at;
    std::fprintf(stderr, "  from byte %zu, seen %zu bytes '%s'\n  expected %zu bytes '%s'\n", at, seen[r].size(),
                 Printable(seen[r], at).c_str(), expected[r].size(), Printable(expected[r], at).c_str());
  }
  std::abort();
}

// One text per field type that the codec accepts for most types.
Variant ValueFor(char type, uint8_t choice) {
  switch (type) {
    case 'N': case 'F': case 'I': case 'Y': case 'B': return Variant(int64_t(choice) - 100);
    case 'L': return Variant(choice % 2 == 0);
    case 'D': case 'd': case 'T': case '@': return Variant(std::string("20240305"));
    default: return Variant(std::string(choice % 3 == 0 ? 700 : choice, '\xE0'));
  }
}

void ChangeRecords(const TInput& input) {
  TDBF_Data table(BasePath, "rw", 0, true, true);
  if (!table.IsOpen()) return;
  TDBF_Fields list;
  table.GetFieldList(list);
  if (table.RecordCount() > 0) {
    table.GoToRecord(1 + input.record % table.RecordCount());
    if ((input.operations & DoEdit) && list.Count > 0) {
      const uint8_t i = input.field % list.Count;
      table.SetFieldByIndex(i, ValueFor(list.Items[i].FieldType, input.field));
    }
    if (input.operations & DoMemo) {
      for (uint8_t i = 0; i < list.Count; ++i)
        if (list.Items[i].FieldType == 'M') table.SetFieldByIndex(i, Variant(std::string(input.field * 9u, 'm')));
    }
    if (input.operations & DoToggle) table.SetDeleted(!table.IsDeleted());
    table.WriteCurrent(true, false);
  }
  if (input.operations & DoAppend) {
    table.Append(true);
    table.WriteCurrent(true, false);
  }
  table.Close();
}

// A pack keeps every live record as it was, and the memo pack also every deleted one.
void PackAndCheck(bool records) {
  bool opened = false;
  const std::vector<std::string> before = Walk(opened, records);
  if (!opened) return;
  std::vector<std::string> expected;
  for (const std::string& record : before)
    if (!records || record[0] != '*') expected.push_back(record);
  bool done = false;
  try {
    if (records) PackRecords(BasePath);
    else PackMemo(BasePath);
    done = true;
  } catch (const std::exception&) {
  }
  const std::vector<std::string> after = Walk(opened, records);
  // A failed pack leaves the old state or, when it failed after the switch, the new.
  RequireSame(after, done || after != before ? expected : before,
              records ? "the record pack keeps every live record" : "the memo pack keeps every memo text");
}

// The sort keeps the records: the same multiset, reordered.
void SortAndCheck() {
  bool opened = false;
  std::vector<std::string> before = Walk(opened);
  if (!opened) return;
  CBufSort sort;
  sort.Load(BasePath, "", "", "", "");
  sort.Sort(true, nullptr);
  try {
    sort.WriteBack(BasePath);
  } catch (const std::exception&) {
  }
  std::vector<std::string> after = Walk(opened);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  RequireSame(after, before, "the sort keeps every record");
}

// The check and the repair (without the copies of the originals, which are files of
// the disk): both end and raise nothing but the engine's errors, and a table the
// repair wrote opens.
void CheckAndRepair() {
  try {
    CheckTable(BasePath);
    TRepairOptions options;
    options.Backup = false;
    if (!RepairTable(BasePath, options).Written) return;
  } catch (const EDbfError&) {
    return;
  }
  TDBF_Data table;
  if (!table.Open(BasePath, "r", 0, true, true)) {
    std::fprintf(stderr, "the repaired table does not open\n");
    std::abort();
  }
}

// The structure change that adds a field keeps every record, each with the new
// field blank; a change that fails leaves the old state or, after the switch, the new.
void AlterAndCheck() {
  bool opened = false;
  const std::vector<std::string> before = Walk(opened);
  if (!opened) return;
  std::vector<std::string> expected = before;
  for (std::string& record : expected) record += '\x1F';
  try {
    TAlterPlan plan = PlanOfTable(BasePath);
    if (PlanFieldIndex(plan, "FUZZADDED") >= 0) return;
    AddPlanField(plan, "FUZZADDED", 'C', 3, 0);
    AlterTable(BasePath, plan);
  } catch (const std::exception&) {
  }
  const std::vector<std::string> after = Walk(opened);
  RequireSame(after, after != before ? expected : before, "the structure change keeps every record");
}

// The import of the table into an empty copy of it (its header area with no
// records, its memo file): done without losses, the copy holds as many records as
// the table has live ones; refused or failed, the copy is left as it was.
void ImportAndCheck(TMemoryFileClass& files) {
  bool opened = false;
  const std::vector<std::string> source = Walk(opened);
  if (!opened) return;
  const size_t live = size_t(std::count_if(source.begin(), source.end(),
                                           [](const std::string& record) { return record[0] != '*'; }));
  const std::string copy = "/nonexistent-fuzz-folder/copy";
  std::string data = files.FileBytes(BasePath + ".dbf");
  size_t headerSize = 0;
  {
    TDBF_Data table(BasePath, "r", 0, false, false);
    if (!table.IsOpen() || table.IsDamaged()) return;
    headerSize = table.HeaderSize();
    for (const char* extension : {".dbt", ".fpt"})
      if (TFileHandle::Exists(BasePath + extension))
        files.SetFile(copy + extension, files.FileBytes(BasePath + extension));
  }
  data.resize(headerSize);
  std::fill(data.begin() + 4, data.begin() + 8, '\0');
  files.SetFile(copy + ".dbf", data + "\x1A");
  bool written = false;
  try {
    TImportFrom from;
    from.Path = BasePath + ".dbf";
    written = ImportIntoTable(copy, from, false).Written;
  } catch (const std::exception&) {
  }
  TDBF_Data result;
  if (!result.Open(copy, "r", 0, true, true)) {
    std::fprintf(stderr, "the table imported into does not open\n");
    std::abort();
  }
  if (result.RecordCount() != (written ? live : 0)) {
    std::fprintf(stderr, "the import into the copy holds %u records, not %zu\n", result.RecordCount(),
                 written ? live : 0);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const TInput input = Split(bytes, size);
  if (input.data.empty()) return 0;
  AlwaysCreateLog = false;
  TMemoryFileClass files;
  TFileClassGuard guard(files);
  files.SetFile(BasePath + ".dbf", input.data);
  // The memo file of the version byte's family: .fpt for FoxPro tables.
  if (!input.memo.empty())
    files.SetFile(BasePath + MemoExtensionOf(TableFamilyOf(uint8_t(input.data[0]))), input.memo);
  bool opened = false;
  try {
    Walk(opened);
    if (!opened) return 0;
    if (input.operations & (DoEdit | DoMemo | DoAppend | DoToggle)) ChangeRecords(input);
  } catch (const std::exception&) {
    return 0;  // a value the field cannot take, or a failed write: reported, expected
  }
  if (input.operations & DoPackRecords) PackAndCheck(true);
  if (input.operations & DoPackMemo) PackAndCheck(false);
  if (input.operations & DoSort) SortAndCheck();
  if (input.operations & DoCheckRepair) CheckAndRepair();
  // Every bit of the operations byte is taken: the field byte's top bit adds the
  // structure change, the record byte's the import.
  if (input.field & 0x80) AlterAndCheck();
  if (input.record & 0x80) ImportAndCheck(files);
  return 0;
}
