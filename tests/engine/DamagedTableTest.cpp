// Damaged and unusual data files: each mutation of a small table and what opening
// and walking it gives. Tables that can be read open with what they hold; a header
// that cannot be trusted makes the open fail. Nothing reads outside a buffer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TableImage.h"

namespace {

const std::string kBase = "/mem/t";

TTableImage ManyFields(size_t count) {
  TTableImage image;
  for (size_t k = 0; k < count; ++k) {
    std::string name = "F";
    name += std::to_string(k);
    image.Field(name, 'C', 1);
  }
  image.Record(std::string(count, 'x')).Record(std::string(count, 'y'));
  return image;
}

struct TDamageCase {
  const char* name;
  std::function<TTableImage()> make;
  bool opens;
  int fields;                         // expected field count when it opens
  std::vector<std::string> records;   // expected start of each record's bytes
};

const TDamageCase kCases[] = {
    {"EmptyFile", [] { return std::move(ThreeRecordTable().Truncate(0)); }, false, 0, {}},
    {"ShorterThanHeader", [] { return std::move(ThreeRecordTable().Truncate(31)); }, false, 0, {}},
    {"HeaderSizeZero", [] { return std::move(ThreeRecordTable().SetHeaderSize(0)); }, false, 0, {}},
    {"HeaderSizeInsideHeader", [] { return std::move(ThreeRecordTable().SetHeaderSize(32)); }, false, 0, {}},
    // The file ends inside the second descriptor.
    {"EndsInsideDescriptors", [] { return std::move(ThreeRecordTable().Truncate(70)); }, false, 0, {}},
    // A damaged 0x0D, the header size pointing far away: the reads meet the end of
    // the file in the middle of a descriptor.
    {"NoTerminatorBeforeFileEnd",
     [] { return std::move(ThreeRecordTable().SetByte(96, 'A').SetHeaderSize(4000)); }, false, 0, {}},
    {"RecordSizeZero", [] { return std::move(ThreeRecordTable().SetRecordSize(0)); }, false, 0, {}},
    {"RecordSizeSmallerThanFields", [] { return std::move(ThreeRecordTable().SetRecordSize(8)); }, false, 0, {}},
    {"FieldPastRecordEnd", [] { return std::move(ThreeRecordTable().SetFieldLength(1, 200)); }, false, 0, {}},

    {"Intact", [] { return ThreeRecordTable(); }, true, 2, {" alpha  1", "*beta   2", " gamma  3"}},
    // Files cut right behind the descriptors: the table has no records.
    {"HeaderSizeBeyondFile", [] { return std::move(ThreeRecordTable().SetHeaderSize(5000)); }, true, 2, {}},
    {"FileEndsAtTerminator", [] { return std::move(ThreeRecordTable().Truncate(96)); }, true, 2, {}},
    // The 0x0D byte overwritten: descriptors stop at the header size.
    {"TerminatorMissingWithinHeader",
     [] { return std::move(ThreeRecordTable().SetByte(96, 0)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}},
    {"HeaderSizeOneLarger",
     [] { return std::move(ThreeRecordTable().InsertBytes(97, std::string(1, '\0')).SetHeaderSize(98)); },
     true, 2, {" alpha  1", "*beta   2", " gamma  3"}},
    {"NoEndByte", [] { return std::move(ThreeRecordTable().Truncate(97 + 27)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}},
    {"LanguageDriverByte", [] { return std::move(ThreeRecordTable().SetByte(29, 0x26)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}},
    {"RecordCountTooLarge", [] { return std::move(ThreeRecordTable().SetRecordCount(1000)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}},
    {"RecordCountHuge", [] { return std::move(ThreeRecordTable().SetRecordCount(0xFFFFFFFF)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}},
    // A copy broken off inside the last record: what is there is read (the rest
    // reads as spaces, or as zero bytes through the cache).
    {"LastRecordCut", [] { return std::move(ThreeRecordTable().Truncate(97 + 18 + 4)); }, true, 2,
     {" alpha  1", "*beta   2", " gam"}},
    {"RecordCountTooSmall", [] { return std::move(ThreeRecordTable().SetRecordCount(2)); }, true, 2,
     {" alpha  1", "*beta   2"}},
    {"RecordSizeLargerThanFields", [] { return std::move(ThreeRecordTable().SetRecordSize(14)); }, true, 2,
     {" alpha  1*beta", "   2 gamma  3"}},
    {"NoFields", [] { return std::move(TTableImage().Record("").Record("", '*')); }, true, 0, {" ", "*"}},
    {"MaximumFields", [] { return ManyFields(255); }, true, 255,
     {" " + std::string(255, 'x'), " " + std::string(255, 'y')}},
    // Written by programs without the byte-wide field count: the first 255 fields.
    {"MoreThan255Descriptors", [] { return ManyFields(300); }, true, 255,
     {" " + std::string(300, 'x'), " " + std::string(300, 'y')}},
};

class DamagedTable : public ::testing::TestWithParam<TDamageCase> {};

TEST_P(DamagedTable, OpensAsExpectedAndWalksWithinTheFile) {
  const TDamageCase& c = GetParam();
  for (const uint16_t cacheBlock : {0, 2}) {
    SCOPED_TRACE("CacheBlock " + std::to_string(cacheBlock));
    TMemoryFileClass files;
    const TFileClassGuard guard(files);
    c.make().WriteTo(files, kBase);
    TDBF_Data table;
    table.CacheBlock = cacheBlock;
    ASSERT_EQ(table.Open(kBase, "r", 0, true, true), c.opens);
    EXPECT_EQ(table.IsOpen(), c.opens);
    if (!c.opens) {
      EXPECT_EQ(table.FieldCount(), 0);
      EXPECT_TRUE(table.RecordBuffer().empty());
      continue;
    }
    EXPECT_EQ(table.FieldCount(), c.fields);
    EXPECT_EQ(table.RecordCount(), c.records.size());
    std::vector<std::string> walked;
    for (table.First(true); !table.Eof(); table.Next(true)) {
      const ar_buf& b = table.RecordBuffer();
      walked.emplace_back(b.begin(), b.begin() + table.RecordSize());
    }
    ASSERT_EQ(walked.size(), c.records.size());
    for (size_t k = 0; k < walked.size(); ++k) {
      EXPECT_EQ(walked[k].substr(0, c.records[k].size()), c.records[k]) << "record " << k + 1;
    }
    // Every field of every record lies inside the buffer.
    TDBF_Fields fields;
    table.GetFieldList(fields);
    for (const TDBF_Field& f : fields.Items) {
      EXPECT_LE(f.Offset + StoredWidth(f, table.IsBinaryFormat()), table.RecordSize()) << f.Name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TDamageCase>& info) {
                           return std::string(info.param.name);
                         });

// Opened for writing, a table whose count the file cannot hold gets the count of
// the records it has, and appends go right behind them.
TEST(DamagedTableWrite, AppendToTableWithTooLargeCountLandsBehindTheLastRecord) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  TTableImage image = ThreeRecordTable();
  image.SetRecordCount(7);
  image.WriteTo(files, kBase);
  {
    TDBF_Data table(kBase, "rw", 0, true, true);
    ASSERT_TRUE(table.IsOpen());
    table.Append(true);
    table.WriteCurrent(true, false);
    EXPECT_EQ(table.RecNo(), 4u);
    table.Close();
  }
  const std::string bytes = files.FileBytes(kBase + ".dbf");
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 4);
  EXPECT_EQ(bytes.size(), image.Bytes().size() + 9);
  EXPECT_EQ(bytes.back(), '\x1A');
}

}  // namespace
