// Letter case without a locale: Unicode's simple case mapping of the letters of
// Latin-1, Latin Extended-A, Greek and Cyrillic (every other character is its own
// case), for characters and for UTF-8 text.
#pragma once

#include <string>
#include <string_view>

char32_t UnicodeUpperOf(char32_t c);
char32_t UnicodeLowerOf(char32_t c);
// The text with every letter in its capital (small) form. Bytes that are no UTF-8
// (a stray continuation byte, a cut or overlong sequence) are kept as they are. A
// few letters change their length ("ı" gives "I").
std::string Utf8UpperCase(std::string_view text);
std::string Utf8LowerCase(std::string_view text);
