// The code page a table keeps its text in, and how the table says which one: the
// language driver byte of its header (byte 29), else a ".cpg" file beside it (the
// shapefile convention: "1251", "CP1251", "866"), else DOS 866, this program's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The values are the TDBF_Data CodePage settings that bring the table's text to the
// program's 1251 bytes: 866 through the conversion helpers, 1251 unchanged.
enum TTableCodePage : uint8_t {
  TableCodePage1251 = 0,
  TableCodePage866 = 1,
};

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

// The language driver byte a table created here carries for its code page: 0x65 for
// 866, 0xC9 for 1251, the values other programs read these code pages from.
uint8_t LanguageDriverOf(TTableCodePage codePage);

// The code page a ".cpg" file's text names: "1251", "CP1251", "WINDOWS-1251",
// "ANSI 1251", "866", "CP866", "IBM866", "OEM 866" and the like, in any letter case,
// with blanks, line breaks and a UTF-8 byte order mark around it. Nothing for any
// other text ("UTF-8", "1252", empty).
std::optional<TTableCodePage> CodePageOfCpgText(const std::string& text);

// The table's code page from its 32-byte header and the ".cpg" file of basePath
// (found as the engine finds table files, letter case aside, through FileClass; a
// file that cannot be read counts as absent; only its first 64 bytes are read).
TDetectedCodePage DetectTableCodePage(const uint8_t* header, const std::string& basePath);
