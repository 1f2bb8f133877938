// Russian test texts written in UTF-8 in the sources, as the bytes of the table code
// pages (tests and benchmarks).
#pragma once

#include <string>

// The bytes of a 1251 text given as UTF-8 (Cyrillic, Ё/ё, №; ASCII unchanged); other
// characters throw std::invalid_argument.
std::string Utf8To1251(const std::string& utf8);
// The same in code page 866.
std::string Utf8To866(const std::string& utf8);
