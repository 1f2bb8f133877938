// The Russian agreement of a noun with a count.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "foundation/RussianPlural.h"

namespace {

struct TPluralCase {
  int64_t Count;
  const char* Expected;  // the noun after Count
};

TEST(RussianPluralTest, RecordsAndBytesAgreeWithTheirCount) {
  const std::string one = "запись", few = "записи", many = "записей";
  const TPluralCase cases[] = {
      {0, "записей"},   {1, "запись"},    {2, "записи"},    {3, "записи"},   {4, "записи"},
      {5, "записей"},   {10, "записей"},  {11, "записей"},  {12, "записей"}, {14, "записей"},
      {15, "записей"},  {20, "записей"},  {21, "запись"},   {22, "записи"},  {24, "записи"},
      {25, "записей"},  {101, "запись"},  {111, "записей"}, {112, "записей"}, {114, "записей"},
      {121, "запись"},  {1000, "записей"}, {1001, "запись"}, {16253, "записи"}, {-1, "запись"},
      {-3, "записи"},   {-11, "записей"}, {std::numeric_limits<int64_t>::max(), "записей"},
      {std::numeric_limits<int64_t>::min(), "записей"}, {4294967294, "записи"},
  };
  for (const TPluralCase& c : cases)
    EXPECT_EQ(RussianPlural(c.Count, one, few, many), c.Expected) << c.Count;
}

TEST(RussianPluralTest, FormsOfTheLastTwoDigits) {
  // Every ending from 0 to 99 against the rule as a grammar states it, across the
  // hundreds, so that no hundred or thousand changes the form.
  for (int64_t hundreds : {0, 100, 1000, 16200, 1000000}) {
    for (int64_t ending = 0; ending < 100; ++ending) {
      const int64_t n = hundreds + ending;
      TRussianPlural expected = TRussianPlural::Many;
      if (ending < 10 || ending > 20) {
        if (ending % 10 == 1) expected = TRussianPlural::One;
        if (ending % 10 >= 2 && ending % 10 <= 4) expected = TRussianPlural::Few;
      }
      EXPECT_EQ(RussianPluralOf(n), expected) << n;
    }
  }
}

}  // namespace
