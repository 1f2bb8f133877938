// The field value codec of the text format: reading and writing every type, code
// page conversion, conversion errors that change nothing, memo fields.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "foundation/Clock.h"
#include "foundation/RussianLocale.h"
#include "tests/engine/CodecTables.h"

namespace {

// A text table with one field and one record. table has to stay declared before data, which opens
// its files on construction.
struct TOneField {
  TOneField(TFieldDef def, const std::string& stored)
      : table({def}, {stored}, false), data(table.Base(), "rw", 0, true, true) {}
  TTestTable table;
  TDBF_Data data;
};

Variant Read(const TFieldDef& def, const std::string& stored) {
  TOneField t(def, stored);
  Variant v;
  t.data.GetFieldByIndex(0, v);
  return v;
}

// In the text format the stored width equals the declared length. The '#' filling shows any
// character that the write leaves alone, and the slice starts at 1 to pass the byte before the
// fields.
std::string Written(const TFieldDef& def, const Variant& value) {
  TOneField t(def, std::string(def.Length, '#'));
  t.data.SetFieldByIndex(0, value);
  return std::string(t.data.RecordBuffer().begin() + 1, t.data.RecordBuffer().begin() + 1 + def.Length);
}

Variant Date(int y, int m, int d) { return Variant::FromDateTime(EncodeDate(y, m, d)); }

TEST(TextCodec, ReadsStoredTextAsTypedValues) {
  struct TCase {
    TFieldDef def;
    std::string stored;
    Variant expected;
  };
  // Blank or starred numbers read as 0 and blank or zero dates as 01.01.1900, so a reader cannot
  // tell them from real values. A date that does not exist is returned as its text instead, so
  // nothing is hidden. C text ends at a zero byte but keeps its trailing spaces, and an F field
  // gives its characters, not a number.
  const std::vector<TCase> cases = {
      {{"C", 'C', 10}, "ABC       ", Variant("ABC       ")},
      {{"C", 'C', 10}, Utf8To866("Привет") + "    ", Variant(Utf8To1251("Привет") + "    ")},
      {{"C", 'C', 5}, std::string("AB\0CD", 5), Variant("AB")},
      {{"N", 'N', 8, 2}, "   -1.50", Variant(-1.5)},
      {{"N", 'N', 8, 2}, "        ", Variant(0.0)},
      {{"N", 'N', 5}, "*****", Variant(0.0)},  // GDAL's and shapelib's null number
      {{"D", 'D', 8}, "20240305", Date(2024, 3, 5)},
      {{"D", 'D', 8}, "        ", Date(1900, 1, 1)},
      {{"D", 'D', 8}, "00000000", Date(1900, 1, 1)},  // GDAL's and shapelib's null date
      {{"D", 'D', 8}, "20241345", Variant("20241345")},  // no such date: its text
      {{"D", 'D', 8}, "20240431", Variant("20240431")},
      {{"L", 'L', 1}, "Y", Variant(true)},
      {{"L", 'L', 1}, "t", Variant(true)},
      {{"L", 'L', 1}, "1", Variant(true)},
      {{"L", 'L', 1}, "F", Variant(false)},
      {{"L", 'L', 1}, "?", Variant(false)},  // shapelib's null logical
      {{"F", 'F', 6}, "  12.5", Variant("  12.5")},
      {{"M", 'M', 10}, std::string(10, ' '), Variant(std::string(10, ' '))},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Read(c.def, c.stored), c.expected) << c.def.Type << " [" << c.stored << "]";
}

TEST(TextCodec, WritesValuesAsStoredText) {
  struct TCase {
    TFieldDef def;
    Variant value;
    std::string stored;
  };
  // Number text may use a point or a comma here, unlike in the binary format. Text that is no
  // number is written as zero, but empty text leaves the field blank. The N(25,2) value has 24
  // digits, more than a double can hold, so number text must be formatted without passing through
  // one.
  const std::vector<TCase> cases = {
      {{"C", 'C', 10}, Variant(Utf8To1251("Привет")), "\x8F\xE0\xA8\xA2\xA5\xE2    "},
      {{"C", 'C', 3}, Variant("abcdef"), "abc"},
      {{"N", 'N', 8, 2}, Variant("3.14159"), "    3.14"},
      {{"N", 'N', 8, 2}, Variant("12,5"), "   12.50"},
      {{"N", 'N', 8, 2}, Variant("abc"), "    0.00"},
      {{"N", 'N', 8, 2}, Variant(2.5), "    2.50"},
      {{"N", 'N', 8, 2}, Variant(7), "    7.00"},
      {{"N", 'N', 4}, Variant("12.7"), "  13"},  // half away from zero, not cut
      {{"N", 'N', 8, 2}, Variant("12,555"), "   12.56"},
      {{"N", 'N', 8, 2}, Variant("-12,555"), "  -12.56"},
      {{"D", 'D', 8}, Date(2024, 3, 5), "20240305"},
      {{"D", 'D', 8}, Variant("20240305"), "20240305"},
      {{"D", 'D', 8}, Variant(""), "        "},  // clears the date
      {{"L", 'L', 1}, Variant(true), "T"},
      {{"L", 'L', 1}, Variant("y"), "T"},
      {{"L", 'L', 1}, Variant("no"), "F"},
      {{"L", 'L', 1}, Variant(""), " "},
      {{"F", 'F', 6, 1}, Variant(1.5), "   1.5"},  // right-aligned, "." as in N
      {{"F", 'F', 8, 3}, Variant("12,345"), "  12.345"},
      {{"N", 'N', 6, 2}, Variant(""), "      "},  // a blank stays blank, not 0
      {{"F", 'F', 6, 2}, Variant(""), "      "},
      {{"L", 'L', 1}, Variant(" "), " "},
      {{"N", 'N', 25, 2}, Variant("1234567890123456789012.34"), "1234567890123456789012.34"},
      {{"M", 'M', 10}, Variant(""), std::string(10, ' ')},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Written(c.def, c.value), c.stored) << c.def.Type << " " << VariantToText(c.value);
}

// Cut to its width, a number reads as another one: 123456789 in N(8) read 12345678.
TEST(TextCodec, NumberThatDoesNotFitFailsBeforeTheFieldChanges) {
  struct TCase {
    TFieldDef def;
    Variant value;
  };
  // The length that counts is that of the finished text with its sign, point and decimals.
  // "99999999,99" needs 11 characters where N(10,2) has 10, and "0,5" in N(2,2) becomes "0.50",
  // four characters for two.
  const std::vector<TCase> cases = {
      {{"N", 'N', 8}, Variant("123456789")},
      {{"N", 'N', 10, 2}, Variant("99999999,99")},
      {{"N", 'N', 2, 2}, Variant("0,5")},
      {{"N", 'N', 4}, Variant(-12345.0)},
      {{"F", 'F', 5, 2}, Variant("123.45")},
  };
  for (const TCase& c : cases) {
    TOneField t(c.def, std::string(c.def.Length, '#'));
    EXPECT_THROW(t.data.SetFieldByIndex(0, c.value), EConvertError) << VariantToText(c.value);
    // The filling must be intact: the fit is checked before the first character is written.
    EXPECT_EQ(std::string(t.data.RecordBuffer().begin() + 1, t.data.RecordBuffer().begin() + 1 + c.def.Length),
              std::string(c.def.Length, '#'));
  }
}

TEST(TextCodec, DateThatDoesNotExistFailsBeforeTheFieldOrTheLogChanges) {
  TTestTable table({{"A", 'C', 3}, {"D", 'D', 8}}, {"abc20200101"}, false);
  table.MakeLog();
  TDBF_Data data(table.Base(), "rw", 0, true, true);
  // A is edited first, so each failing date must also leave this earlier change as it was, in the
  // record and in the pending log.
  data.SetFieldByName("A", Variant("xyz"));
  const std::string queued = data.PendingLogText();
  // These fail for different reasons: a day or month that does not exist, the dd.mm.yyyy form that
  // only the binary format takes, too few characters, and no digits at all.
  for (const char* bad : {"20240231", "05.03.2024", "2024", "abcdefgh", "20241301"}) {
    EXPECT_THROW(data.SetFieldByName("D", Variant(bad)), EConvertError) << bad;
    EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().begin() + 12),
              "xyz20200101");
    EXPECT_EQ(data.PendingLogText(), queued);
  }
  // Converting text for a D field is as strict as setting one. Only reading a stored date is
  // lenient and gives its text back.
  EXPECT_THROW(data.TextToVariant("20240231", 'D'), EConvertError);
}

TEST(TextCodec, MemoFieldReadsAndStoresThroughTheMemoFile) {
  std::string blocks(7 * 512, '\0');
  // The blocks passed to MemoFileWith start at block 1, so block 7, which the record refers to,
  // begins at 6 * 512 in this string.
  blocks.replace(6 * 512, 8, Utf8To866("Тест") + "\x1A");
  TTestTable table({{"NOTE", 'M', 10}}, {"         7"}, false);
  table.SetMemo(MemoFileWith(7, blocks));
  TDBF_Data data(table.Base(), "rw", 0, true, true);
  Variant v;
  data.GetFieldByName("note", v);
  EXPECT_EQ(v, Variant(Utf8To1251("Тест")));

  const std::string before = table.MemoBytes();
  // Clearing a memo only blanks the block number in the record; the old text stays in the memo
  // file, whose bytes must not change.
  data.SetFieldByName("NOTE", Variant(""));
  EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().begin() + 11),
            std::string(10, ' '));
  EXPECT_EQ(table.MemoBytes(), before);

  // The new text gets the next free block, 8, and does not reuse block 7. In the file it starts at
  // 8 * 512, and the comparison runs to the end of the file, so nothing may follow the 0x1A.
  data.SetFieldByName("NOTE", Variant(Utf8To1251("Новый")));
  EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().begin() + 11),
            "         8");
  EXPECT_EQ(table.MemoBytes().substr(8 * 512), Utf8To866("Новый") + "\x1A");
}

TEST(TextCodec, MemoBlockNumberIsFittedToTheFieldWidth) {
  // Four characters: the new memo's block 8 is right-aligned in them.
  TTestTable narrow({{"NOTE", 'M', 4}}, {"    "}, false);
  // With blocks 1 to 7 in use, the next memo is block 8.
  narrow.SetMemo(MemoFileWith(7, std::string(7 * 512, '\0')));
  {
    TDBF_Data data(narrow.Base(), "rw", 0, true, true);
    data.SetFieldByIndex(0, Variant("text"));
    EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().begin() + 5), "   8");
  }
  // Twelve characters: right-aligned in all twelve, not in ten.
  TTestTable wide({{"NOTE", 'M', 12}}, {std::string(12, ' ')}, false);
  wide.SetMemo(MemoFileWith(7, std::string(7 * 512, '\0')));
  {
    TDBF_Data data(wide.Base(), "rw", 0, true, true);
    data.SetFieldByIndex(0, Variant("text"));
    EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().begin() + 13),
              "           8");
    Variant v;
    // Reading the text back shows that the number is also parsed over the full twelve characters.
    data.GetFieldByIndex(0, v);
    EXPECT_EQ(v, Variant("text"));
  }
  // One character cannot hold block 12: the field is left as it was.
  TTestTable tiny({{"NOTE", 'M', 1}}, {" "}, false);
  // Blocks 1 to 11 are in use, so the new number has two digits and cannot fit in one character.
  tiny.SetMemo(MemoFileWith(11, std::string(11 * 512, '\0')));
  TDBF_Data data(tiny.Base(), "rw", 0, true, true);
  EXPECT_THROW(data.SetFieldByIndex(0, Variant("text")), EConvertError);
  EXPECT_EQ(data.RecordBuffer()[1], ' ');
}

// Without its memo file a memo field says that its text is missing, not which block
// it refers to, and an edit is refused instead of dropping the text; a field that
// refers to no text stays empty and may be left so.
TEST(TextCodec, MemoFieldWithoutMemoFileSaysTheTextIsMissingAndRefusesEdits) {
  TTestTable table({{"NOTE", 'M', 10}}, {"        12", "          "}, false);
  TDBF_Data data(table.Base(), "rw", 0, true, true);
  // A missing memo file does not keep the table from opening; the trouble is reported through
  // MemoProblem, which names the .dbt file.
  ASSERT_TRUE(data.IsOpen());
  EXPECT_NE(data.MemoProblem().find(".dbt"), std::string::npos) << data.MemoProblem();
  Variant v;
  data.GetFieldByIndex(0, v);
  EXPECT_EQ(v, Variant(MissingMemoCellText()));
  // Written as try and catch because the message matters too: it must be the same text that
  // MemoProblem gives.
  try {
    data.SetFieldByIndex(0, Variant("new text"));
    ADD_FAILURE() << "the memo edit was not refused";
  } catch (const ETableRefusedError& e) {
    EXPECT_EQ(e.what(), data.MemoProblem());
  }
  // The reference to block 12 survives the refused edit, so the text is found again once the memo
  // file is back.
  EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().begin() + 11),
            "        12");
  // Record 2 refers to no memo. Setting it to empty text loses nothing, so neither the set nor the
  // write may throw.
  data.GoToRecord(2);
  data.GetFieldByIndex(0, v);
  // Passes for empty text and for spaces alone, since both mean that there is no memo.
  EXPECT_EQ(VariantToText(v).find_first_not_of(' '), std::string::npos) << VariantToText(v);
  data.SetFieldByIndex(0, Variant(""));
  data.WriteCurrent(true, false);
}

TEST(TextCodec, RawTextGivesTheStoredCharacters) {
  TTestTable table({{"N", 'N', 6, 2}, {"D", 'D', 8}}, {"  1.5020240305"}, false);
  TDBF_Data data(table.Base(), "r", 0, true, true);
  // Without RawText these fields would read as the number 1.5 and as a date; with it the padding
  // and the trailing zero are kept.
  data.RawText = true;
  Variant v;
  data.GetFieldByIndex(0, v);
  EXPECT_EQ(v, Variant("  1.50"));
  data.GetFieldByIndex(1, v);
  EXPECT_EQ(v, Variant("20240305"));
}

TEST(TextCodec, CodePageSettingChoosesTheConversion) {
  const std::string dos = Utf8To866("Ёж");
  const std::string win = Utf8To1251("Ёж");
  struct TCase {
    uint8_t codePage;
    std::string stored, read;
  };
  // Setting 1 converts stored 866 text to 1251 for the caller, and 2 does the reverse. With 0, and
  // with a number outside the known ones such as 7, the bytes pass through unchanged.
  for (const TCase& c : std::vector<TCase>{{0, dos, dos}, {1, dos, win}, {2, win, dos}, {7, dos, dos}}) {
    TTestTable table({{"C", 'C', 2}}, {c.stored}, false);
    TDBF_Data data;
    // The setting is made before Open, so this test uses the default constructor and not the one
    // that opens the table at once.
    data.CodePage = c.codePage;
    ASSERT_TRUE(data.Open(table.Base(), "rw", 0, true, true));
    Variant v;
    data.GetFieldByIndex(0, v);
    EXPECT_EQ(v, Variant(c.read)) << int(c.codePage);
    // Writing the value just read must restore the stored bytes, which shows that the two
    // directions of the conversion are each other's inverse.
    data.SetFieldByIndex(0, v);
    EXPECT_EQ(std::string(data.RecordBuffer().begin() + 1, data.RecordBuffer().begin() + 3), c.stored)
        << int(c.codePage);
  }
}

}  // namespace
