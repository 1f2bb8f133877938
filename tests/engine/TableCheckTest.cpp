// The check of a table: each damaged file of tests/data/damaged gives exactly its
// faults, naming record and field; the peer tables give none (but the one without an
// end byte); and the faults only a small fixture shows (memo chains of the binary
// format, memo fields that hold no number, fields narrower than the record).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/DBF_File.h"
#include "operations/TableCheck.h"
#include "tests/support/ReadAll.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// What a problem says in brief: its fault, record and field.
using TBrief = std::tuple<TCheckFault, uint32_t, std::string>;

// Reduces a report to tuples that compare with ==, so the block number and the wording of a
// problem stay out of the comparison. The wording is checked here instead: each text must be
// non-empty and hold no line break. These are EXPECTs, so a bad text fails the test but the list
// is still built whole.
std::vector<TBrief> BriefOf(const TCheckReport& report) {
  std::vector<TBrief> brief;
  for (const TCheckProblem& p : report.Problems) {
    brief.emplace_back(p.Fault, p.Record, p.Field);
    EXPECT_FALSE(p.Text.empty());
    EXPECT_EQ(p.Text.find('\n'), std::string::npos) << "one line per problem";
  }
  return brief;
}

// Name is both the file's base name under damaged/ and the name of the generated test. Faults is
// compared as a vector, so the order of the problems counts as well as their content.
struct TCheckCase {
  const char* Name;
  std::vector<TBrief> Faults;
};

// Record 0 with an empty field stands for a fault of the table as a whole. Records count from 1,
// and a fault of the record itself, like the unknown deletion mark in record 7, has a number but
// no field.
const TCheckCase DamagedCases[] = {
    {"patched_header_size_5000", {{TCheckFault::HeaderPastFileEnd, 0, ""}}},
    {"patched_count_too_large", {{TCheckFault::RecordsMissing, 0, ""}}},
    {"patched_last_record_cut", {{TCheckFault::LastRecordCut, 0, ""}}},
    {"patched_no_terminator", {{TCheckFault::NoDescriptorTerminator, 0, ""}}},
    {"patched_count_plus_one_no_end_byte", {{TCheckFault::RecordsMissing, 0, ""}}},
    {"patched_memo_file_missing", {{TCheckFault::MemoFileMissing, 0, ""}}},
    {"patched_memo_references_past_end",
     {{TCheckFault::MemoPastEnd, 2, "NOTE"}, {TCheckFault::MemoPastEnd, 4, "NOTE"}}},
    {"patched_values_that_do_not_read",
     {{TCheckFault::DateNotADate, 1, "BORN"},
      {TCheckFault::NumberNotANumber, 2, "QTY"},
      {TCheckFault::NumberNotANumber, 3, "PRICE"},
      {TCheckFault::DeletionMarkUnknown, 7, ""}}},
};

class CheckOfDamagedFile : public ::testing::TestWithParam<TCheckCase> {};

// CheckTable takes the path without its extension. Readable is asserted first because a file
// refused as a whole would give an empty list, and the comparison would then hide the reason.
TEST_P(CheckOfDamagedFile, ReportsEachFaultWithItsRecordAndField) {
  const TCheckReport report = CheckTable(std::string(DBF_CORPUS_DIR) + "/damaged/" + GetParam().Name);
  ASSERT_TRUE(report.Readable) << report.Reason;
  EXPECT_EQ(BriefOf(report), GetParam().Faults);
}

INSTANTIATE_TEST_SUITE_P(Files, CheckOfDamagedFile, ::testing::ValuesIn(DamagedCases),
                         [](const ::testing::TestParamInfo<TCheckCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in a
                           // parameter's name and wants it unique, so a new case needs a Name of
                           // that kind.
                           return std::string(info.param.Name);
                         });

TEST(TableCheck, FilesThatAreNoTableAreUnreadableWithTheirReason) {
  // Being unreadable is kept apart from having faults: the report carries a Reason and no Problems
  // at all, and a name without a table is answered in the same way instead of by an exception.
  for (const char* name : {"patched_empty_file", "patched_all_ff", "patched_header_size_12", "patched_stub_100",
                           "patched_text_file", "no_such_table"}) {
    const TCheckReport report = CheckTable(std::string(DBF_CORPUS_DIR) + "/damaged/" + name);
    EXPECT_FALSE(report.Readable) << name;
    EXPECT_FALSE(report.Reason.empty()) << name;
    EXPECT_TRUE(report.Problems.empty()) << name;
  }
}

// Tables as other programs write them are clean; a missing end byte is the one
// fault the check names in them (the repair adds it).
TEST(TableCheck, PeerTablesAreClean) {
  size_t tables = 0;
  for (const auto& entry : fs::directory_iterator(DBF_CORPUS_DIR)) {
    // The iterator does not descend, so the files in damaged/ are not visited here. Both spellings
    // of the extension are taken because the comparison heeds letter case.
    if (entry.path().extension() != ".dbf" && entry.path().extension() != ".DBF") continue;
    ++tables;
    const std::string base = (entry.path().parent_path() / entry.path().stem()).string();
    const TCheckReport report = CheckTable(base);
    ASSERT_TRUE(report.Readable) << base;
    std::vector<TBrief> expected;
    if (entry.path().stem() == "patched_no_end_byte") expected.emplace_back(TCheckFault::EndMarkMissing, 0, "");
    EXPECT_EQ(BriefOf(report), expected) << base;
  }
  // Without this lower bound the test would pass without checking anything if the directory held
  // no tables.
  EXPECT_GE(tables, 8u);
}

// Memo blocks in the binary format's chained layout: 508 data bytes and the number
// of the next block.
std::string ChainedBlock(const std::string& data, uint32_t next) {
  // Data is filled up with 'x' or cut to 508 bytes, then four bytes of the next block's number
  // follow, lowest first, which makes 512. For next = 99 they are 63 00 00 00 in hex.
  std::string block = data;
  block.resize(508, 'x');
  for (int i = 0; i < 4; ++i) block += char((next >> (8 * i)) & 0xFF);
  return block;
}

TEST(TableCheck, ChainedMemosThatLoopOrLeaveTheFileAreNamed) {
  const TTempDir dir;
  TTableImage image(0xFF);
  image.Field("NOTE", 'M', 10);
  // In this format the record holds the block number as four binary bytes, lowest first, and not
  // as ten digits, although the field is declared with length 10.
  const auto reference = [](uint32_t block) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char((block >> (8 * i)) & 0xFF);
    return bytes;
  };
  // Block 1: a whole text; 2 -> 3 -> 2 loops; 4 -> 99 leaves the file.
  image.Record(reference(1)).Record(reference(2)).Record(reference(4));
  // The first text takes 5 + 507 = 512 bytes, so the chained blocks after it start on block
  // borders and get the numbers 2, 3 and 4. A different filler length would shift them all and
  // make the references point into the middle of blocks.
  image.MemoBlocks(std::string("text\x1A", 5) + std::string(507, '\0') + ChainedBlock("a", 3) +
                   ChainedBlock("b", 2) + ChainedBlock("c", 99));
  image.WriteTo(dir.Path("t"));
  const TCheckReport report = CheckTable(dir.Path("t"));
  ASSERT_TRUE(report.Readable);
  EXPECT_EQ(BriefOf(report), (std::vector<TBrief>{{TCheckFault::MemoChainLoops, 2, "NOTE"},
                                                  {TCheckFault::MemoChainBroken, 3, "NOTE"}}));
  // For the loop, Block is 2, the block the chain comes back to. For the broken chain it is 99,
  // the block that could not be reached, and not 4, which holds the bad link.
  EXPECT_EQ(report.Problems[0].Block, 2u);
  EXPECT_EQ(report.Problems[1].Block, 99u);
}

TEST(TableCheck, MemoFieldThatHoldsNoNumberAndFieldsNarrowerThanTheRecord) {
  const TTempDir dir;
  // Records of 16 bytes, one more than the fields take once NOTE says 10.
  TTableImage image;
  image.Field("NAME", 'C', 4).Field("NOTE", 'M', 11);
  // After the four characters of NAME, the first ten bytes of NOTE read as block 1, as "  x1y"
  // with blanks, and as all blanks. The eleventh byte is the one left over. Blanks mean no memo,
  // so only record 2 is at fault.
  image.Record("abcd         1 ").Record("abcd  x1y      ").Record("abcd           ");
  image.MemoBlocks(std::string("text\x1A", 5));
  // Index 1 is NOTE, counted from 0. The records were laid out with length 11 before, so only the
  // declared length shrinks: 1 + 4 + 10 = 15 against 16 bytes stored.
  image.SetFieldLength(1, 10);
  image.WriteTo(dir.Path("t"));
  const TCheckReport report = CheckTable(dir.Path("t"));
  ASSERT_TRUE(report.Readable);
  EXPECT_EQ(BriefOf(report), (std::vector<TBrief>{{TCheckFault::FieldsDoNotAddUp, 0, ""},
                                                  {TCheckFault::MemoNotABlock, 2, "NOTE"}}));
}

TEST(TableCheck, BlankValuesAsOtherProgramsWriteThemAreNoFault) {
  const TTempDir dir;
  TTableImage image;
  image.Field("D", 'D', 8).Field("N", 'N', 6, 2).Field("F", 'F', 8, 1);
  // Each record is 8 + 6 + 8 = 22 bytes. The first has a date of zeros, a number field full of
  // asterisks and a blank; the second is all blank. The others hold a real leap day, an exponent
  // in the F field, a whole number in a field with two decimals, and a negative zero.
  image.Record("00000000******        ").Record("                      ")
      .Record("20240229 -1.50 1.5E+03").Record("19000101    12      -0");
  image.WriteTo(dir.Path("t"));
  const TCheckReport report = CheckTable(dir.Path("t"));
  ASSERT_TRUE(report.Readable);
  // The message is evaluated only when the expectation fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(report.Problems.empty()) << report.Problems.front().Text;
}

TEST(TableCheck, DatesAndNumbersThatDoNotRead) {
  const TTempDir dir;
  TTableImage image;
  image.Field("D", 'D', 8).Field("N", 'N', 6, 2);
  // Dates fail for a 29 February outside a leap year, for dashes, for letters and for month 13.
  // The numbers " 1-2.0" and " ++1  " fail, while "  1,5 " in record 3 passes: a decimal comma and
  // a trailing blank are accepted.
  image.Record("20230229  1.50").Record("2024-3-5 1-2.0").Record("abcdefgh  1,5 ").Record("20241301 ++1  ");
  image.WriteTo(dir.Path("t"));
  const TCheckReport report = CheckTable(dir.Path("t"));
  ASSERT_TRUE(report.Readable);
  // Problems come record by record and, within a record, in field order. A bad date does not stop
  // the check of the number behind it, so records 2 and 4 give two problems each.
  EXPECT_EQ(BriefOf(report),
            (std::vector<TBrief>{{TCheckFault::DateNotADate, 1, "D"},
                                 {TCheckFault::DateNotADate, 2, "D"},
                                 {TCheckFault::NumberNotANumber, 2, "N"},
                                 {TCheckFault::DateNotADate, 3, "D"},
                                 {TCheckFault::DateNotADate, 4, "D"},
                                 {TCheckFault::NumberNotANumber, 4, "N"}}));
}

}  // namespace
