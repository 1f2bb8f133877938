// dbf-derbalon-cli codepage: --mark changes only the header's language byte (or
// writes a .cpg), --convert-to rewrites the texts and memos into the other code page,
// lists the characters it lacks first and needs --force for them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/CodePageIconv.h"
#include "engine/DBF_File.h"
#include "engine/TableLayout.h"
#include "operations/CodePageChange.h"
#include "tests/cli/CliRun.h"
#include "tests/support/PeerScript.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

// These literals are UTF-8 and are encoded before they reach a table. "Ёжик в тумане" takes 13
// bytes in a single-byte code page, within NAME's 20, but 24 in UTF-8, so a longer text has to be
// measured in the table's code page.
const std::string HedgehogUtf8 = "Ёжик в тумане";
const std::string PikeUtf8 = "Щука";
const std::string BoxUtf8 = "рамка ─";  // 866 has the line, 1251 lacks it

// A table in codePage: NAME C(20) and NOTE M, the texts written as the file's bytes.
void MakeTable(const std::string& base, TTableCodePage codePage, const std::vector<std::string>& names) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 20, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, list, false, codePage);
  TDBF_Data table;
  table.CodePage = TableCodePage1251;  // bytes as they are
  // A failed ASSERT_TRUE returns without a value, so this helper has to stay void.
  ASSERT_TRUE(table.Open(base, "rw", 0, true, true));
  for (const std::string& name : names) {
    table.Append(true);
    table.SetFieldByName("NAME", Variant(Utf8ToCodePage(name, codePage)));
    // The name stands twice in the memo, so a character the target lacks counts once for NAME and
    // twice for NOTE; the missing-character cases below rely on that total of 3.
    table.SetFieldByName("NOTE", Variant(Utf8ToCodePage(name + " / " + name, codePage)));
    table.WriteCurrent(true, false);
  }
  table.Close();
}

// Asks the engine's own detection, giving it the header bytes and the base path. The language byte
// alone would not do: a KOI8-R table has 0 there and is known only by the .cpg beside it.
TTableCodePage Detected(const std::string& base) {
  const std::string bytes = ReadFileBytes(base + ".dbf");
  return DetectTableCodePage(reinterpret_cast<const uint8_t*>(bytes.data()), base).CodePage;
}

// Each record's NAME and NOTE as UTF-8, read in the code page the table names.
std::string TextsUtf8(const std::string& base) {
  // The code page is detected separately, because the table is then opened as 1251 to get its
  // stored bytes unchanged; the decoding happens below, in the page found here.
  const TTableCodePage codePage = Detected(base);
  TDBF_Data table;
  table.CodePage = TableCodePage1251;
  // A function that returns a value cannot use ASSERT_TRUE, so a failed open comes back as a text
  // that no expected content equals.
  if (!table.Open(base, "r", 0, true, true)) return "(does not open)";
  std::string text;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    for (const char* field : {"NAME", "NOTE"}) {
      Variant value;
      table.GetFieldByName(field, value);
      std::string shown = VariantToText(value);
      // Cuts the padding of fixed-width fields. For a blank value find_last_not_of gives npos, and
      // npos + 1 wraps to 0, so the whole string is erased.
      shown.erase(shown.find_last_not_of(' ') + 1);
      // Each value ends with a bar and each record with a line break: "Щука" gives "Щука|Щука /
      // Щука|".
      text += CodePageToUtf8(shown, codePage) + "|";
    }
    text += "\n";
  }
  return text;
}

struct TMarkCase {
  // Becomes part of the test's name, where googletest does not accept a hyphen, so "KOI8-R" itself
  // could not serve.
  const char* Name;
  const char* CodePage;
  TTableCodePage Expected;
  // The header byte expected after the command; 0 goes with a code page that only a .cpg can name.
  uint8_t LanguageByte;
  const char* Cpg;  // the .cpg afterwards; nullptr: none
};

const TMarkCase MarkCases[] = {
    {"To1251", "1251", TableCodePage1251, 0xC9, nullptr},
    {"To1252", "cp1252", TableCodePage1252, 0x03, nullptr},
    {"ToKoi8rThroughCpg", "KOI8-R", TableCodePageKoi8R, 0x00, "KOI8-R"},
};

class TMarkTest : public ::testing::TestWithParam<TMarkCase> {};

TEST_P(TMarkTest, ChangesOnlyTheLanguageByte) {
  const TMarkCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("t");
  // The table starts as 866, which none of the cases asks for, so each of them has to change the
  // mark.
  MakeTable(base, TableCodePage866, {HedgehogUtf8, PikeUtf8});
  const std::string data = ReadFileBytes(base + ".dbf");
  const std::string memo = ReadFileBytes(base + ".dbt");
  const TProgramResult run = RunCli({"codepage", base, "--mark", c.CodePage});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  const std::string after = ReadFileBytes(base + ".dbf");
  // Equal sizes are asserted first, because the loop indexes both strings by the length of the old
  // one.
  ASSERT_EQ(after.size(), data.size());
  for (size_t i = 0; i < data.size(); ++i)
    if (i != LanguageDriverAt) {
      ASSERT_EQ(after[i], data[i]) << "byte " << i;
    }
  // char may be signed: without the cast 0xC9 would read as -55 and not equal 201.
  EXPECT_EQ(uint8_t(after[LanguageDriverAt]), c.LanguageByte);
  // Marking only renames the code page, so the memo texts must keep their bytes even though they
  // now read differently.
  EXPECT_EQ(ReadFileBytes(base + ".dbt"), memo);
  EXPECT_EQ(Detected(base), c.Expected);
  // A .cpg may appear only where the header byte cannot name the code page; the 1251 and 1252
  // cases must leave none.
  EXPECT_EQ(std::filesystem::exists(base + ".cpg"), c.Cpg != nullptr);
  if (c.Cpg != nullptr) {
    EXPECT_EQ(ReadFileBytes(base + ".cpg"), c.Cpg);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TMarkTest, ::testing::ValuesIn(MarkCases),
                         [](const ::testing::TestParamInfo<TMarkCase>& info) { return std::string(info.param.Name); });

TEST(CodePageConvertTest, RoundTripKeepsTheTextsAndMarksTheTable) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTable(base, TableCodePage866, {HedgehogUtf8, PikeUtf8});
  const std::string before = TextsUtf8(base);
  // Makes sure the snapshot holds the real texts. Otherwise two failed opens would give the same
  // string, and the comparisons below would pass without reading anything.
  ASSERT_NE(before.find(HedgehogUtf8 + "|" + HedgehogUtf8 + " / " + HedgehogUtf8), std::string::npos) << before;
  const std::string data866 = ReadFileBytes(base + ".dbf");

  TProgramResult run = RunCli({"codepage", base, "--convert-to", "1251"});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Errors.find("Таблица преобразована из 866 в 1251"), std::string::npos) << run.Errors;
  EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[LanguageDriverAt]), 0xC9);
  // The snapshot is UTF-8, so it stays comparable although the stored bytes and the detected code
  // page have both changed.
  EXPECT_EQ(TextsUtf8(base), before);
  // The bytes are the 1251 ones now, not the 866 ones with another mark.
  EXPECT_NE(ReadFileBytes(base + ".dbf").find(Utf8ToCodePage(PikeUtf8, TableCodePage1251)), std::string::npos);

  run = RunCli({"codepage", base, "--convert-to", "866"});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(TextsUtf8(base), before);
  const std::string back = ReadFileBytes(base + ".dbf");
  EXPECT_EQ(uint8_t(back[LanguageDriverAt]), 0x65);
  // Past the fixed header come the field descriptors and the records, which must return byte for
  // byte. The language byte lies before that point and is checked on its own above.
  EXPECT_EQ(back.substr(TableHeaderBytes), data866.substr(TableHeaderBytes));
}

// KOI8-R has no header byte: the .cpg that names it comes in the same switch as the
// texts, byte 29 becomes 0; a later conversion to a code page with a byte rewrites
// that .cpg, so that it never names the old code page.
TEST(CodePageConvertTest, CodePageFileJoinsTheConversion) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTable(base, TableCodePage866, {HedgehogUtf8, PikeUtf8});
  const std::string before = TextsUtf8(base);
  TProgramResult run = RunCli({"codepage", base, "--convert-to", "KOI8-R"});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[LanguageDriverAt]), 0x00);
  // Compared whole, so the name must stand there without a line break after it.
  EXPECT_EQ(ReadFileBytes(base + ".cpg"), "KOI8-R");
  EXPECT_EQ(TextsUtf8(base), before);
  EXPECT_NE(ReadFileBytes(base + ".dbf").find(Utf8ToCodePage(PikeUtf8, TableCodePageKoi8R)), std::string::npos);

  run = RunCli({"codepage", base, "--convert-to", "1251"});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // The source page in this message can only come from the .cpg, since the language byte was 0
  // before this run.
  EXPECT_NE(run.Errors.find("Таблица преобразована из KOI8-R в 1251"), std::string::npos) << run.Errors;
  EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[LanguageDriverAt]), 0xC9);
  EXPECT_EQ(ReadFileBytes(base + ".cpg"), "1251");
  EXPECT_EQ(TextsUtf8(base), before);
  // A code page other than 866 and 1251 loses to a .cpg: it is rewritten too.
  run = RunCli({"codepage", base, "--convert-to", "1252", "--force"});
  // 1252 has no Cyrillic letters, so this run needs --force and the texts are lost to question
  // marks; only the .cpg and the byte are checked from here on.
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(ReadFileBytes(base + ".cpg"), "1252");
  EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[LanguageDriverAt]), *LanguageDriverByteOf(TableCodePage1252));
}

// The rewrite finds the characters the target lacks itself, each with the field that
// holds it, also where neighbouring fields are copied as one run of bytes: the same
// list as the preview's.
TEST(CodePageConvertTest, ConversionNamesTheFieldOfEachLackingCharacter) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  TDBF_Fields list;
  AddField(list, "A", 'C', 3, 0, false);
  AddField(list, "B", 'C', 5, 0, false);
  AddField(list, "C", 'C', 4, 0, false);
  CreateTableFileWithoutLog(base, list, false, TableCodePage866);
  // One byte in 866. The widths 3, 5 and 4 put it at different places in the run: counted from the
  // start of A, at 5 and 8 in the first record and at 0 in the second.
  const std::string box = Utf8ToCodePage("─", TableCodePage866);
  {
    TDBF_Data table;
    table.CodePage = TableCodePage1251;  // bytes as they are
    ASSERT_TRUE(table.Open(base, "rw", 0, true, true));
    for (const std::vector<std::string>& row : {std::vector<std::string>{"ab", "cd" + box, box},
                                                std::vector<std::string>{box, "ef", "gh"}}) {
      table.Append(true);
      for (uint8_t f = 0; f < 3; ++f) table.SetFieldByIndex(f, Variant(row[f]));
      table.WriteCurrent(true, false);
    }
    // The table is closed and its object gone before the preview and the conversion work on the
    // same files.
    table.Close();
  }
  // Flattens a result into one string, a line for each listed character and then the total, so
  // that a single comparison covers the order, the fields and MissingCount.
  const auto listed = [](const TCodePageConversion& conversion) {
    std::string text;
    for (const TMissingCharacter& m : conversion.FirstMissing)
      text += std::to_string(m.Record) + " " + m.Field + " " + m.Character + "\n";
    return text + std::to_string(conversion.MissingCount);
  };
  // The preview has to come before the conversion: afterwards the table is in 1251 and nothing
  // would be missing.
  const std::string preview = listed(PreviewCodePageConversion(base, TableCodePage1251));
  EXPECT_EQ(preview, "1 B ─\n1 C ─\n2 A ─\n3");
  // Calls the engine directly, so the command's demand for --force does not apply and the
  // conversion goes through with three characters missing.
  EXPECT_EQ(listed(ConvertTableCodePage(base, TableCodePage1251)), preview);
}

// UTF-8 would need more bytes than the fields hold: refused, nothing written.
TEST(CodePageConvertTest, Utf8IsRefusedWithTheReason) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTable(base, TableCodePage866, {PikeUtf8});
  const std::string before = ReadFileBytes(base + ".dbf");
  const TProgramResult run = RunCli({"codepage", base, "--convert-to", "UTF-8"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_NE(run.Errors.find("Преобразование в UTF-8 и из неё не поддерживается: в UTF-8 у буквы кириллицы два байта"),
            std::string::npos)
      << run.Errors;
  EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);
  // The refusal must come before any .cpg is written, not only before the table is touched.
  EXPECT_FALSE(std::filesystem::exists(base + ".cpg"));
}

// The picture memos of a FoxPro table keep every byte, and the command says so; the
// texts are converted.
TEST(CodePageConvertTest, BinaryMemosKeepTheirBytesAndAreNamed) {
  TTempDir dir;
  const std::string base = dir.Path("fox");
  // Works on copies, because the command rewrites both the table and its memo file, and the corpus
  // has to stay as it is for other tests.
  for (const char* extension : {".dbf", ".fpt"})
    std::filesystem::copy_file(std::string(DBF_CORPUS_DIR) + "/foxpro/foxpro2_memo" + extension, base + extension);
  // Compares memos by content through the block number each record holds at that moment, so the
  // test does not depend on where the rewrite places them.
  const auto blobs = [&] {
    std::vector<std::string> bytes;
    TDBF_Data table(base, "r", 0, true, true);
    TDBF_Fields list;
    table.GetFieldList(list);
    for (table.First(true); !table.Eof(); table.Next(true)) {
      // The field is taken by position, the fourth, so this depends on the field order of the
      // corpus table.
      const uint32_t block = table.MemoBlockOf(list.Items[3]);
      // Block 0 means the record has no memo; it gives an empty string, which keeps one entry for
      // each record.
      bytes.push_back(block == 0 ? std::string() : table.ReadMemo(block));
    }
    return bytes;
  };
  const std::vector<std::string> before = blobs();
  ASSERT_EQ(before.size(), 3u);
  // Checks the corpus data itself: with empty memos the comparison after the conversion would
  // prove nothing.
  ASSERT_EQ(before[2], std::string(1000, 'x'));
  const std::string texts = TextsUtf8(base);
  const TProgramResult run = RunCli({"codepage", base, "--convert-to", "866"});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Errors.find("Двоичные данные полей PIC не преобразуются: они переписываются байт в байт"),
            std::string::npos)
      << run.Errors;
  EXPECT_EQ(blobs(), before);
  EXPECT_EQ(TextsUtf8(base), texts);
  EXPECT_EQ(uint8_t(ReadFileBytes(base + ".dbf")[LanguageDriverAt]), 0x65);
}

struct TMissingCase {
  const char* Name;
  std::vector<std::string> Options;
  int ExitCode;
  // Looked for anywhere in standard error, which carries the reports of successful runs as well as
  // the refusals.
  const char* Message;
  // Whether the table is rewritten. The exit code does not tell: --dry-run and --force both end
  // with 0, and only the second writes.
  bool Written;
};

const std::vector<TMissingCase> MissingCases = {
    {"RefusedWithoutForce", {}, 2, "ничего не записано", false},
    {"DryRunOnlyLists", {"--dry-run"}, 0, "Символов, которых нет в новой кодовой странице: 3", false},
    {"ForceWritesQuestionMarks", {"--force"}, 0, "Таблица преобразована из 866 в 1251", true},
};

class TMissingTest : public ::testing::TestWithParam<TMissingCase> {};

TEST_P(TMissingTest, ListsTheCharactersTheTargetLacks) {
  const TMissingCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("t");
  // The first record converts fully and the second does not, so the list must name record 2 and
  // stay silent about record 1.
  MakeTable(base, TableCodePage866, {PikeUtf8, BoxUtf8});
  const std::string before = ReadFileBytes(base + ".dbf");
  std::vector<std::string> arguments = {"codepage", base, "--convert-to", "1251"};
  arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
  const TProgramResult run = RunCli(arguments);
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Errors;
  EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
  // The line in the field and in its memo text, nothing for the record without one.
  EXPECT_NE(run.Errors.find("Запись 2, поле NAME: «─»\nЗапись 2, поле NOTE: «─»\nЗапись 2, поле NOTE: «─»\n"),
            std::string::npos)
      << run.Errors;
  EXPECT_EQ(run.Errors.find("Запись 1"), std::string::npos) << run.Errors;
  if (c.Written) {
    // Each missing character becomes one question mark in the field and in the memo, and the rest
    // of the text survives: "рамка ─" turns into "рамка ?".
    EXPECT_EQ(TextsUtf8(base), PikeUtf8 + "|" + PikeUtf8 + " / " + PikeUtf8 + "|\nрамка ?|рамка ? / рамка ?|\n");
  } else {
    EXPECT_EQ(ReadFileBytes(base + ".dbf"), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TMissingTest, ::testing::ValuesIn(MissingCases),
                         [](const ::testing::TestParamInfo<TMissingCase>& info) { return std::string(info.param.Name); });

TEST(CodePageConvertTest, UnknownCodePageAndNoActionAreUsageErrors) {
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTable(base, TableCodePage866, {PikeUtf8});
  const TProgramResult unknown = RunCli({"codepage", base, "--convert-to", "ISO-8859-5"});
  EXPECT_EQ(unknown.ExitCode, 2);
  EXPECT_NE(unknown.Errors.find("Неизвестная кодовая страница: ISO-8859-5"), std::string::npos) << unknown.Errors;
  // A table without an action is an error too; the command does not fall back to one of its own.
  const TProgramResult none = RunCli({"codepage", base});
  EXPECT_EQ(none.ExitCode, 2);
  EXPECT_NE(none.Errors.find("Укажите --mark или --convert-to"), std::string::npos) << none.Errors;
}

const std::string DbfreadScript = DbfreadNameNoteScript();

// Reads the result with a program that shares no code with the engine, so a mistake made alike in
// the engine's writing and reading would still show.
TEST(CodePageConvertTest, DbfreadReadsTheConvertedCyrillic) {
  const std::string python = "/usr/bin/python3";
  if (!ProgramExists(python)) GTEST_SKIP() << python << " is not installed";
  TTempDir dir;
  const std::string base = dir.Path("t");
  MakeTable(base, TableCodePage866, {HedgehogUtf8, PikeUtf8});
  const TProgramResult convert = RunCli({"codepage", base, "--convert-to", "1251"});
  ASSERT_EQ(convert.ExitCode, 0) << convert.Errors;
  const TProgramResult run = RunProgram({python, "-c", DbfreadScript, base + ".dbf"});
  // Checked before the exit code, which tells something about the script only if the interpreter
  // ran.
  ASSERT_TRUE(run.Started);
  // The script keeps this exit code for a missing dbfread. It has to be tested before the check
  // for 0, or a machine without the module would fail instead of skipping.
  if (run.ExitCode == PeerMissingExitCode) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  // The first line is the encoding, so the run checks the table's new mark together with the names
  // and memo texts.
  EXPECT_EQ(run.Output, "cp1251\n" + HedgehogUtf8 + "|" + HedgehogUtf8 + " / " + HedgehogUtf8 + "\n" + PikeUtf8 +
                            "|" + PikeUtf8 + " / " + PikeUtf8 + "\n");
}

}  // namespace
