// The field list built from descriptors: names, stored widths and offsets in both
// formats, and the bounds of the list.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/DBF_File.h"

namespace {

// Builds a 32-byte descriptor with the type at byte 11, the length at 16 and the decimals at 17.
// Bytes not set stay zero, so a name shorter than eleven bytes is ended by a zero byte. nameBytes
// must not exceed 11, or the name would run into the type byte.
std::array<uint8_t, 32> Descriptor(const char* name, size_t nameBytes, char type, uint8_t length,
                                   uint8_t decimals = 0) {
  std::array<uint8_t, 32> d{};
  std::memcpy(d.data(), name, nameBytes);
  d[11] = static_cast<uint8_t>(type);
  d[16] = length;
  d[17] = decimals;
  return d;
}

TEST(FieldList, NameStopsAtZeroByteAndKeepsTenCharacters) {
  TDBF_Fields list;
  ASSERT_TRUE(AddFieldFromDescriptor(list, Descriptor("AMOUNT", 6, 'N', 8, 2).data(), false));
  // Eleven name bytes fill the whole name area and leave no zero byte to stop at, so the limit of
  // ten characters alone ends this name and the K is dropped.
  ASSERT_TRUE(AddFieldFromDescriptor(list, Descriptor("ABCDEFGHIJK", 11, 'C', 5).data(), false));
  ASSERT_TRUE(AddFieldFromDescriptor(list, Descriptor("lower", 5, 'C', 1).data(), false));
  EXPECT_EQ(FieldNameAt(list, 0), "AMOUNT");
  EXPECT_EQ(FieldNameAt(list, 1), "ABCDEFGHIJ");
  EXPECT_EQ(FieldNameAt(list, 2), "lower");
  EXPECT_EQ(GetFieldEntry(list, 0).FieldType, 'N');
  EXPECT_EQ(GetFieldEntry(list, 0).Length, 8);
  EXPECT_EQ(GetFieldEntry(list, 0).Decimals, 2);
}

TEST(FieldList, TextFormatOffsetsAddLengths) {
  TDBF_Fields list;
  AddFieldFromDescriptor(list, Descriptor("A", 1, 'C', 20).data(), false);
  AddFieldFromDescriptor(list, Descriptor("B", 1, 'N', 10, 2).data(), false);
  AddFieldFromDescriptor(list, Descriptor("C", 1, 'D', 8).data(), false);
  // The first field starts at 1 because byte 0 of a record is its deletion mark. Adding lengths
  // gives 1 + 20 = 21 for B and 21 + 10 = 31 for C.
  const std::array<uint16_t, 3> offsets{1, 21, 31};
  for (uint8_t i = 0; i < 3; ++i) {
    EXPECT_EQ(GetFieldEntry(list, i).Offset, offsets[i]) << int(i);
    EXPECT_EQ(GetFieldEntry(list, i).BinarySize, 0) << int(i);
    EXPECT_EQ(StoredWidth(GetFieldEntry(list, i), false), GetFieldEntry(list, i).Length);
  }
}

// One row of the width table: the descriptor values that go in, then the stored width and record
// offset expected back.
struct TBinaryCase {
  char type;
  uint8_t length, decimals, binarySize;
  uint16_t offset;
};

// The binary widths follow the type, length and decimals; offsets add them up.
TEST(FieldList, BinaryFormatWidthsAndOffsets) {
  const std::array<TBinaryCase, 11> cases{{{'C', 20, 0, 20, 1},
                                           {'N', 10, 2, 6, 21},
                                           {'N', 5, 0, 3, 27},
                                           {'I', 12, 0, 5, 30},
                                           {'F', 15, 4, 8, 35},
                                           {'L', 1, 0, 1, 43},
                                           {'D', 8, 0, 4, 44},
                                           {'M', 10, 0, 4, 48},
                                           {'P', 10, 0, 11, 52},
                                           {'T', 4, 0, 4, 63},
                                           {'d', 8, 0, 8, 67}}};
  TDBF_Fields read;
  for (const TBinaryCase& c : cases) {
    AddFieldFromDescriptor(read, Descriptor("F", 1, c.type, c.length, c.decimals).data(), true);
  }
  // ComputeOffsets gives the same list from entries that have no sizes yet.
  TDBF_Fields designed = read;
  // Clearing both values in the copy proves that ComputeOffsets derives them from type, length and
  // decimals instead of keeping what the descriptors gave.
  for (TDBF_Field& f : designed.Items) f.Offset = f.BinarySize = 0;
  ComputeOffsets(designed);
  ASSERT_EQ(designed.Count, cases.size());
  for (uint8_t i = 0; i < cases.size(); ++i) {
    for (const TDBF_Fields* list : {&read, &designed}) {
      const TDBF_Field f = GetFieldEntry(*list, i);
      EXPECT_EQ(f.BinarySize, cases[i].binarySize) << cases[i].type << int(cases[i].length);
      EXPECT_EQ(f.Offset, cases[i].offset) << cases[i].type << int(cases[i].length);
      EXPECT_EQ(StoredWidth(f, true), cases[i].binarySize);
    }
  }
}

TEST(FieldList, BinaryWidthRuleBoundaries) {
  struct TWidth {
    char type;
    uint8_t length, decimals, width;
  };
  // The rows stand on both sides of each step in width: N without decimals goes from 1 to 2 bytes
  // between lengths 2 and 3 and stays at 8 from 17 on, while one decimal moves length 7 from 3
  // bytes to 4. For P, 254 + 1 is 255, and 255 + 1 would not fit, so it stays 255.
  const TWidth cases[] = {
      {'N', 2, 0, 1},  {'N', 3, 0, 2},  {'N', 4, 0, 2},  {'N', 7, 0, 3},  {'N', 8, 0, 4},
      {'N', 9, 0, 4},  {'N', 10, 0, 5}, {'N', 12, 0, 5}, {'N', 13, 0, 6}, {'N', 14, 0, 6},
      {'N', 15, 0, 7}, {'N', 16, 0, 7}, {'N', 17, 0, 8}, {'N', 255, 0, 8}, {'N', 7, 1, 4},
      {'N', 8, 1, 6},  {'N', 11, 1, 6}, {'N', 12, 1, 8}, {'N', 16, 1, 10}, {'F', 3, 0, 4},
      {'B', 10, 0, 4}, {'X', 7, 0, 7},  {'C', 255, 0, 255},
      // A 255-character short string keeps a width the byte can hold.
      {'P', 254, 0, 255}, {'P', 255, 0, 255},
  };
  for (const TWidth& c : cases) {
    EXPECT_EQ(BinaryWidthOf(c.type, c.length, c.decimals), c.width)
        << c.type << int(c.length) << "," << int(c.decimals);
  }
}

TEST(FieldList, IndexAtCountGivesEmptyEntry) {
  TDBF_Fields list;
  AddFieldFromDescriptor(list, Descriptor("NAME", 4, 'C', 10).data(), false);
  // With one field in the list the valid index is 0, so index 1 is the first one past the end.
  const TDBF_Field none = GetFieldEntry(list, 1);
  EXPECT_TRUE(none.Name.empty());
  EXPECT_EQ(none.FieldType, 0);
  EXPECT_EQ(none.Offset, 0);
  EXPECT_EQ(none.Length, 0);
  EXPECT_EQ(FieldNameAt(list, 1), "");
  EXPECT_EQ(FieldNameAt(list, 255), "");
  ClearFieldList(list);
  EXPECT_EQ(list.Count, 0);
  EXPECT_TRUE(list.Items.empty());
  EXPECT_EQ(FieldNameAt(list, 0), "");
}

TEST(FieldList, RefusesTheTwoHundredFiftySixthFieldWithoutWrappingTheCount) {
  TDBF_Fields list;
  // Fills the list up to 255 fields, the highest number eight bits can hold; one more would turn
  // such a count into 0.
  for (int k = 0; k < 255; ++k) {
    ASSERT_TRUE(AddFieldFromDescriptor(list, Descriptor("F", 1, 'C', 1).data(), false));
  }
  EXPECT_FALSE(AddFieldFromDescriptor(list, Descriptor("G", 1, 'C', 1).data(), false));
  EXPECT_EQ(list.Count, 255);
  EXPECT_EQ(list.Items.size(), 255u);
  // The refused field left the last entry alone: 254 one-byte fields after the mark byte put it at
  // 1 + 254 = 255.
  EXPECT_EQ(GetFieldEntry(list, 254).Offset, 255);
}

}  // namespace
