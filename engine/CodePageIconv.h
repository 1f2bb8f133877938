// Text of the code pages beyond 866 and 1251 (engine/TableCodePage.h), through the C
// library's iconv: the engine keeps such a table's text in the table's own bytes,
// and these give its characters (as UTF-8) where it is shown, take them back where
// it is edited, and give the letter case its searches compare in.
#pragma once

#include <string>
#include <string_view>

#include "engine/TableCodePage.h"

// The name iconv knows the code page by ("CP437", ..., "KOI8-R", "UTF-8"; "CP866"
// and "CP1251" for those two).
const char* IconvNameOf(TTableCodePage codePage);

// The UTF-8 form of text in the code page. A byte (or, in UTF-8, a sequence) the
// code page does not define becomes U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, TTableCodePage codePage);
// The code page's bytes of UTF-8 text. A character the code page does not have
// becomes "?"; complete (when given) tells whether every character had its own form.
std::string Utf8ToCodePage(std::string_view utf8, TTableCodePage codePage, bool* complete = nullptr);

// Letter case of one byte of a single-byte code page: the byte of the letter's
// capital (small) form where the code page has it, else the byte itself. In UTF-8
// only the ASCII letters change (a byte of a longer sequence never does).
unsigned char CodePageUpperChar(TTableCodePage codePage, unsigned char c);
unsigned char CodePageLowerChar(TTableCodePage codePage, unsigned char c);
