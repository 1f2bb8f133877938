// The replace of the replace dialog is all or nothing: a failure at any file call
// leaves every match replaced or none, memo texts included, and the change log notes
// the records only when they are stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/SavedTable.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"
#include "tests/support/CyrillicText.h"
#include "foundation/RussianLocale.h"
#include "operations/ReplaceMatches.h"

namespace {

// The notes in record order: three hold the searched "note" and one does not, so a replace must
// change three records and pass over one. The same list fills the table and later serves as the
// picture of "nothing replaced".
const std::vector<std::string> kOldNotes = {"note 1", "other", "note 3", "note 4"};

// Builds the table of one text and one memo field. The log is emptied only after the table is
// closed, so the log lines counted later come from the replace and not from these appends.
void MakeNotesTable(const std::string& base) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 8, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, list, false);
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  for (const std::string& note : kOldNotes) {
    table.Append(true);
    table.SetFieldByName("NAME", Variant(std::string("n")));
    table.SetFieldByName("NOTE", Variant(note));
    table.WriteCurrent(true, false);
  }
  table.Close();
  WriteFileBytes(base + ".log", "");
}

// Reads the memo texts through a fresh open, so they come from the stored files and not from the
// buffers of the table object that wrote them. A table that does not open, or a value that is no
// string, yields a marker text that equals neither the old nor the replaced notes, so the
// comparison fails and shows why.
std::vector<std::string> NotesOf(const std::string& base) {
  TDBF_Data table(base, "r", 0, true, true);
  std::vector<std::string> notes;
  if (!table.IsOpen()) return {"(does not open)"};
  Variant value;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    table.GetFieldByName("NOTE", value);
    notes.push_back(value.IsString() ? value.StringValue() : "(not a text)");
  }
  return notes;
}

// Counts occurrences of part, which equals the number of lines only while part stands at most once
// in a line. The search resumes one byte after each hit.
size_t LinesWith(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The one request used by both the clean run and the failing ones. It returns false for a table
// that could not be opened and lets EInOutError through; the caller has to treat both as a
// reported failure.
bool Replace(const std::string& base) {
  TReplaceRequest request;
  request.FieldName = "NOTE";
  request.SearchText = "note";
  request.NewText = "replaced";
  request.Options = Context;
  return ReplaceMatches(base, request);
}

// A clean run first counts the file calls of each kind; then the replace is repeated once for each
// of those calls with just that call failing. With 5 counted writes, for example, the write kind
// gets rounds 1 to 5.
TEST(ReplaceMatches, FailureAtAnyFileCallReplacesEveryMatchOrNone) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeNotesTable(base);
  // Taken before the clean run, because that run changes the table and every round has to start
  // from the old notes.
  const TSavedTable before = TSavedTable::Of(base);
  // Only the matched part of each note changes.
  const std::vector<std::string> replaced = {"replaced 1", "other", "replaced 3", "replaced 4"};
  TFailingFileClass failing(PosixFileClass());
  {
    // The guard spans the replace alone, so the reads NotesOf makes afterwards do not enter the
    // counts.
    TFileClassGuard guard(failing);
    ASSERT_TRUE(Replace(base));
  }
  ASSERT_EQ(NotesOf(base), replaced);
  ASSERT_EQ(LinesWith(ReadFileBytes(base + ".log"), "Write Data"), 3u);
  const std::vector<TFileCall> kinds = {TFileCall::Read, TFileCall::Write, TFileCall::Flush,
                                        TFileCall::CreateNew, TFileCall::Rename};
  // Copied out before the loop, which resets and reuses the same failing object.
  std::vector<uint32_t> counts;
  for (TFileCall call : kinds) counts.push_back(failing.CallCount(call));
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    for (uint32_t nth = 1; nth <= counts[kind]; ++nth) {
      SCOPED_TRACE(testing::Message() << "call kind " << int(kinds[kind]) << " number " << nth);
      // Table and log both go back to their starting state; otherwise the result of the round
      // before would decide this one.
      before.WriteTo(base);
      WriteFileBytes(base + ".log", "");
      // The reset comes before the new failure is set, so nth counts from the first call of this
      // round.
      failing.Reset();
      failing.FailNth(kinds[kind], nth);
      // Reported: an error, or false for a table that could not be opened.
      bool reported = false;
      {
        // Ends before the check below, so that the table is read back without the injected
        // failure.
        TFileClassGuard guard(failing);
        try {
          reported = !Replace(base);
        } catch (const EInOutError&) {
          reported = true;
        }
      }
      const std::vector<std::string> notes = NotesOf(base);
      const std::string log = ReadFileBytes(base + ".log");
      // Unchanged notes demand a report and a log without edits. Otherwise all three matches must
      // be replaced and logged; a mixture fails the comparison with the replaced notes. In that
      // branch an error is allowed but not required, since a call can fail after the records are
      // stored.
      if (notes == kOldNotes) {
        EXPECT_TRUE(reported) << "said done, but nothing was replaced";
        EXPECT_EQ(LinesWith(log, "Edit NOTE"), 0u) << "the log notes changes that were not made";
      } else {
        EXPECT_EQ(notes, replaced);
        EXPECT_EQ(LinesWith(log, "Write Data"), 3u);
      }
    }
  }
}

// A table of NAME C(12), QTY N(6,2) and BORN D(8), with record 3 marked deleted.
void MakePeopleTable(const std::string& base) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 12, 0, false);
  AddField(list, "QTY", 'N', 6, 2, false);
  AddField(list, "BORN", 'D', 8, 0, false);
  CreateTableFileWithoutLog(base, list, false);
  TDBF_Data table(base, "rw", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  const std::vector<std::vector<std::string>> rows = {
      {Utf8To1251("Иванов Иван"), "12.50", "19900315"},
      {Utf8To1251("  иван"), "1.00", "19900101"},
      {Utf8To1251("Иван"), "112.00", "20011231"},
      {Utf8To1251("Петров"), "2.00", "19901231"},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    table.Append(true);
    for (uint8_t f = 0; f < 3; ++f) table.SetFieldByIndex(f, Variant(rows[r][f]));
    // Rows count from 0 and records from 1, so r == 2 is record 3. The mark is set before
    // WriteCurrent so that it is stored with the record.
    if (r == 2) table.SetDeleted(true);
    table.WriteCurrent(true, false);
  }
  table.Close();
}

// RawText gives the stored form, so a date compares as its digits. Deleted records are included,
// which lets the cases show whether record 3 was touched. Trimming removes the field's padding and
// also the leading blanks of record 2.
std::vector<std::string> ColumnOf(const std::string& base, uint8_t field) {
  TDBF_Data table(base, "r", 0, true, true);
  table.RawText = true;
  std::vector<std::string> column;
  Variant value;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    table.GetFieldByIndex(field, value);
    column.push_back(TrimControl(value.StringValue()));
  }
  return column;
}

struct TModeCase {
  const char* name;
  const char* field;
  const char* search;  // UTF-8
  const char* newText;
  MatchOptions options;
  std::vector<std::string> column;  // the field's stored texts afterwards, trimmed (UTF-8)
  // values counts replaced matches, records the records holding them: "Иванов Иван" with "Иван"
  // replaced gives 2 values in 1 record.
  uint32_t values, records;
};

// Each case runs on a new table. A replacement equal to what was found counts as no change, so
// those cases expect 0 values and 0 records.
TEST(ReplaceMatches, EveryModeChangesOnlyWhatWasFound) {
  const std::vector<TModeCase> cases = {
      {"context: the matched parts only", "NAME", "Иван", "Ян", Context | SkipDeleted,
       {"Янов Ян", "иван", "Иван", "Петров"}, 2, 1},
      {"context, any case", "NAME", "иван", "Ян", Context | IgnoreCase | SkipDeleted,
       {"Янов Ян", "Ян", "Иван", "Петров"}, 3, 2},
      {"context, trimmed, any case, deleted too", "NAME", " ИВАН ", "Ян", Context | TrimValue | IgnoreCase,
       {"Янов Ян", "Ян", "Ян", "Петров"}, 4, 3},
      {"context in deleted records too", "NAME", "Иван", "Ян", Context,
       {"Янов Ян", "иван", "Ян", "Петров"}, 3, 2},
      {"whole value, as stored", "NAME", "Иван", "Ян", SkipDeleted,
       {"Иванов Иван", "иван", "Иван", "Петров"}, 0, 0},
      {"whole value, trimmed and any case", "NAME", "иван", "Ян", TrimValue | IgnoreCase,
       {"Иванов Иван", "Ян", "Ян", "Петров"}, 2, 2},
      {"whole value, trimmed", "NAME", "Иван", "Ян", TrimValue,
       {"Иванов Иван", "иван", "Ян", "Петров"}, 1, 1},
      {"number, part of the stored text", "QTY", "12", "13", Context | SkipDeleted,
       {"13.50", "1.00", "112.00", "2.00"}, 1, 1},
      {"number, whole value", "QTY", "2.00", "7,5", TrimValue,
       {"12.50", "1.00", "112.00", "7.50"}, 1, 1},
      {"date, the stored digits", "BORN", "1990", "1991", Context,
       {"19910315", "19910101", "20011231", "19911231"}, 3, 3},
      {"same text: nothing changes", "NAME", "Иван", "Иван", Context, {"Иванов Иван", "иван", "Иван", "Петров"}, 0, 0},
      {"same whole value: nothing changes", "NAME", "Петров", "Петров", TrimValue,
       {"Иванов Иван", "иван", "Иван", "Петров"}, 0, 0},
  };
  for (const TModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakePeopleTable(base);
    TReplaceRequest request;
    request.FieldName = c.field;
    request.SearchText = Utf8To1251(c.search);
    request.NewText = Utf8To1251(c.newText);
    request.Options = c.options;
    request.CodePage = TableCodePage866;
    TReplaceOutcome plan;
    // The plan is made on the untouched table, and its counts must equal those of the real replace
    // that follows.
    ASSERT_TRUE(PlanReplace(base, request, plan));
    const std::string before = ReadFileBytes(base + ".dbf");
    TReplaceOutcome done;
    ASSERT_TRUE(ReplaceMatches(base, request, &done));
    EXPECT_EQ(done.Values, c.values);
    EXPECT_EQ(done.Records, c.records);
    EXPECT_EQ(plan.Values, done.Values);
    EXPECT_EQ(plan.Records, done.Records);
    EXPECT_TRUE(done.Problems.empty());
    std::vector<std::string> expected;
    for (const std::string& text : c.column) expected.push_back(Utf8To1251(text));
    EXPECT_EQ(ColumnOf(base, uint8_t(request.FieldName == "NAME" ? 0 : request.FieldName == "QTY" ? 1 : 2)),
              expected);
    if (c.records == 0) {
      // The first 32 bytes are left out because a DBF header keeps its date of last update there,
      // which may differ though no record does. Field descriptors and records must stay identical.
      EXPECT_EQ(ReadFileBytes(base + ".dbf").substr(32), before.substr(32));
    }
  }
}

// One value that does not fit stops the whole replace. In the first case record 1 would become 21
// characters in a field of 12, while record 3 would fit with 9; only record 1 is listed, yet
// record 3 stays unwritten too.
TEST(ReplaceMatches, ValueTheFieldDoesNotTakeIsListedAndNothingIsWritten) {
  struct TCase {
    const char* name;
    const char* field;
    const char* search;
    const char* newText;
    std::vector<uint32_t> records;  // the records listed
  };
  const std::vector<TCase> cases = {
      {"text too long", "NAME", "Иван", "Иоаннушка", {1}},
      {"no longer a number", "QTY", "1", "x", {1, 2, 3}},
      {"number too wide", "QTY", "2.00", "99999", {3, 4}},  // 112.00 holds 2.00 too
      {"no longer a date", "BORN", "12", "13", {3, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string base = dir.Path("t");
    MakePeopleTable(base);
    const std::string data = ReadFileBytes(base + ".dbf");
    TReplaceRequest request;
    request.FieldName = c.field;
    request.SearchText = Utf8To1251(c.search);
    request.NewText = Utf8To1251(c.newText);
    request.Options = Context | TrimValue;
    TReplaceOutcome outcome;
    // The result is true although nothing is stored; the refusal shows only in the outcome's
    // Problems.
    ASSERT_TRUE(ReplaceMatches(base, request, &outcome));
    std::vector<uint32_t> listed;
    for (const TReplaceProblem& problem : outcome.Problems) {
      listed.push_back(problem.Record);
      EXPECT_FALSE(problem.Message.empty());
    }
    // A record is listed once however many matches it holds: 112.00 has two "1" but appears a
    // single time.
    EXPECT_EQ(listed, c.records);
    EXPECT_EQ(ReadFileBytes(base + ".dbf"), data) << "a byte of the table changed";
  }
}

// Matches are located in the second argument, the form prepared for comparing, and cut out of the
// first at the same positions: X at 1 and 3 of "AXBXC" replaces the x at 1 and 3 of "aXbxc", and
// a, b and c keep their case.
TEST(ReplaceMatches, ReplacedValueKeepsWhatLiesAroundEachMatch) {
  uint32_t count = 0;
  EXPECT_EQ(ReplacedValue("aXbxc", "AXBXC", "X", "--", Context | IgnoreCase, count), "a--b--c");
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ReplacedValue("aaaa", "aaaa", "aa", "b", Context, count), "bb");  // no overlaps
  EXPECT_EQ(count, 2u);
  // An empty search text matches nothing, and count is set anew by the call: it falls from 2 to 0.
  EXPECT_EQ(ReplacedValue("abc", "abc", "", "x", Context, count), "abc");
  EXPECT_EQ(count, 0u);
  // Without Context the whole value has to be equal, and it is replaced as one match.
  EXPECT_EQ(ReplacedValue("abc", "abc", "abc", "new", 0, count), "new");
  EXPECT_EQ(count, 1u);
}

}  // namespace
