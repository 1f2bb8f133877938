// The program's own Russian texts (messages written in UTF-8 in the sources) as the
// code page 1251 bytes that engine strings hold.
#pragma once

#include <string>
#include <string_view>

// The 1251 bytes of UTF-8 text: ASCII unchanged, every character that 1251 has as its
// byte; a character 1251 lacks, and a byte that is not UTF-8, become "?".
std::string Utf8ToCp1251(std::string_view utf8);
