// The code page a table keeps its text in, and how the table says which one: the
// language driver byte of its header (byte 29), else a ".cpg" file beside it (the
// shapefile convention: "1251", "CP1251", "866"), else DOS 866, this program's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// 866 and 1251 are the TDBF_Data CodePage settings that bring the table's text to
// the program's 1251 bytes: 866 through the conversion helpers, 1251 unchanged. The
// other code pages are CodePage settings that leave the file's bytes as they are: the
// program keeps their text in the table's own bytes and converts it where it shows it
// (engine/CodePageIconv.h).
enum TTableCodePage : uint8_t {
  TableCodePage1251 = 0,
  TableCodePage866 = 1,
  TableCodePage437 = 10,
  TableCodePage850,
  TableCodePage852,
  TableCodePage865,
  TableCodePage1250,
  TableCodePage1252,
  TableCodePage1253,
  TableCodePage1254,
  TableCodePage1257,
  TableCodePageKoi8R,
  TableCodePageUtf8,
};
// The code pages beyond 866 and 1251, which the program's 1251 bytes cannot carry.
inline bool IsOtherCodePage(TTableCodePage codePage) { return codePage >= TableCodePage437; }

enum class TCodePageSource : uint8_t {
  LanguageDriver,  // header byte 29
  CpgFile,         // base path + ".cpg"
  Default,         // neither names 866 or 1251
};

struct TDetectedCodePage {
  TTableCodePage CodePage = TableCodePage866;
  TCodePageSource Source = TCodePageSource::Default;
};

// The code page a language driver byte names, when it is 866 (0x26, 0x65) or 1251
// (0xC9, and 0x57, the Windows code page of the system, which is 1251 where such
// tables are written); nothing for 0 and every other value.
std::optional<TTableCodePage> CodePageOfLanguageDriver(uint8_t languageDriver);
// The other code page a language driver byte names: 0x01 437, 0x02 850, 0x03 1252,
// 0x64 852, 0x66 865, 0xC8 1250, 0xCB 1253, 0xCA 1254, 0xCC 1257; nothing else.
std::optional<TTableCodePage> OtherCodePageOfLanguageDriver(uint8_t languageDriver);

// The language driver byte a table created here carries for its code page: 0x65 for
// 866, 0xC9 for 1251, the values other programs read these code pages from.
uint8_t LanguageDriverOf(TTableCodePage codePage);

// The code page a ".cpg" file's text names: "1251", "CP1251", "WINDOWS-1251",
// "ANSI 1251", "866", "CP866", "IBM866", "OEM 866" and the like, and so the other
// code pages ("437", "CP850", "WINDOWS-1252", "KOI8-R", "UTF-8", ...), in any letter
// case, with blanks, line breaks and a UTF-8 byte order mark around it. Nothing for
// any other text (empty, "ISO-8859-5").
std::optional<TTableCodePage> CodePageOfCpgText(const std::string& text);

// The table's code page from its 32-byte header and the ".cpg" file of basePath
// (found as the engine finds table files, letter case aside, through FileClass; a
// file that cannot be read counts as absent; only its first 64 bytes are read): a
// language driver byte of 866 or 1251, else the .cpg, else a language driver byte
// of another code page, else 866. Tables of 866 and 1251 are so found as before the
// other code pages were known.
TDetectedCodePage DetectTableCodePage(const uint8_t* header, const std::string& basePath);
// The name a code page is shown by: "866", "1251", "437", ..., "KOI8-R", "UTF-8".
const char* CodePageName(TTableCodePage codePage);
