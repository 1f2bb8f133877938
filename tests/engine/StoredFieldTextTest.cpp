// The texts made straight from a record's stored bytes (TStoredFieldTexts) against
// the general read of the same record (GetFieldByIndex, then VariantToText): equal
// for every stored byte string of every field type and width, in every code page
// setting; where the direct way declines, the read alone gives the text.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/FieldBytes.h"
#include "engine/StoredFieldText.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// Fields of every type the text format reads by a rule, in widths that show cuts and
// overflows, and types it reads as text (F, C, an unknown X).
const std::vector<TFieldDef> Fields = {
    {"N1", 'N', 1, 0},   {"N3", 'N', 3, 0},   {"N5", 'N', 5, 2},  {"N12", 'N', 12, 2},
    {"N20", 'N', 20, 6}, {"N25", 'N', 25, 0}, {"D8", 'D', 8, 0},  {"D6", 'D', 6, 0},
    {"D10", 'D', 10, 0}, {"L1", 'L', 1, 0},   {"L3", 'L', 3, 0},  {"F10", 'F', 10, 2},
    {"C12", 'C', 12, 0}, {"X3", 'X', 3, 0}};

// Bytes a stored field holds, by field type: the number and date characters and
// their neighbours, blanks, zero bytes, '*', letters and bytes of 866 beyond ASCII.
std::string AlphabetOf(char type) {
  const std::string odd = std::string(" *\0\x1A\t", 5) + "xT\x80\xA0\xE0\xFF";
  switch (type) {
    case 'N': return "0123456789   --++..,,00eE" + odd;
    case 'D': return "012345678919200000    -+" + odd;
    case 'L': return "TtYy1FfNn0?" + odd;
    default: return "abcABC 0123456789.,-" + odd;
  }
}

std::string RandomBytes(std::mt19937_64& random, const std::string& alphabet, size_t size) {
  std::string bytes(size, ' ');
  for (char& c : bytes) c = alphabet[random() % alphabet.size()];
  return bytes;
}

// Stored texts in the common shapes, right-aligned in their field as writers put them.
std::string RandomNumberText(std::mt19937_64& random, size_t width) {
  std::string text = random() % 4 == 0 ? "-" : "";
  text += std::to_string(random() % 100000000000000000ull >> (random() % 60));
  if (random() % 2) text += std::string(1, random() % 4 ? '.' : ',') + std::to_string(random() % 1000000);
  if (random() % 8 == 0) text = "0.0000" + std::to_string(random() % 1000);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Numbers at the edges of the fixed notation: a few digits shifted by every power of
// ten, as whole numbers and behind the comma.
std::vector<std::string> PowerOfTenTexts() {
  std::vector<std::string> texts;
  for (const char* digits : {"1", "9", "12", "-5", "123456789012345", "1234567890123456"})
    for (size_t zeros = 0; zeros <= 20; ++zeros) {
      texts.push_back(digits + std::string(zeros, '0'));
      texts.push_back(digits + std::string(zeros, '0') + ".00");
      texts.push_back((digits[0] == '-' ? "-0." : "0.") + std::string(zeros, '0') +
                      (digits[0] == '-' ? digits + 1 : digits));
    }
  return texts;
}

// Dates from parts that are valid, zero, impossible, blank, signed and unreadable.
std::vector<std::string> DateTexts() {
  std::vector<std::string> texts;
  for (const char* year : {"0000", "0001", "1900", "1999", "2000", "2024", "2100", "9999", "  24",
                           " 202", "-001", "+024", "abcd", "    ", "20 4"})
    for (const char* month : {"00", "01", "02", "04", "12", "13", " 1", "1 ", "  ", "-1", "x1"})
      for (const char* day : {"00", "01", "28", "29", "30", "31", "32", " 5", "  ", "+5", "9x"})
        texts.push_back(std::string(year) + month + day);
  return texts;
}

class StoredFieldText : public ::testing::Test {
protected:
  void SetUp() override {
    TTableImage image;
    image.Fields(Fields);
    image.WriteTo(dir_.Path("t"));
    ASSERT_TRUE(table_.Open(dir_.Path("t"), "r", 0, true, true));
    table_.GetFieldList(list_);
    ASSERT_EQ(list_.Count, Fields.size());
    recordSize_ = table_.RecordSize();
  }

  // A record of blanks with the bytes of field i set to stored (cut to its width).
  std::string RecordWith(size_t i, const std::string& stored) const {
    std::string record(recordSize_, ' ');
    const TDBF_Field& field = list_.Items[i];
    record.replace(field.Offset, field.Length, Padded(stored.substr(0, field.Length), field.Length));
    return record;
  }

  // Compares the two ways for field i holding stored; counts the direct texts.
  void Check(size_t i, const std::string& stored) {
    const std::string record = RecordWith(i, stored);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
    table_.LoadRecordBuffer(bytes);
    Variant value;
    try {
      table_.GetFieldByIndex(static_cast<uint8_t>(i), value);
    } catch (const EConvertError&) {
      value = Variant();
    }
    std::string read, direct = "left over";
    VariantToText(value, read);
    if (!TStoredFieldTexts(table_).TextOf(i, bytes, direct)) return;
    ++direct_[list_.Items[i].FieldType];
    EXPECT_EQ(direct, read) << "field " << list_.Items[i].Name << " holding [" << stored << "]";
  }

  // Every field: all texts of up to three bytes of its alphabet, random byte strings of
  // its width and texts in its common shapes.
  void CheckEveryField() {
    std::mt19937_64 random(20241);
    for (size_t i = 0; i < list_.Items.size(); ++i) {
      const char type = list_.Items[i].FieldType;
      const std::string alphabet = AlphabetOf(type);
      const size_t width = list_.Items[i].Length;
      for (char a : alphabet) {
        Check(i, std::string(1, a));
        for (char b : alphabet) {
          Check(i, std::string{a, b});
          if (width <= 3 || type == 'N')
            for (char c : alphabet) Check(i, std::string{a, b, c});
        }
      }
      for (int n = 0; n < 3000; ++n) Check(i, RandomBytes(random, alphabet, width));
      if (type == 'N') {
        for (int n = 0; n < 20000; ++n) Check(i, RandomNumberText(random, width));
        for (const std::string& number : PowerOfTenTexts()) Check(i, number);
      }
      if (type == 'D')
        for (const std::string& date : DateTexts()) Check(i, date);
    }
  }

  TTempDir dir_;
  TDBF_Data table_;
  TDBF_Fields list_;
  size_t recordSize_ = 0;
  std::map<char, int> direct_;
};

TEST_F(StoredFieldText, EqualsTheReadForEveryStoredTextInEveryCodePageSetting) {
  for (const uint8_t codePage : {uint8_t(1), uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(codePage));
    table_.CodePage = codePage;
    CheckEveryField();
  }
  // Closed, as a table window keeps it, and reading with RawText (every field a text).
  table_.Close();
  table_.RawText = true;
  CheckEveryField();
  // Each type is made directly for thousands of its texts, so the comparison covers it.
  for (const char type : {'N', 'D', 'L', 'F', 'C', 'X'}) EXPECT_GT(direct_[type], 5000) << type;
}

TEST_F(StoredFieldText, CommonShapesAreMadeDirectly) {
  const std::vector<std::pair<size_t, std::string>> cases = {
      {3, "      -12.50"}, {3, "        0.00"}, {3, "       -0.00"}, {3, "            "},
      {3, "   123456,78"}, {4, "  0.000010"},   {6, "20240305"},     {6, "00000000"},
      {6, "        "},     {6, "19000101"},     {9, "T"},            {9, " "},
      {12, "Петров"},      {11, "  12.50"}};
  for (const auto& [field, stored] : cases) {
    const std::string record = RecordWith(field, stored);
    std::string text;
    EXPECT_TRUE(TStoredFieldTexts(table_).TextOf(field, reinterpret_cast<const uint8_t*>(record.data()), text))
        << list_.Items[field].Name << " [" << stored << "]";
  }
}

// The stored bytes of every field, zero bytes and blanks included, in place; none
// beyond the list.
TEST_F(StoredFieldText, FieldBytesAreEachFieldsStoredBytes) {
  std::string record(recordSize_, ' ');
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('A' + i % 26);
  record[list_.Items[3].Offset + 1] = '\0';
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  const TStoredFieldTexts texts(table_);
  for (size_t i = 0; i < list_.Items.size(); ++i) {
    const TDBF_Field& field = list_.Items[i];
    EXPECT_EQ(texts.FieldBytes(i, bytes), std::string_view(record).substr(field.Offset, field.Length))
        << field.Name;
    EXPECT_EQ(texts.FieldBytes(i, bytes).data(), record.data() + field.Offset) << field.Name;
  }
  EXPECT_TRUE(texts.FieldBytes(list_.Items.size(), bytes).empty());
}

TEST_F(StoredFieldText, LeavesMemoFieldsAndTheBinaryFormatToTheRead) {
  TTableImage image(BinaryFormatVersion);
  image.Fields({{"N", 'N', 8, 2}, {"D", 'D', 8, 0}, {"C", 'C', 4, 0}});
  image.WriteTo(dir_.Path("binary"));
  TDBF_Data binary;
  ASSERT_TRUE(binary.Open(dir_.Path("binary"), "r", 0, true, true));
  TDBF_Fields fields;
  binary.GetFieldList(fields);
  const std::string record(binary.RecordSize(), '\0');
  std::string text;
  for (size_t i = 0; i < fields.Items.size(); ++i)
    EXPECT_FALSE(TStoredFieldTexts(binary).TextOf(i, reinterpret_cast<const uint8_t*>(record.data()), text));

  TTableImage memo(TextFormatVersion | MemoFileBit);
  memo.Fields({{"NOTES", 'M', 10, 0}});
  memo.MemoBlocks("text\x1A");
  memo.WriteTo(dir_.Path("memo"));
  TDBF_Data memoTable;
  ASSERT_TRUE(memoTable.Open(dir_.Path("memo"), "r", 0, true, true));
  memoTable.GetFieldList(fields);
  const std::string memoRecord = " " + std::string(9, ' ') + "1";
  EXPECT_FALSE(TStoredFieldTexts(memoTable).TextOf(0, reinterpret_cast<const uint8_t*>(memoRecord.data()), text));
  // Nor is there a text beyond the field list.
  EXPECT_FALSE(TStoredFieldTexts(memoTable).TextOf(1, reinterpret_cast<const uint8_t*>(memoRecord.data()), text));
}

}  // namespace

// A field's text ends at its first zero byte wherever that lies: in a whole word, in
// the bytes behind the last one, or nowhere.
TEST(FieldTextLength, EndsAtTheFirstZeroByteOfAnyWidth) {
  for (size_t width = 0; width <= 27; ++width)
    for (size_t zero = 0; zero <= width; ++zero)
      for (const char filler : {' ', 'x', '\x80'}) {
        std::string bytes(width, filler);
        if (zero < width) bytes[zero] = '\0';
        if (zero + 1 < width) bytes[width - 1] = '\0';  // a second one behind it
        EXPECT_EQ(TextLength(reinterpret_cast<const uint8_t*>(bytes.data()), width), zero)
            << "width " << width << ", zero at " << zero;
      }
}
