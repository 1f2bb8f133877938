// Designing a field list and writing a new table byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/FieldDesign.h"
#include "foundation/Cp1251Text.h"
#include "foundation/Clock.h"
#include "tests/engine/MaintenanceTables.h"
#include "tests/support/FailingFileClass.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

std::string Descriptor(const std::string& name, char type, uint8_t length, uint8_t decimals) {
  std::string d = name + std::string(11 - name.size(), '\0');
  d += type;
  d += "    ";
  d += char(length);
  d += char(decimals);
  d += std::string(13, ' ');
  d += '\x0A';
  return d;
}

std::string Header(uint8_t version, uint16_t headerSize, uint16_t recordSize) {
  std::string h(32, '\0');
  h[0] = char(version);
  h[1] = 9;
  h[2] = 3;
  h[3] = 14;
  h[8] = char(headerSize & 0xFF);
  h[9] = char(headerSize >> 8);
  h[10] = char(recordSize & 0xFF);
  h[11] = char(recordSize >> 8);
  h[29] = '\x65';  // language driver of 866, the code page a table is made for unless told
  h[31] = '\x0A';
  return h;
}

const std::string DescriptorsEnd = std::string("\x0D\x1A", 2) + std::string(30, '\0');

struct TTableCreateTest : ::testing::Test {
  TTempDir dir;
  std::string base = dir.Path("t");
  TClockGuard clock{[] { return FixedMoment(); }};
  bool savedAlways = AlwaysCreateLog;
  void SetUp() override { AlwaysCreateLog = false; }
  void TearDown() override { AlwaysCreateLog = savedAlways; }
};

TEST_F(TTableCreateTest, PlainTableIsWrittenByteForByte) {
  MakeTable(base, {{"NAME", 'C', 20, 0}, {"SUM", 'N', 10, 2}});
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(bytes, Header(0x03, 97, 31) + Descriptor("NAME", 'C', 20, 0) +
                       Descriptor("SUM", 'N', 10, 2) + DescriptorsEnd);
  EXPECT_EQ(bytes.size(), 128u);
  EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));
}

TEST_F(TTableCreateTest, MemoFieldSetsMemoBitAndMakesEmptyMemoFile) {
  MakeTable(base, {{"NAME", 'C', 20, 0}, {"SUM", 'N', 10, 2}, {"NOTE", 'M', 10, 0}});
  EXPECT_EQ(ReadFileBytes(base + ".dbf"),
            Header(0x83, 129, 41) + Descriptor("NAME", 'C', 20, 0) +
                Descriptor("SUM", 'N', 10, 2) + Descriptor("NOTE", 'M', 10, 0) + DescriptorsEnd);
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), std::string(512, '\0'));
}

TEST_F(TTableCreateTest, BinaryTableWithMemoHasVersionFFAndBinarySizes) {
  MakeTable(base, {{"NAME", 'C', 20, 0}, {"SUM", 'N', 10, 2}, {"NOTE", 'M', 10, 0}}, true);
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(bytes.substr(0, 32), Header(0xFF, 129, 1 + 20 + 6 + 4));
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  EXPECT_TRUE(table.IsBinaryFormat());
  EXPECT_EQ(table.RecordSize(), 31u);
}

TEST_F(TTableCreateTest, TenCharacterNameEndsWithZeroByte) {
  MakeTable(base, {{"ABCDEFGHIJ", 'C', 5, 0}, {"KLMNOPQRSTUV", 'C', 5, 0}});
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(bytes.substr(32, 11), std::string("ABCDEFGHIJ\0", 11));
  EXPECT_EQ(bytes.substr(64, 11), std::string("KLMNOPQRST\0", 11));
}

TEST_F(TTableCreateTest, AddFieldPacksLengthsAndTakesDefaults) {
  struct TCase {
    char type;
    uint16_t length;
    uint8_t decimals;
    uint8_t wantLength;
    uint8_t wantDecimals;
  } cases[] = {
      {'C', 300, 7, 44, 1}, {'N', 12, 2, 12, 2},  {'N', 300, 2, 44, 2}, {'D', 0, 3, 8, 0},
      {'B', 0, 0, 10, 0},   {'C', 0, 0, 10, 0},   {'M', 0, 0, 10, 0},   {'P', 0, 0, 10, 0},
      {'d', 0, 0, 8, 0},    {'F', 0, 0, 15, 4},   {'I', 0, 0, 10, 0},   {'L', 0, 0, 1, 0},
      {'N', 0, 5, 11, 1},   {'T', 0, 0, 4, 0},    {'X', 0, 0, 0, 0},    {'F', 20, 5, 20, 5},
      {'F', 300, 2, 44, 2},
  };
  for (const TCase& c : cases) {
    TDBF_Fields list;
    AddField(list, "F", c.type, c.length, c.decimals, false);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Items[0].Length, c.wantLength) << c.type << c.length;
    EXPECT_EQ(list.Items[0].Decimals, c.wantDecimals) << c.type << c.length;
  }
}

TEST_F(TTableCreateTest, AddFieldComputesOffsetsOfBothFormats) {
  TDBF_Fields plain;
  AddField(plain, "A", 'C', 20, 0, false);
  AddField(plain, "B", 'N', 10, 2, false);
  AddField(plain, "C", 'D', 8, 0, false);
  EXPECT_EQ(plain.Items[1].Offset, 21);
  EXPECT_EQ(plain.Items[2].Offset, 31);
  EXPECT_EQ(plain.Items[2].BinarySize, 0);
  TDBF_Fields binary;
  AddField(binary, "A", 'C', 20, 0, true);
  AddField(binary, "B", 'N', 10, 2, true);
  AddField(binary, "C", 'D', 8, 0, true);
  EXPECT_EQ(binary.Items[1].Offset, 21);
  EXPECT_EQ(binary.Items[2].Offset, 27);
  EXPECT_EQ(binary.Items[2].BinarySize, 4);
}

TEST_F(TTableCreateTest, OverwritingRemovesTheOldMemoFileOnlyWhenTheNewTableHasNoMemo) {
  MakeTable(base, {{"NOTE", 'M', 10, 0}});
  WriteFileBytes(base + ".dbt", std::string(1024, 'x'));  // the old table's texts
  MakeTable(base, {{"NOTE", 'M', 10, 0}, {"NAME", 'C', 5, 0}});
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), std::string(512, '\0'));

  WriteFileBytes(base + ".dbt", std::string(1024, 'x'));
  MakeTable(base, {{"NAME", 'C', 5, 0}});
  EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  EXPECT_EQ(table.FieldName(0), "NAME");
}

// Replacing a memo table by one without memo fields, failed at any file call: once
// the table is opened again, it is the old one with its memo file, or the new one
// without any; never the new table with the old texts beside it. The removal comes
// after the data file's rename and is finished by the next open when it failed.
TEST_F(TTableCreateTest, FailedReplaceOfAMemoTableLeavesTheOldTableOrTheNewWithoutMemo) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 5, 0, false);
  const auto makeOld = [&] {
    MakeTable(base, {{"NOTE", 'M', 10, 0}});
    WriteFileBytes(base + ".dbt", std::string(1024, 'x'));
  };
  makeOld();
  const std::string oldData = ReadFileBytes(base + ".dbf");
  TFailingFileClass failing(PosixFileClass());
  std::vector<std::pair<TFileCall, uint32_t>> calls;
  {
    TFileClassGuard guard(failing);
    CreateTableFile(base, list, false);
    for (TFileCall call : {TFileCall::CreateNew, TFileCall::Write, TFileCall::Flush, TFileCall::Rename,
                           TFileCall::Delete})
      calls.emplace_back(call, failing.CallCount(call));
  }
  ASSERT_FALSE(std::filesystem::exists(base + ".dbt"));
  ASSERT_GE(calls.back().second, 1u);  // the old memo file's removal
  for (const auto& [call, count] : calls) {
    for (uint32_t n = 1; n <= count; ++n) {
      SCOPED_TRACE(testing::Message() << "call kind " << int(call) << " number " << n);
      makeOld();
      failing.Reset();
      failing.FailNth(call, n);
      // A failure is reported, except the final removal of the switch marker, which
      // the next open takes care of.
      bool reported = false;
      {
        TFileClassGuard guard(failing);
        try {
          CreateTableFile(base, list, false);
        } catch (const EInOutError&) {
          reported = true;
        }
      }
      TDBF_Data opened(base, "r", 0, true, true);
      ASSERT_TRUE(opened.IsOpen());
      if (opened.FieldName(0) == "NOTE") {
        EXPECT_TRUE(reported) << "said done, but the old table is there";
        EXPECT_EQ(ReadFileBytes(base + ".dbf"), oldData);
        EXPECT_EQ(ReadFileBytes(base + ".dbt"), std::string(1024, 'x'));
      } else {
        EXPECT_EQ(opened.FieldName(0), "NAME");
        EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));
      }
      EXPECT_FALSE(std::filesystem::exists(dir.Path("t_tmp.switch")));
    }
  }
}

TEST_F(TTableCreateTest, FieldNamesAreCheckedNotCut) {
  struct TCase {
    const char* name;
    std::vector<std::string> others;
    const char* problem;  // UTF-8; empty when the name is taken
  };
  const std::vector<TCase> cases = {
      {"NAME", {"SUM"}, ""},
      {"name_2", {}, ""},
      {"ABCDEFGHIJ", {}, ""},
      {"VERYLONGFIELD", {}, "Имя поля «VERYLONGFIELD» длиннее 10 символов (в нём 13): сократите его."},
      {"name", {"SUM", "NAME"}, "Поле «name» уже есть в таблице: имена полей не повторяются."},
      {"Имя", {}, "Имя поля «Имя» не годится: в имени поля допустимы только латинские буквы, "
                  "цифры и знак «_», другие программы не читают иных имён."},
      {"MY NAME", {}, "Имя поля «MY NAME» не годится: в имени поля допустимы только латинские "
                      "буквы, цифры и знак «_», другие программы не читают иных имён."},
      {"", {}, "Введите имя поля."},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FieldNameProblem(Utf8ToCp1251(c.name), c.others), Utf8ToCp1251(c.problem)) << c.name;
}

// A character field longer than 255 keeps its length's high byte in the decimals
// byte, and the record grows by the low byte only: C(300) takes 44 bytes.
TEST_F(TTableCreateTest, LongCharacterFieldTakesLowByteOfLength) {
  MakeTable(base, {{"TEXT", 'C', 300, 0}});
  const std::string bytes = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(uint8_t(bytes[10]), 45);
  EXPECT_EQ(uint8_t(bytes[32 + 16]), 44);
  EXPECT_EQ(uint8_t(bytes[32 + 17]), 1);
}

// Byte 29 names the code page the table is made for, and the table window's detection
// reads it back from there: 866 unless told, 1251 when asked, by both ways of creating.
TEST_F(TTableCreateTest, LanguageDriverNamesTheCodePageOfCreation) {
  struct TCase {
    const char* Name;
    std::optional<TTableCodePage> Asked;  // nothing: the default
    bool ThroughObject;                   // TDBF_Data::CreateTable with its CodePage
    uint8_t WantByte;
    TTableCodePage WantDetected;
  } cases[] = {
      {"default", std::nullopt, false, 0x65, TableCodePage866},
      {"866", TableCodePage866, false, 0x65, TableCodePage866},
      {"1251", TableCodePage1251, false, 0xC9, TableCodePage1251},
      {"object, CodePage 1", TableCodePage866, true, 0x65, TableCodePage866},
      {"object, CodePage 0", TableCodePage1251, true, 0xC9, TableCodePage1251},
  };
  for (const TCase& c : cases) {
    for (bool binary : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Name << (binary ? " binary" : " plain"));
      TDBF_Fields list;
      AddField(list, "A", 'C', 5, 0, binary);
      AddField(list, "N", 'M', 10, 0, binary);
      if (c.ThroughObject) {
        TDBF_Data designer;
        designer.SetFieldList(list);
        designer.CodePage = *c.Asked;
        designer.CreateTable(base, binary);
      } else if (c.Asked) {
        CreateTableFile(base, list, binary, *c.Asked);
      } else {
        CreateTableFile(base, list, binary);
      }
      const std::string bytes = ReadFileBytes(base + ".dbf");
      EXPECT_EQ(uint8_t(bytes[29]), c.WantByte);
      const TDetectedCodePage found = DetectTableCodePage(reinterpret_cast<const uint8_t*>(bytes.data()), base);
      EXPECT_EQ(found.CodePage, c.WantDetected);
      EXPECT_EQ(found.Source, TCodePageSource::LanguageDriver);
    }
  }
}

// An edit, an append, a deletion mark and both packs leave byte 29 of an existing
// table as it was: 0 (tables written before the byte was set), a 1251 byte of
// another writer, a byte no rule knows.
TEST_F(TTableCreateTest, EditsAndPacksKeepTheLanguageDriverByte) {
  for (uint8_t driver : {uint8_t(0x00), uint8_t(0x57), uint8_t(0x03), uint8_t(0xC9)}) {
    SCOPED_TRACE(testing::Message() << "byte " << int(driver));
    MakeTable(base, {{"NAME", 'C', 20, 0}, {"NOTE", 'M', 10, 0}});
    std::string bytes = ReadFileBytes(base + ".dbf");
    bytes[29] = char(driver);
    WriteFileBytes(base + ".dbf", bytes);
    AppendRecord(base, {"first", "a memo"});
    AppendRecord(base, {"second", "another memo"}, true);
    {
      TDBF_Data table(base, "rw", 0, true, true);
      ASSERT_TRUE(table.IsOpen());
      table.GoToRecord(1);
      table.SetFieldByName("NOTE", Variant(std::string("rewritten")));
      table.WriteCurrent(true, false);
      table.Close();
    }
    EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[29]), driver) << "edit";
    EXPECT_EQ(PackRecords(base), 1u);
    EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[29]), driver) << "record pack";
    EXPECT_GT(PackMemo(base), 0);
    EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[29]), driver) << "memo pack";
  }
}

TEST_F(TTableCreateTest, CreationLogLineFollowsAlwaysCreateLog) {
  TDBF_Fields list;
  AddField(list, "A", 'C', 5, 0, false);
  CreateTableFile(base, list, false);
  EXPECT_FALSE(std::filesystem::exists(base + ".log"));  // off, and no log file

  AlwaysCreateLog = true;
  CreateTableFile(base, list, false);
  EXPECT_EQ(ReadFileBytes(base + ".log"), "14.03.2009 10:22:05 Create New Base\r\n");

  AlwaysCreateLog = false;
  CreateTableFile(base, list, false);  // the log exists now: appended
  EXPECT_EQ(ReadFileBytes(base + ".log"),
            "14.03.2009 10:22:05 Create New Base\r\n14.03.2009 10:22:05 Create New Base\r\n");
}

TEST_F(TTableCreateTest, CreateTableRecomputesBinarySizesOfOwnList) {
  TDBF_Fields list;
  AddField(list, "A", 'N', 5, 0, false);
  AddField(list, "B", 'D', 8, 0, false);
  TDBF_Data designer;
  designer.SetFieldList(list);
  designer.CreateTable(base, true);
  TDBF_Data table(base, "r", 0, true, true);
  ASSERT_TRUE(table.IsOpen());
  EXPECT_EQ(table.RecordSize(), 1 + 3 + 4);
  EXPECT_EQ(table.FieldName(1), "B");
}

TEST_F(TTableCreateTest, FailedCreateOrWriteReachesTheCaller) {
  TDBF_Fields list;
  AddField(list, "A", 'C', 5, 0, false);
  AddField(list, "N", 'M', 10, 0, false);
  TFailingFileClass failing(PosixFileClass());
  TFileClassGuard guard(failing);
  CreateTableFile(base, list, false);
  const uint32_t creates = failing.CallCount(TFileCall::CreateNew);
  const uint32_t writes = failing.CallCount(TFileCall::Write);
  ASSERT_EQ(creates, 3u);  // switch marker, data file and memo file
  for (uint32_t n = 1; n <= creates; ++n) {
    failing.Reset();
    failing.FailNth(TFileCall::CreateNew, n);
    EXPECT_THROW(CreateTableFile(base, list, false), EInOutError) << "create " << n;
  }
  for (uint32_t n = 1; n <= writes; ++n) {
    failing.Reset();
    failing.FailNth(TFileCall::Write, n);
    EXPECT_THROW(CreateTableFile(base, list, false), EInOutError) << "write " << n;
  }
}

}  // namespace

namespace {

// A creation that fails at any file call (a full disk) leaves none of the files it
// made, and every file that was there before it stays.
// A creation that fails at any file call (a full disk) leaves none of the files it
// made, work files included, once the table is opened; a table it was to replace
// stays whole unless the switch to the new one was under way, and a log that was
// there gets no line.
TEST_F(TTableCreateTest, FailedCreationRemovesOnlyTheFilesItMade) {
  TDBF_Fields list;
  AddField(list, "A", 'C', 5, 0, false);
  AddField(list, "N", 'M', 10, 0, false);
  AlwaysCreateLog = true;
  TFailingFileClass failing(PosixFileClass());
  TFileClassGuard guard(failing);
  CreateTableFile(base, list, false);
  std::vector<std::pair<TFileCall, uint32_t>> calls;
  for (TFileCall call : {TFileCall::CreateNew, TFileCall::Write, TFileCall::Flush, TFileCall::Rename})
    calls.emplace_back(call, failing.CallCount(call));
  const auto workFiles = [&] {
    return std::filesystem::exists(dir.Path("t_tmp.dbf")) || std::filesystem::exists(dir.Path("t_tmp.dbt")) ||
           std::filesystem::exists(dir.Path("t_tmp.switch"));
  };
  const std::string newMemo(512, '\0');
  // The table that a creation replaces: a table (a file there that is no table is
  // refused, see RefusesToReplaceAFileThatIsNoTableOrIsDamaged).
  const std::string oldTable = TTableImage().Field("OLD", 'C', 3).Record("abc").Bytes();
  for (bool tableExisted : {false, true}) {
    for (const auto& [call, count] : calls) {
      for (uint32_t n = 1; n <= count; ++n) {
        SCOPED_TRACE(testing::Message() << "call kind " << int(call) << " number " << n << " table before "
                                        << tableExisted);
        for (const char* extension : {".dbf", ".dbt", ".log"}) std::filesystem::remove(base + extension);
        if (tableExisted) {
          WriteFileBytes(base + ".dbf", oldTable);
          WriteFileBytes(base + ".dbt", "old memo");
          WriteFileBytes(base + ".log", "kept\r\n");
        }
        failing.Reset();
        failing.FailNth(call, n);
        EXPECT_THROW(CreateTableFile(base, list, false), EInOutError);
        // The second rename, of the memo file, fails after the new data file took
        // its place: the switch is ready, and the next open of the table brings in
        // the new memo file too, so that the new table never goes with the old texts.
        const bool dataReplaced = call == TFileCall::Rename && n == 2;
        if (dataReplaced) {
          EXPECT_TRUE(workFiles());
          failing.Reset();
          TDBF_Data opened(base, "r", 0, true, true);
          EXPECT_TRUE(opened.IsOpen());
          EXPECT_EQ(ReadFileBytes(base + ".dbt"), newMemo);
        }
        EXPECT_FALSE(workFiles());
        if (dataReplaced) {
          if (tableExisted) {
            EXPECT_EQ(ReadFileBytes(base + ".log"), "kept\r\n") << "a failed creation was logged";
          }
        } else if (tableExisted) {
          EXPECT_EQ(ReadFileBytes(base + ".dbf"), oldTable);
          EXPECT_EQ(ReadFileBytes(base + ".dbt"), "old memo");
          EXPECT_EQ(ReadFileBytes(base + ".log"), "kept\r\n") << "a failed creation was logged";
        } else {
          for (const char* extension : {".dbf", ".dbt", ".log"})
            EXPECT_FALSE(std::filesystem::exists(base + extension)) << extension;
        }
      }
    }
  }

  // The log line, written last, fails: the table it would note is removed again.
  if (!std::filesystem::exists("/dev/full")) return;
  failing.Reset();
  for (const char* extension : {".dbf", ".dbt", ".log"}) std::filesystem::remove(base + extension);
  std::filesystem::create_symlink("/dev/full", base + ".log");
  EXPECT_THROW(CreateTableFile(base, list, false), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(base + ".dbf"));
  EXPECT_FALSE(std::filesystem::exists(base + ".dbt"));
}

TEST_F(TTableCreateTest, AddFieldRefusesA256thFieldAndCreationRefusesMore) {
  TDBF_Fields list;
  for (int i = 0; i < 255; ++i) AddField(list, "F" + std::to_string(i), 'C', 1, 0, false);
  EXPECT_THROW(AddField(list, "F255", 'C', 1, 0, false), EDbfError);
  EXPECT_EQ(list.Count, 255);
  EXPECT_EQ(list.Items.size(), 255u);
  list.Items.push_back(list.Items.back());  // a list built past AddField
  EXPECT_THROW(CreateTableFile(base, list, false), EDbfError);
  EXPECT_FALSE(std::filesystem::exists(base + ".dbf"));
}

}  // namespace

namespace {

// New files get read and write for all less the user's umask, not a fixed 0644:
// a group that shares tables (umask 002) can change them.
TEST_F(TTableCreateTest, CreatedFilesFollowTheUmask) {
  TDBF_Fields list;
  AddField(list, "N", 'M', 10, 0, false);
  AlwaysCreateLog = true;
  const mode_t saved = umask(002);
  CreateTableFile(base, list, false);
  umask(saved);
  for (const char* extension : {".dbf", ".dbt", ".log"}) {
    const auto perms = std::filesystem::status(base + extension).permissions();
    EXPECT_EQ(int(perms & std::filesystem::perms::all), 0664) << extension;
  }
}

// A creation over a file that is no table, or over a damaged table, would destroy
// what only a look at its bytes or a repair brings back: it is refused, and the
// files stay as they were.
TEST(TTableCreateRefusal, RefusesToReplaceAFileThatIsNoTableOrIsDamaged) {
  TDBF_Fields list;
  AddField(list, "A", 'C', 5, 0, false);
  const std::string notATable = "This is a letter, not a table.\r\n" + std::string(200, 'x');
  const std::string damaged = TTableImage().Field("OLD", 'C', 3).Record("abc").SetRecordCount(9).Bytes();
  for (const std::string& bytes : {std::string(), notATable, damaged}) {
    TTempDir dir;
    const std::string base = dir.Path("t");
    WriteFileBytes(base + ".dbf", bytes);
    EXPECT_THROW(CreateTableFile(base, list, false), ETableRefusedError);
    EXPECT_EQ(ReadFileBytes(base + ".dbf"), bytes);
    EXPECT_FALSE(std::filesystem::exists(base + "_tmp.dbf"));
  }
}

}  // namespace

// The memo bit follows the memo fields only where flipping it keeps the family: a
// byte whose other half names another family stays as it is.
TEST(VersionWithMemoBitTest, KeepsTheTableInItsFamily) {
  const struct {
    uint8_t Version;
    bool Memo;
    uint8_t Expected;
  } cases[] = {
      {0x03, true, 0x83}, {0x83, false, 0x03}, {0x83, true, 0x83}, {0x03, false, 0x03},
      {0xB2, false, 0xB2},  // 0x32 is Visual FoxPro
      {0x0C, true, 0x0C},   // 0x8C is dBase 7
      {0x84, false, 0x84},  // 0x04 is dBase 7
      {0x8B, true, 0x8B},   {0xF5, false, 0xF5}, {0x30, true, 0x30},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VersionWithMemoBit(c.Version, c.Memo), c.Expected) << std::hex << int(c.Version) << " memo " << c.Memo;
}
