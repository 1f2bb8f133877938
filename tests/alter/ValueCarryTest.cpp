// The checked store that the structure change and the import share: for each field
// type of the Visual FoxPro and dBase 7 families (and text-format numbers and texts)
// and a text, the loss noted and the value stored; the preview (no target) notes the
// same losses as the store.
#include <gtest/gtest.h>

#include "engine/DBF_File.h"
#include "foundation/Cp1251Text.h"
#include "foundation/Utf8Text.h"
#include "operations/ValueCarry.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

enum class TLoss : uint8_t { None, Cut, Blank };

struct TCarryCase {
  TTableFamily Family;
  const char* Field;
  const char* Text;
  TLoss Loss;
  const char* NewText;  // with Cut: the text the loss shows as stored
  const char* Stored;   // the field's value as the window reads it after the store;
                        // nullptr: as it was (a value left blank is not stored)
};

// CNT I, PRICE Y, RATIO B, STAMP T, CODE V(5) nullable, QTY N(8,2), NAME C(5).
void MakeFoxProTable(const std::string& base) {
  const TTableFamily fox = TTableFamily::VisualFoxPro;
  MakeFamilyTable(base, fox,
                  {FamilyField(fox, "CNT", 'I', 4), FamilyField(fox, "PRICE", 'Y', 8),
                   FamilyField(fox, "RATIO", 'B', 8), FamilyField(fox, "STAMP", 'T', 8),
                   FamilyField(fox, "CODE", 'V', 5, 0, FieldFlagNullable), FamilyField(fox, "QTY", 'N', 8, 2),
                   FamilyField(fox, "NAME", 'C', 5)},
                  0x30);
}

// CNT I, AUTO +, RATIO O, STAMP @.
void MakeDbase7Table(const std::string& base) {
  const TTableFamily d7 = TTableFamily::DBase7;
  MakeFamilyTable(base, d7,
                  {FamilyField(d7, "CNT", 'I', 4), FamilyField(d7, "AUTO", '+', 4), FamilyField(d7, "RATIO", 'O', 8),
                   FamilyField(d7, "STAMP", '@', 8)},
                  0x8C);
}

const TCarryCase CarryCases[] = {
    // Visual FoxPro's integer is a signed 32-bit number.
    {TTableFamily::VisualFoxPro, "CNT", "-2147483647", TLoss::None, "", "-2147483647"},
    {TTableFamily::VisualFoxPro, "CNT", "-2147483648", TLoss::None, "", "-2147483648"},
    {TTableFamily::VisualFoxPro, "CNT", "2147483647", TLoss::None, "", "2147483647"},
    {TTableFamily::VisualFoxPro, "CNT", "2147483648", TLoss::Blank, "", nullptr},
    {TTableFamily::VisualFoxPro, "CNT", "-2147483649", TLoss::Blank, "", nullptr},
    {TTableFamily::VisualFoxPro, "CNT", "12,6", TLoss::Cut, "13", "13"},
    {TTableFamily::VisualFoxPro, "CNT", "abc", TLoss::Blank, "", nullptr},
    // Currency keeps 4 decimals, either decimal sign typed, within its 64 bits.
    {TTableFamily::VisualFoxPro, "PRICE", "12,3455", TLoss::None, "", "12,3455"},
    {TTableFamily::VisualFoxPro, "PRICE", "12.3455", TLoss::None, "", "12,3455"},
    {TTableFamily::VisualFoxPro, "PRICE", "-0,5", TLoss::None, "", "-0,5"},
    {TTableFamily::VisualFoxPro, "PRICE", "1,23456", TLoss::Cut, "1,2346", "1,2346"},
    {TTableFamily::VisualFoxPro, "PRICE", "900000000000000", TLoss::None, "", "900000000000000"},
    {TTableFamily::VisualFoxPro, "PRICE", "999999999999999", TLoss::Blank, "", nullptr},
    {TTableFamily::VisualFoxPro, "PRICE", "1 234,5", TLoss::None, "", "1234,5"},
    {TTableFamily::VisualFoxPro, "PRICE", "x1", TLoss::Blank, "", nullptr},
    // A double takes any number whole.
    {TTableFamily::VisualFoxPro, "RATIO", "1,5", TLoss::None, "", "1,5"},
    {TTableFamily::VisualFoxPro, "RATIO", "1.5", TLoss::None, "", "1,5"},
    {TTableFamily::VisualFoxPro, "RATIO", "0,123456789", TLoss::None, "", "0,123456789"},
    {TTableFamily::VisualFoxPro, "RATIO", "1e3", TLoss::None, "", "1000"},
    {TTableFamily::VisualFoxPro, "RATIO", "один", TLoss::Blank, "", nullptr},
    // A date-time, and a date that does not exist.
    {TTableFamily::VisualFoxPro, "STAMP", "05.03.2024 10:20:30", TLoss::None, "", "05.03.2024 10:20:30"},
    {TTableFamily::VisualFoxPro, "STAMP", "31.02.2024 10:20:30", TLoss::Blank, "", nullptr},
    {TTableFamily::VisualFoxPro, "STAMP", "10:20", TLoss::Blank, "", nullptr},
    // A varchar within its length, a longer one cut.
    {TTableFamily::VisualFoxPro, "CODE", "abc", TLoss::None, "", "abc"},
    {TTableFamily::VisualFoxPro, "CODE", "abcdefg", TLoss::Cut, "abcde", "abcde"},
    // Text-format fields of the family.
    {TTableFamily::VisualFoxPro, "QTY", "1,005", TLoss::Cut, "1,01", "1,01"},
    {TTableFamily::VisualFoxPro, "QTY", "123456,5", TLoss::Blank, "", nullptr},
    {TTableFamily::VisualFoxPro, "NAME", "Иванов", TLoss::Cut, "Ивано", "Ивано"},
    // dBase 7's integers are signed 32-bit numbers too.
    {TTableFamily::DBase7, "CNT", "-5", TLoss::None, "", "-5"},
    {TTableFamily::DBase7, "CNT", "-2147483648", TLoss::None, "", "-2147483648"},
    {TTableFamily::DBase7, "CNT", "3000000000", TLoss::Blank, "", nullptr},
    {TTableFamily::DBase7, "CNT", "7,5", TLoss::Cut, "8", "8"},
    {TTableFamily::DBase7, "AUTO", "7", TLoss::None, "", "7"},
    {TTableFamily::DBase7, "AUTO", "2,4", TLoss::Cut, "2", "2"},
    {TTableFamily::DBase7, "RATIO", "2,25", TLoss::None, "", "2,25"},
    {TTableFamily::DBase7, "RATIO", "-1.75", TLoss::None, "", "-1,75"},
    {TTableFamily::DBase7, "RATIO", "-", TLoss::Blank, "", nullptr},
    {TTableFamily::DBase7, "STAMP", "01.01.2000 00:00:01", TLoss::None, "", "01.01.2000 00:00:01"},
    {TTableFamily::DBase7, "STAMP", "01.13.2000 00:00:01", TLoss::Blank, "", nullptr},
};

class TValueCarry : public testing::TestWithParam<TCarryCase> {};

TEST_P(TValueCarry, NotesTheLossAndStoresWhatTheFieldTakes) {
  const TCarryCase& c = GetParam();
  TTempDir dir;
  const std::string base = dir.Path("carry");
  if (c.Family == TTableFamily::VisualFoxPro) MakeFoxProTable(base);
  else MakeDbase7Table(base);
  TDBF_Data table(base, "r", 0, false, true);
  ASSERT_TRUE(table.IsOpen());
  ASSERT_EQ(table.Family(), c.Family);
  TDBF_Fields list;
  table.GetFieldList(list);
  const TDBF_Field* field = nullptr;
  for (const TDBF_Field& candidate : list.Items)
    if (candidate.Name == c.Field) field = &candidate;
  ASSERT_NE(field, nullptr);
  const std::string text = Utf8ToCp1251(c.Text);

  TLossPreview preview;
  StoreCheckedText(text, *field, false, c.Family, 3, preview, nullptr);
  TDBF_Data editor;
  editor.MakeRecordEditorOf(table);
  editor.BlankRecord();
  Variant before;
  editor.GetFieldValue(*field, before);
  TLossPreview stored;
  StoreCheckedText(text, *field, false, c.Family, 3, stored, &editor);

  for (const TLossPreview* losses : {&preview, &stored}) {
    SCOPED_TRACE(losses == &preview ? "preview" : "store");
    ASSERT_EQ(losses->Count, c.Loss == TLoss::None ? 0u : 1u);
    if (c.Loss == TLoss::None) continue;
    const TValueLoss& loss = losses->First.front();
    EXPECT_EQ(loss.Record, 3u);
    EXPECT_EQ(loss.Field, c.Field);
    EXPECT_EQ(loss.OldText, text);
    EXPECT_EQ(loss.Cut, c.Loss == TLoss::Cut);
    EXPECT_EQ(Win1251ToUtf8(loss.NewText), c.NewText);
  }
  Variant value;
  editor.GetFieldValue(*field, value);
  EXPECT_EQ(Win1251ToUtf8(VariantToText(value)), c.Stored != nullptr ? c.Stored : Win1251ToUtf8(VariantToText(before)));
}

INSTANTIATE_TEST_SUITE_P(Cases, TValueCarry, testing::ValuesIn(CarryCases));

// A loss shows the text as the source gave it where the caller passes one.
TEST(ValueCarryTest, ALossShowsTheGivenOldText) {
  TTempDir dir;
  const std::string base = dir.Path("carry");
  MakeFoxProTable(base);
  TDBF_Data table(base, "r", 0, false, true);
  TDBF_Fields list;
  table.GetFieldList(list);
  TLossPreview losses;
  const std::string shown = "12.6";
  StoreCheckedText("12,6", list.Items[0], false, TTableFamily::VisualFoxPro, 1, losses, nullptr, &shown);
  ASSERT_EQ(losses.Count, 1u);
  EXPECT_EQ(losses.First.front().OldText, shown);
  EXPECT_EQ(losses.First.front().NewText, "13");
}

}  // namespace
