// The repair: a plan from the check's report, then one copy of the data file with
// the corrected header and records, switched in.
#include "operations/TableRepair.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/FileSteps.h"
#include "engine/MemoBlockField.h"
#include "engine/TableReplace.h"
#include "foundation/Utf8Text.h"
#include "operations/TableBackup.h"

namespace {

std::string Text(const std::string& utf8) { return Utf8ToWin1251(utf8); }
std::string N(int64_t value) { return std::to_string(value); }

// Memo references to blank: record number -> field names.
using TBlankRefs = std::map<uint32_t, std::vector<std::string>>;

// What one round will change, settled before anything is written. Empty Fixes means there is
// nothing to do; the texts are for the user, the other members steer WriteRepaired.
struct TPlan {
  uint16_t HeaderSize = 0;
  // Set only when the header's last byte is the terminator's place, which WriteRepaired relies on.
  bool SetTerminator = false;
  uint32_t RecordCount = 0;
  TBlankRefs Blank;
  std::vector<std::string> Fixes;
  bool Layout = false;  // the header or the records' extent change
};

bool Has(const TCheckReport& report, TCheckFault fault) {
  return std::any_of(report.Problems.begin(), report.Problems.end(),
                     [fault](const TCheckProblem& p) { return p.Fault == fault; });
}

// The steps build on each other: the header size is settled first, the record count is computed
// from it, and memo references are then taken only for records that remain.
TPlan PlanOf(const TCheckReport& report) {
  const TLayoutFacts& facts = report.Layout;
  TPlan plan;
  plan.HeaderSize = facts.HeaderSize;
  plan.RecordCount = facts.RecordCount;
  // 32 bytes of header start, then 32 per field. Three fields put the terminator at offset 128, so
  // a header that ends right behind it has 129 bytes.
  const int64_t terminatorAt = int64_t(32) * (int64_t(facts.FieldCount) + 1);
  const bool extentWrong = Has(report, TCheckFault::HeaderPastFileEnd) ||
                           Has(report, TCheckFault::RecordsMissing) ||
                           Has(report, TCheckFault::LastRecordCut);
  if (Has(report, TCheckFault::NoDescriptorTerminator) && facts.FieldsKnown &&
      facts.HeaderSize == terminatorAt + 1) {
    plan.SetTerminator = true;
    plan.Layout = true;
    plan.Fixes.push_back(Text("За описаниями полей поставлен байт 0x0D (был ") +
                         N(facts.TerminatorByte) + ")");
  }
  // The records begin right behind the 0x0D when the file's size says so: the
  // counted records fill it exactly, with or without the end byte.
  if (extentWrong && facts.FieldsKnown && facts.TerminatorByte == 0x0D &&
      facts.HeaderSize != terminatorAt + 1) {
    // For three fields and 10 records of 20 bytes, a file of 329 or 330 bytes confirms a header of
    // 129: the rest is 200 or 201. Any other size proves nothing, and the stored header size is
    // kept.
    const int64_t records = int64_t(facts.RecordCount) * facts.RecordSize;
    const int64_t rest = facts.FileSize - (terminatorAt + 1);
    if (rest == records || rest == records + 1) {
      plan.HeaderSize = uint16_t(terminatorAt + 1);
      plan.Layout = true;
      plan.Fixes.push_back(Text("Размер заголовка ") + N(facts.HeaderSize) + Text(" исправлен на ") +
                           N(plan.HeaderSize) + Text(": записи начинаются за байтом 0x0D описаний полей"));
    }
  }
  // A header that still ends past the file leaves no records to count, and the subtraction below
  // would go negative.
  if (plan.HeaderSize <= facts.FileSize) {
    const uint32_t whole = uint32_t(std::min<int64_t>((facts.FileSize - plan.HeaderSize) / facts.RecordSize,
                                                      UINT32_MAX));
    // The count is only ever lowered. With a header of 129, records of 20 and a file of 300 bytes,
    // 171 bytes hold 8 whole records, so a count of 10 becomes 8 and the 11 bytes behind them are
    // dropped.
    if (plan.RecordCount > whole) {
      // A tail of one byte that is the end mark is not a cut record, so the message does not
      // mention one.
      const int64_t tail = (facts.FileSize - plan.HeaderSize) % facts.RecordSize;
      plan.Fixes.push_back(Text("Число записей ") + N(plan.RecordCount) + Text(" исправлено на ") + N(whole) +
                           Text(" — столько целых записей в файле") +
                           (tail > 1 || (tail == 1 && !facts.EndsWithEndMark)
                                ? Text("; обрезанная последняя запись отброшена")
                                : std::string()));
      plan.RecordCount = whole;
      plan.Layout = true;
    }
  }
  // The copy ends with the end byte, whatever the original had behind its records.
  if (!facts.EndsWithEndMark && (plan.Layout || Has(report, TCheckFault::EndMarkMissing))) {
    plan.Fixes.push_back(Text("Байт конца данных 0x1A дописан за последней записью"));
    plan.Layout = true;
  }
  for (const TCheckProblem& p : report.Problems) {
    if (p.Fault != TCheckFault::MemoPastEnd && p.Fault != TCheckFault::MemoNotABlock) continue;
    // Records beyond the corrected count are not copied, so this needs the final RecordCount from
    // above.
    if (p.Record > plan.RecordCount) continue;
    plan.Blank[p.Record].push_back(p.Field);
    plan.Fixes.push_back(Text("Запись ") + N(p.Record) + Text(", поле ") + p.Field +
                         (p.Fault == TCheckFault::MemoPastEnd
                              ? Text(": ссылка на блок ") + N(p.Block) + Text(", которого нет в файле memo, убрана")
                              : Text(": ссылка, которая не номер блока, убрана")));
  }
  return plan;
}

// The problems a plan leaves: every one it does not fix.
std::vector<TCheckProblem> LeftBy(const TCheckReport& report, const TPlan& plan) {
  std::vector<TCheckProblem> left;
  for (const TCheckProblem& p : report.Problems) {
    // These faults all concern where the header and records end, so a changed layout settles them
    // together, provided the header fits in the file. Bad dates, numbers, deletion marks and
    // broken memo chains match no case below and stay in the list.
    const bool layout = p.Fault == TCheckFault::HeaderPastFileEnd || p.Fault == TCheckFault::RecordsMissing ||
                        p.Fault == TCheckFault::LastRecordCut || p.Fault == TCheckFault::EndMarkMissing;
    const bool fixed = (layout && plan.Layout && plan.HeaderSize <= report.Layout.FileSize) ||
                       (p.Fault == TCheckFault::NoDescriptorTerminator && plan.SetTerminator) ||
                       ((p.Fault == TCheckFault::MemoPastEnd || p.Fault == TCheckFault::MemoNotABlock) &&
                        plan.Blank.count(p.Record));
    if (!fixed) left.push_back(p);
  }
  return left;
}

// Tells whether the table opened for writing is still the one that was checked; the plan's offsets
// and counts hold only for that layout.
bool SameLayout(const TLayoutFacts& a, const TLayoutFacts& b) {
  return a.HeaderSize == b.HeaderSize && a.RecordSize == b.RecordSize && a.RecordCount == b.RecordCount &&
         a.FileSize == b.FileSize && a.EndsWithEndMark == b.EndsWithEndMark &&
         a.TerminatorByte == b.TerminatorByte && a.FieldCount == b.FieldCount;
}

// Writes the planned copy and switches it in; the table is open for writing.
void WriteRepaired(TDBF_Data& table, const TPlan& plan) {
  const std::string dataPath = table.BasePath() + ".dbf";
  std::vector<uint8_t> header(plan.HeaderSize);
  // A short read sets no errno, so an old value is cleared first lest it be reported as the cause.
  errno = 0;
  if (table.ReadDataFileAt(0, header.data(), int32_t(header.size())) != int32_t(header.size()))
    RaiseFileError("read table header", dataPath);
  // The header size is stored low byte first: 353, which is 0x0161, becomes 0x61 and 0x01.
  header[8] = uint8_t(plan.HeaderSize);
  header[9] = uint8_t(plan.HeaderSize >> 8);
  if (plan.SetTerminator) header[plan.HeaderSize - 1] = 0x0D;
  TDBF_Fields fields;
  table.GetFieldList(fields);
  const size_t recordSize = table.RecordSize();
  const bool binary = table.IsBinaryFormat();
  // Records handed over so far. It lives outside the lambda, which is called repeatedly and
  // continues from here.
  uint32_t next = 0;
  ReplaceTableFile(table, header, [&](uint8_t* records, uint32_t capacity) -> uint32_t {
    // next never passes plan.RecordCount, so the unsigned difference cannot wrap; when they are
    // equal, the 0 returned says there are no more records.
    const uint32_t count = std::min(capacity, plan.RecordCount - next);
    if (count == 0) return 0;
    // Counted from the planned header size, not the stored one, so that a corrected header also
    // moves the place the records are read from.
    const int64_t at = int64_t(plan.HeaderSize) + int64_t(next) * int64_t(recordSize);
    const int32_t bytes = int32_t(size_t(count) * recordSize);
    errno = 0;
    if (table.ReadDataFileAt(at, records, bytes) != bytes) RaiseFileError("read records", dataPath);
    for (uint32_t i = 0; i < count; ++i) {
      // The plan numbers records from 1, the run from 0: with next at 100, index 0 is record 101.
      const auto blank = plan.Blank.find(next + i + 1);
      if (blank == plan.Blank.end()) continue;
      // Fields are matched by name, as the report gives them; block 0 is the empty reference.
      for (const TDBF_Field& f : fields.Items)
        if (std::find(blank->second.begin(), blank->second.end(), f.Name) != blank->second.end())
          StoreMemoBlockIn(records + size_t(i) * recordSize, recordSize, f, binary, 0);
    }
    next += count;
    return count;
  });
}

}  // namespace

TRepairResult RepairTable(const std::string& basePath, const TRepairOptions& options) {
  TRepairResult result;
  // A fixed header can show records (and their memo references) that the damaged
  // one hid: a second round repairs those.
  for (int round = 0; round < 2; ++round) {
    // Each round checks the file afresh, so the second one plans from what the first wrote.
    const TCheckReport report = CheckTable(basePath);
    result.Readable = report.Readable;
    result.Reason = report.Reason;
    if (!report.Readable) return result;
    const TPlan plan = PlanOf(report);
    result.Left = LeftBy(report, plan);
    // In the second round this is the usual way out; the fixes and backups of the first stay in
    // the result.
    if (plan.Fixes.empty()) return result;
    result.Fixes.insert(result.Fixes.end(), plan.Fixes.begin(), plan.Fixes.end());
    // A dry run stops after the first plan, so faults in records that only a corrected header
    // would show are not listed.
    if (options.DryRun) return result;

    TDBF_Data table;
    table.AllowDamaged = true;
    OpenTableOrRaise(table, basePath, "rw", 0);
    // Another program may have changed the table between the check and this open. Compared before
    // the backup and the write, so that a stale plan touches nothing.
    if (!SameLayout(table.LayoutFacts(), report.Layout))
      throw ETableChangedError("repair the table", basePath + ".dbf");
    // Made once, before the first write; a copy taken in the second round would hold the already
    // changed table.
    if (options.Backup && result.Backups.empty()) result.Backups = KeepOriginalCopies(basePath);
    WriteRepaired(table, plan);
    result.Written = true;
    // Replaces the forecast of LeftBy with what a new check finds in the written file.
    result.Left = CheckTable(basePath).Problems;
  }
  return result;
}
