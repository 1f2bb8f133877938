// The Russian agreement of a noun with a count.
#include "foundation/RussianPlural.h"

TRussianPlural RussianPluralOf(int64_t count) {
  // The magnitude, taken without negating (INT64_MIN has none of its own).
  const uint64_t n = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  const uint64_t lastTwo = n % 100;
  const uint64_t last = n % 10;
  // 11 to 14 take the form of 5, whatever their last digit.
  if (lastTwo >= 11 && lastTwo <= 14) return TRussianPlural::Many;
  if (last == 1) return TRussianPlural::One;
  if (last >= 2 && last <= 4) return TRussianPlural::Few;
  return TRussianPlural::Many;
}
