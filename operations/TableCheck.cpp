// The check of a table: the header's faults (engine/TableDamage.h), then one walk
// over the records in large runs, each record's mark, memo references and stored
// dates and numbers looked at in place.
#include "operations/TableCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "engine/MemoBlockField.h"
#include "engine/MemoLayout.h"
#include "foundation/NumberScan.h"
#include "foundation/RussianLocale.h"
#include "foundation/Utf8Text.h"
#include "operations/BufSort.h"

namespace {

// Records per run of the walk: large enough that the run's read is one long read.
constexpr size_t RunBytes = size_t(4) << 20;

// Messages are written as UTF-8 literals while reports carry 1251, so text outside ASCII passes
// through here before it is joined to a line; plain ASCII pieces such as ": " need no conversion.
std::string Text(const std::string& utf8) { return Utf8ToWin1251(utf8); }

TCheckFault FaultOf(TLayoutFault fault) {
  switch (fault) {
    case TLayoutFault::HeaderPastFileEnd: return TCheckFault::HeaderPastFileEnd;
    case TLayoutFault::RecordsMissing: return TCheckFault::RecordsMissing;
    case TLayoutFault::LastRecordCut: return TCheckFault::LastRecordCut;
    case TLayoutFault::FieldsDoNotAddUp: return TCheckFault::FieldsDoNotAddUp;
    case TLayoutFault::NoDescriptorTerminator: return TCheckFault::NoDescriptorTerminator;
  }
  // Reached only by a value outside the enumerators; with no default label above, a compiler can
  // warn when a new layout fault is not mapped.
  return TCheckFault::RecordsMissing;
}

// Zero bytes count as blanks. An empty text passes too, because all_of over nothing is true.
bool IsBlankOr(std::string_view text, char filler) {
  return std::all_of(text.begin(), text.end(), [filler](char c) { return c == ' ' || c == '\0' || c == filler; });
}

// The common form of a stored number, [blanks][-]digits[.digits], told at once; any
// other text goes to the number scanner.
bool IsPlainNumber(std::string_view text) {
  // False here is not yet a fault, it only sends the text to the slower scanner. "  -12.50" and
  // "12." pass; ".5" has no digit before the point and "12 " ends in a blank, so both go on to the
  // scanner.
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && text[i] == '-') ++i;
  const size_t digitsAt = i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digitsAt) return false;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  }
  return i == n;
}

// Eight digits of a date that exists; blanks and 00000000 are the empty date.
bool IsStoredDate(std::string_view text) {
  // Must come before the digit test, which would refuse a field of blanks. Blanks and zeros may be
  // mixed: "0000    " is still an empty date, but "2024    " falls through and fails as not all
  // digits.
  if (IsBlankOr(text, '0')) return true;
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // Reads count digits at a position; the size and digit test above makes every index valid.
  // "20240230" gives 2024, 2 and 30, and IsValidDate decides whether that day exists.
  const auto number = [&](size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  return IsValidDate(number(0, 4), number(4, 2), number(6, 2));
}

// The text shown of stored bytes in a problem line: as stored, between quotes.
std::string Quoted(const TDBF_Data& table, std::string_view stored) {
  std::string text;
  table.ProgramText(stored, text);
  return Text("«") + text + Text("»");
}

// Checks the records of one open table. CheckMemoFile has to run before the first CheckRecord: it
// sets the memo field count and file size from which the fields to look at are then chosen. The
// table and the report are held by reference and must outlive the checker.
class TChecker {
public:
  TChecker(TDBF_Data& table, TCheckReport& report) : table_(table), report_(report) {
    table_.GetFieldList(fields_);
    binary_ = table_.IsBinaryFormat();
  }

  void CheckMemoFile(const std::string& basePath) {
    // The count doubles as a switch: wherever the memo file cannot be used it is set back to 0, so
    // the table gets one problem for the file instead of one for each reference.
    memoFields_ = 0;
    for (const TDBF_Field& f : fields_.Items)
      if (f.FieldType == 'M' || (binary_ && f.FieldType == 'B')) ++memoFields_;
    if (memoFields_ == 0) return;
    if (!table_.MemoProblem().empty()) {
      Add(TCheckFault::MemoFileMissing, 0, std::string(), 0, table_.MemoProblem());
      memoFields_ = 0;
      return;
    }
    memoSize_ = table_.MemoFileSize();
    // A negative size means the file could not be opened; past this point a nonzero memoFields_
    // guarantees that memoSize_ is not negative.
    if (memoSize_ < 0) {
      Add(TCheckFault::MemoFileMissing, 0, std::string(), 0,
          Text("Файл memo ") + basePath + Text(".dbt не открывается"));
      memoFields_ = 0;
    }
  }

  // Checks one record into out; canonical is the number scanner's scratch.
  void CheckRecord(uint32_t number, const uint8_t* record, std::vector<TCheckProblem>& out,
                   std::string& canonical) {
    // Planned at the first record rather than in the constructor, since the choice depends on what
    // CheckMemoFile found.
    if (!planned_) {
      PlanFields();
      planned_ = true;
    }
    if (record[0] != ' ' && record[0] != DeletedMark)
      Add(out, TCheckFault::DeletionMarkUnknown, number, std::string(), 0,
          Prefix(number, nullptr) + Text("метка удаления ") + Hex(record[0]) + Text(" — не пробел и не «*»"));
    for (const TPlace& place : places_) {
      const TDBF_Field& f = fields_.Items[place.Field];
      const std::string_view stored(reinterpret_cast<const char*>(record) + f.Offset, place.Width);
      switch (place.Kind) {
        case TPlaceKind::Memo:
          // Most records refer to no memo: blanks need no number read.
          if (binary_ || stored.find_first_not_of(' ') != std::string_view::npos)
            CheckMemoReference(number, f, record, table_.RecordSize(), stored, out);
          break;
        case TPlaceKind::Date:
          if (!IsStoredDate(stored))
            Add(out, TCheckFault::DateNotADate, number, f.Name, 0,
                Prefix(number, &f) + Quoted(table_, stored) + Text(" — не дата"));
          break;
        case TPlaceKind::Number:
          // Cheapest tests first, as this runs for each number of each record. A field filled with
          // "*" counts as blank. The scanner sees only the text before the first zero byte; with
          // none, find gives npos and substr keeps the whole field.
          if (!IsPlainNumber(stored) && !IsBlankOr(stored, '*') &&
              !ScanDecimalNumber(stored.substr(0, stored.find('\0')), true, canonical))
            Add(out, TCheckFault::NumberNotANumber, number, f.Name, 0,
                Prefix(number, &f) + Quoted(table_, stored) + Text(" — не число"));
          break;
      }
    }
  }

private:
  enum class TPlaceKind : uint8_t { Memo, Date, Number };
  // A field that the check reads: what it is and its stored width. Fields it does
  // not read (text, logicals, the binary format's values) have none.
  struct TPlace {
    // Index into fields_.Items, whose entry gives the offset and the name.
    size_t Field;
    size_t Width;
    TPlaceKind Kind;
  };

  void PlanFields() {
    const size_t size = table_.RecordSize();
    for (size_t i = 0; i < fields_.Items.size(); ++i) {
      const TDBF_Field& f = fields_.Items[i];
      const size_t width = StoredWidth(f, binary_);
      // In a damaged header a field may reach past the record. It is left out, because CheckRecord
      // views Width bytes at the offset without a further test: offset 15 and width 8 in a record
      // of 20 bytes would end at 23.
      if (size_t(f.Offset) + width > size) continue;
      const bool memo = f.FieldType == 'M' || (binary_ && f.FieldType == 'B');
      // A memo field with the switch at 0 gets no place at all; the !memo tests keep it out of the
      // branches below.
      if (memo && memoFields_ > 0)
        places_.push_back({i, width, TPlaceKind::Memo});
      else if (!memo && !binary_ && f.FieldType == 'D')
        places_.push_back({i, width, TPlaceKind::Date});
      else if (!memo && !binary_ && (f.FieldType == 'N' || f.FieldType == 'F'))
        places_.push_back({i, width, TPlaceKind::Number});
    }
  }

  // Shows the low byte only, always as two digits: 0x1F gives "1" from the upper four bits and "F"
  // from the lower.
  static std::string Hex(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[(value >> 4) & 15] + digits[value & 15];
  }

  // A null field is for a fault of the whole record, such as its deletion mark; the line then
  // names the record alone.
  static std::string Prefix(uint32_t number, const TDBF_Field* field) {
    std::string text = Text("Запись ") + std::to_string(number);
    if (field) text += Text(", поле ") + field->Name;
    return text + ": ";
  }

  static void Add(std::vector<TCheckProblem>& out, TCheckFault fault, uint32_t record, const std::string& field,
                  uint32_t block, std::string text) {
    out.push_back({fault, record, field, block, std::move(text)});
  }
  // For faults of the files, found before the walk; record faults go through the static form into
  // the list the caller passes.
  void Add(TCheckFault fault, uint32_t record, const std::string& field, uint32_t block, std::string text) {
    Add(report_.Problems, fault, record, field, block, std::move(text));
  }

  void CheckMemoReference(uint32_t number, const TDBF_Field& f, const uint8_t* record, size_t size,
                          std::string_view stored, std::vector<TCheckProblem>& out) {
    const uint32_t block = MemoBlockIn(record, size, f, binary_);
    // Zero stands both for no reference and for text that gave no number, so the stored text
    // decides. Blanks and zeros, such as "   0", are an empty reference; any other text is
    // reported. The binary format has no text to look at, so its 0 is simply empty.
    if (block == 0) {
      if (!binary_ && !IsBlankOr(stored, ' ') && stored.find_first_not_of(" 0") != std::string_view::npos)
        Add(out, TCheckFault::MemoNotABlock, number, f.Name, 0,
            Prefix(number, &f) + Quoted(table_, stored) + Text(" — не номер блока memo"));
      return;
    }
    // Rounded up, so that a last block cut short still counts. If blocks were 512 bytes, a file of
    // 1100 would have 3 of them, and block 2 would be the highest accepted.
    const uint64_t blocks = (uint64_t(memoSize_) + MemoBlockSize - 1) / MemoBlockSize;
    if (block >= blocks) {
      Add(out, TCheckFault::MemoPastEnd, number, f.Name, block,
          Prefix(number, &f) + Text("ссылка на блок ") + std::to_string(block) +
              Text(" за концом файла memo (блоков в нём ") + std::to_string(blocks) + ")");
      return;
    }
    // Only the binary format chains its blocks; in the text format the check ends with the
    // starting block.
    if (binary_) CheckChain(number, f, block, blocks, out);
  }

  // The chained layout: each block's last four bytes name the next one (0 ends it).
  // The walk ends where the reader ends: at an 0x1A in the data bytes, at next 0.
  void CheckChain(uint32_t number, const TDBF_Field& f, uint32_t first, uint64_t blocks,
                  std::vector<TCheckProblem>& out) {
    // The set is a member reused for each chain. It must be emptied first, or a block shared by
    // two chains would look like a loop in the second.
    visited_.clear();
    uint32_t current = first;
    uint8_t data[MemoBlockSize];
    for (;;) {
      visited_.insert(current);
      // Widened before the multiplication, since a block number times the block size can exceed 32
      // bits.
      const int32_t got = table_.ReadMemoFileAt(int64_t(current) * MemoBlockSize, data, MemoBlockSize);
      if (got < 0) throw EInOutError("read memo", table_.BasePath() + ".dbt", "read failed");
      // The end byte is searched only among the data bytes actually read: a 0x1A inside the link
      // is part of a number, and bytes past a short read are not from this block.
      const size_t dataBytes = std::min<size_t>(size_t(got), MemoChainData);
      // The short read must be ruled out before the link is loaded, because the link is in the
      // block's last bytes and may not have been read.
      if (std::memchr(data, MemoEndByte, dataBytes) || got < int32_t(MemoBlockSize)) return;
      const uint32_t next = MemoLoadUInt32(data + MemoChainData);
      if (next == 0) return;
      if (next >= blocks) {
        Add(out, TCheckFault::MemoChainBroken, number, f.Name, next,
            Prefix(number, &f) + Text("цепочка блоков memo с блока ") + std::to_string(first) +
                Text(" уходит за конец файла (блок ") + std::to_string(next) + ")");
        return;
      }
      // Tested before moving on, which is what makes the walk finite: each pass adds a new block
      // number below blocks. In a chain 5, 9, 5 the set holds 5 and 9 when 5 comes up again, and
      // the loop is reported at block 5.
      if (visited_.count(next)) {
        Add(out, TCheckFault::MemoChainLoops, number, f.Name, next,
            Prefix(number, &f) + Text("цепочка блоков memo с блока ") + std::to_string(first) +
                Text(" замыкается на блоке ") + std::to_string(next));
        return;
      }
      current = next;
    }
  }

  TDBF_Data& table_;
  TCheckReport& report_;
  TDBF_Fields fields_;
  bool binary_ = false;
  // Number of memo fields, or 0 when their references are not to be checked.
  size_t memoFields_ = 0;
  int64_t memoSize_ = 0;
  std::unordered_set<uint32_t> visited_;
  std::vector<TPlace> places_;
  bool planned_ = false;
};

}  // namespace

// Programs read these names, and they do not follow the enumerators: RecordsMissing is
// "record-count", FieldsDoNotAddUp is "record-size". Renaming an enumerator must leave its string
// alone.
const char* CheckFaultName(TCheckFault fault) {
  switch (fault) {
    case TCheckFault::HeaderPastFileEnd: return "header-past-file-end";
    case TCheckFault::RecordsMissing: return "record-count";
    case TCheckFault::LastRecordCut: return "last-record-cut";
    case TCheckFault::FieldsDoNotAddUp: return "record-size";
    case TCheckFault::NoDescriptorTerminator: return "descriptor-terminator";
    case TCheckFault::EndMarkMissing: return "end-mark";
    case TCheckFault::MemoFileMissing: return "memo-file-missing";
    case TCheckFault::MemoPastEnd: return "memo-past-end";
    case TCheckFault::MemoNotABlock: return "memo-not-a-block";
    case TCheckFault::MemoChainLoops: return "memo-chain-loops";
    case TCheckFault::MemoChainBroken: return "memo-chain-broken";
    case TCheckFault::DeletionMarkUnknown: return "deletion-mark";
    case TCheckFault::DateNotADate: return "date";
    case TCheckFault::NumberNotANumber: return "number";
  }
  return "unknown";
}

TCheckReport CheckTable(const std::string& basePath, TProgressGauge* progress) {
  TCheckReport report;
  TDBF_Data table;
  // A table that does not open is a result, not an exception: Readable stays false, and Reason
  // takes the table's own explanation if it has one.
  if (!table.Open(basePath, "r", 0, true, true)) {
    report.Reason = !table.RefusalReason().empty()
                        ? table.RefusalReason()
                        : Text("Таблица не открывается: она занята другой программой или нет прав на чтение");
    return report;
  }
  report.Readable = true;
  report.Layout = table.LayoutFacts();
  for (TLayoutProblem& problem : LayoutProblems(report.Layout))
    report.Problems.push_back({FaultOf(problem.Fault), 0, std::string(), 0, std::move(problem.Text)});
  const TLayoutFacts& facts = report.Layout;
  // Where the counted records should end, in 64 bits. With a header of 97 bytes and 3 records of
  // 20 that is 157; a file of exactly 157 bytes has no room for the end mark.
  const int64_t end = int64_t(facts.HeaderSize) + int64_t(facts.RecordCount) * facts.RecordSize;
  if (facts.RecordCount > 0 && end == facts.FileSize)
    report.Problems.push_back({TCheckFault::EndMarkMissing, 0, std::string(), 0,
                               Text("Нет байта конца данных 0x1A за последней записью")});

  TChecker checker(table, report);
  checker.CheckMemoFile(basePath);
  std::string canonical;
  const uint32_t count = table.RecordCount();
  const size_t recordSize = table.RecordSize();
  // At least one record per run, even when a record is longer than RunBytes. Records of 100 bytes
  // give 41943 per run.
  const uint32_t perRun = uint32_t(std::max<size_t>(1, RunBytes / recordSize));
  // No larger than the table needs, so a small table does not take the full run; an empty one
  // still gets room for one record.
  std::vector<uint8_t> run(size_t(std::min<uint32_t>(perRun, std::max<uint32_t>(count, 1))) * recordSize);
  if (progress) {
    progress->SetMaxValue(count);
    progress->SetProgress(0);
  }
  table.First(false);
  uint32_t done = 0;
  while (done < count) {
    const uint32_t got = table.ReadRecordRun(run.data(), std::min(perRun, count - done));
    // Without this a run that yields nothing would leave done unchanged and the loop would not
    // end.
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i)
      checker.CheckRecord(done + i + 1, run.data() + size_t(i) * recordSize, report.Problems, canonical);
    done += got;
    if (progress) progress->SetProgress(done);
  }
  table.Close();
  return report;
}
