// Conversion between UTF-8 and the program's code page 1251, for texts that do not
// come from a table: the engine's own messages (written in UTF-8 in the sources)
// and what a program outside the window prints on a UTF-8 terminal.
#pragma once

#include <string>
#include <string_view>

// 1251 bytes of UTF-8 text; a character 1251 does not have becomes "?", as does a
// byte that is not UTF-8.
std::string Utf8ToWin1251(std::string_view text);
// UTF-8 of 1251 bytes; every byte has its character (0x98, which has none, gives "?").
std::string Win1251ToUtf8(std::string_view text);
