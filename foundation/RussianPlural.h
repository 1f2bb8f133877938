// The Russian agreement of a noun with the count in front of it: "1 запись",
// "3 записи", "5 записей", "21 байт", "16253 байта", "111 байт".
#pragma once

#include <cstdint>

// The three forms a Russian noun takes after a number: after 1, 21, 101 (One); after
// 2-4, 22-24 (Few); after 0, 5-20, 25-30, 111-114 (Many).
enum class TRussianPlural : uint8_t { One, Few, Many };

// The form that follows count; a negative count takes the form of its magnitude.
TRussianPlural RussianPluralOf(int64_t count);

// one, few or many, the form that follows count.
template <typename TText>
const TText& RussianPlural(int64_t count, const TText& one, const TText& few, const TText& many) {
  switch (RussianPluralOf(count)) {
    case TRussianPlural::One: return one;
    case TRussianPlural::Few: return few;
    default: return many;
  }
}
