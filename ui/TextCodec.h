// The one conversion between the engine's code page 1251 bytes and Qt's Unicode text.
//
// Table text reaches the program as 1251 bytes: a 1251 table's bytes unchanged, an 866
// table's bytes through the code page helpers, which pair each 866 byte with one 1251
// byte (foundation/CodePage.h). For an 866 table every byte therefore shows as the 866
// character it stands for: "№" is 0xB9 here and 0xFC in the file, and the 1251 byte of
// a box-drawing character ("─" is 0x94) shows as that character, not as the 1251 one.
// Back, a character becomes the byte of its form in the table's code page; a character
// that code page does not have becomes "?" (the visible substitute), never another
// character. Every byte survives a round trip. Tables of the other code pages
// (437, 850, ..., KOI8-R, UTF-8) keep their own bytes in the program and convert here
// through the C library's iconv (engine/CodePageIconv.h).
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "engine/TableCodePage.h"

QString FromTableText(std::string_view bytes, TTableCodePage codePage);
std::string ToTableText(const QString& text, TTableCodePage codePage);

// Whether the code page has the character (a substitute "?" is not needed for it).
bool TableCodePageHas(QChar character, TTableCodePage codePage);

// Program text that comes from no table (engine messages, macro files): plain 1251.
QString FromCp1251(std::string_view bytes);
std::string ToCp1251(const QString& text);
