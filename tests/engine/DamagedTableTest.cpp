// Damaged and unusual data files: each mutation of a small table and what opening
// and walking it gives. Tables that can be read open with what they hold; a header
// that cannot be trusted makes the open fail with its reason; a header that does not
// fit its file opens for reading only. Nothing reads outside a buffer.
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
  bool readOnly = false;              // damaged: opens for reading only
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
    {"HeaderSizeBeyondFile", [] { return std::move(ThreeRecordTable().SetHeaderSize(5000)); }, true, 2, {}, true},
    {"FileEndsAtTerminator", [] { return std::move(ThreeRecordTable().Truncate(96)); }, true, 2, {}, true},
    // The 0x0D byte overwritten: descriptors stop at the header size.
    {"TerminatorMissingWithinHeader",
     [] { return std::move(ThreeRecordTable().SetByte(96, 0)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}, true},
    {"HeaderSizeOneLarger",
     [] { return std::move(ThreeRecordTable().InsertBytes(97, std::string(1, '\0')).SetHeaderSize(98)); },
     true, 2, {" alpha  1", "*beta   2", " gamma  3"}},
    {"NoEndByte", [] { return std::move(ThreeRecordTable().Truncate(97 + 27)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}},
    {"LanguageDriverByte", [] { return std::move(ThreeRecordTable().SetByte(29, 0x26)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}},
    {"RecordCountTooLarge", [] { return std::move(ThreeRecordTable().SetRecordCount(1000)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}, true},
    {"RecordCountHuge", [] { return std::move(ThreeRecordTable().SetRecordCount(0xFFFFFFFF)); }, true, 2,
     {" alpha  1", "*beta   2", " gamma  3"}, true},
    // A copy broken off inside the last record: what is there is read (the rest
    // reads as spaces, or as zero bytes through the cache).
    {"LastRecordCut", [] { return std::move(ThreeRecordTable().Truncate(97 + 18 + 4)); }, true, 2,
     {" alpha  1", "*beta   2", " gam"}, true},
    {"RecordCountTooSmall", [] { return std::move(ThreeRecordTable().SetRecordCount(2)); }, true, 2,
     {" alpha  1", "*beta   2"}},
    // The record size is wrong, not the fields: the file does not hold the count.
    {"RecordSizeLargerThanFields", [] { return std::move(ThreeRecordTable().SetRecordSize(14)); }, true, 2,
     {" alpha  1*beta", "   2 gamma  3"}, true},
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
      EXPECT_FALSE(table.RefusalReason().empty());
      continue;
    }
    EXPECT_TRUE(table.RefusalReason().empty());
    EXPECT_EQ(table.IsDamaged(), c.readOnly) << table.DamageReason();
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
    const std::string damage = table.DamageReason();
    table.Close();
    // For writing, a damaged table refuses with its damage, and stays as it was.
    const std::string before = files.FileBytes(kBase + ".dbf");
    TDBF_Data writer;
    EXPECT_EQ(writer.Open(kBase, "rw", 0, true, true), !c.readOnly);
    if (c.readOnly) {
      EXPECT_EQ(writer.RefusalReason(), damage);
    }
    writer.Close();
    EXPECT_EQ(files.FileBytes(kBase + ".dbf") == before, c.readOnly);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TDamageCase>& info) {
                           return std::string(info.param.name);
                         });

// A count that the file cannot hold, or a header size past the file's end (the
// records hidden behind it), once let an append write the lowered count and a
// record where no reader finds it: such a table now refuses to open for writing,
// and every writing command leaves its bytes as they were.
TEST(DamagedTableWrite, WritesToAHeaderThatDoesNotFitTheFileAreRefused) {
  const std::function<TTableImage()> damaged[] = {
      [] { return std::move(ThreeRecordTable().SetRecordCount(7)); },
      [] { return std::move(ThreeRecordTable().SetHeaderSize(5000)); },
  };
  for (const auto& make : damaged) {
    TMemoryFileClass files;
    const TFileClassGuard guard(files);
    TTableImage image = make();
    image.WriteTo(files, kBase);
    {
      TDBF_Data table(kBase, "rw", 0, true, true);
      EXPECT_FALSE(table.IsOpen());
      EXPECT_FALSE(table.RefusalReason().empty());
      table.Append(true);
      table.WriteCurrent(true, false);
      table.Close();
    }
    EXPECT_THROW(PackRecords(kBase), ETableRefusedError);
    EXPECT_EQ(files.FileBytes(kBase + ".dbf"), image.Bytes());
    TDBF_Data reader(kBase, "r", 0, true, true);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.IsDamaged());
  }
}

// The header size of 5000 in a table of 40 records: the reason names both sizes.
TEST(DamagedTableWrite, HeaderSizePastTheFileNamesBothSizes) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  TTableImage image;
  image.Field("NAME", 'C', 10);
  for (int k = 0; k < 40; ++k) image.Record("r" + std::to_string(k));
  image.SetHeaderSize(5000).WriteTo(files, kBase);
  TDBF_Data table(kBase, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  EXPECT_EQ(table.LayoutFacts().RecordCount, 40u);
  const std::string size = std::to_string(image.Bytes().size());
  EXPECT_NE(table.DamageReason().find("5000"), std::string::npos) << table.DamageReason();
  EXPECT_NE(table.DamageReason().find(size), std::string::npos) << table.DamageReason();
}

}  // namespace
