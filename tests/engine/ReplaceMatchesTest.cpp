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
#include "operations/ReplaceMatches.h"

namespace {

const std::vector<std::string> kOldNotes = {"note 1", "other", "note 3", "note 4"};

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

size_t LinesWith(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool Replace(const std::string& base) {
  TReplaceRequest request;
  request.FieldName = "NOTE";
  request.SearchText = "note";
  request.NewText = "replaced";
  request.Options = Context;
  return ReplaceMatches(base, request);
}

TEST(ReplaceMatches, FailureAtAnyFileCallReplacesEveryMatchOrNone) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeNotesTable(base);
  const TSavedTable before = TSavedTable::Of(base);
  const std::vector<std::string> replaced = {"replaced", "other", "replaced", "replaced"};
  TFailingFileClass failing(PosixFileClass());
  {
    TFileClassGuard guard(failing);
    ASSERT_TRUE(Replace(base));
  }
  ASSERT_EQ(NotesOf(base), replaced);
  ASSERT_EQ(LinesWith(ReadFileBytes(base + ".log"), "Write Data"), 3u);
  const std::vector<TFileCall> kinds = {TFileCall::Read, TFileCall::Write, TFileCall::Flush,
                                        TFileCall::CreateNew, TFileCall::Rename};
  std::vector<uint32_t> counts;
  for (TFileCall call : kinds) counts.push_back(failing.CallCount(call));
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    for (uint32_t nth = 1; nth <= counts[kind]; ++nth) {
      SCOPED_TRACE(testing::Message() << "call kind " << int(kinds[kind]) << " number " << nth);
      before.WriteTo(base);
      WriteFileBytes(base + ".log", "");
      failing.Reset();
      failing.FailNth(kinds[kind], nth);
      // Reported: an error, or false for a table that could not be opened.
      bool reported = false;
      {
        TFileClassGuard guard(failing);
        try {
          reported = !Replace(base);
        } catch (const EInOutError&) {
          reported = true;
        }
      }
      const std::vector<std::string> notes = NotesOf(base);
      const std::string log = ReadFileBytes(base + ".log");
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

}  // namespace
