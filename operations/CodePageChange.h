// The code page of a table: marking it (the header's language driver byte, or a
// ".cpg" file for a code page that has no such byte) without touching a data byte,
// and converting every text to another code page through the structure change's
// crash-safe rewrite. Texts of messages are code page 1251.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/TableCodePage.h"

// The code page a user names ("866", "CP1251", "KOI8-R", ...: CodePageOfCpgText's
// names); nothing for another text.
std::optional<TTableCodePage> CodePageNamed(const std::string& name);
// The header byte 29 value of the code page (LanguageDriverOf for 866 and 1251, the
// byte OtherCodePageOfLanguageDriver reads for the others); nothing for the code
// pages that have none (KOI8-R, UTF-8).
std::optional<uint8_t> LanguageDriverByteOf(TTableCodePage codePage);

// Marks the table at basePath as kept in codePage. With a language driver byte:
// one write of header byte 29 and an fsync; a ".cpg" beside the table that would
// name another code page is rewritten to name this one. Without: the .cpg is
// written (an exclusive temporary file, flushed, renamed over it) and then byte 29
// is cleared, so that the .cpg is what names the code page. The table must open for
// writing. Raises EInOutError (the table as it was when the first write fails).
void MarkTableCodePage(const std::string& basePath, TTableCodePage codePage);

// A character of a table's text that the target code page lacks.
struct TMissingCharacter {
  uint32_t Record = 0;    // from 1
  std::string Field;      // the field's name (1251)
  std::string Character;  // UTF-8
};

struct TCodePageConversion {
  TTableCodePage From = TableCodePage866;
  uint64_t MissingCount = 0;
  std::vector<TMissingCharacter> FirstMissing;  // at most FirstLossesShown, in record order
  // The fields of binary data (B, G, P, W and Q memos and fields, Visual FoxPro's
  // fields flagged binary): no text of a code page, they keep every byte (1251 names).
  std::vector<std::string> BinaryFields;
};

// The characters of the table's character fields, varchar and memo texts that
// codePage lacks, writing nothing. Raises EInOutError when the table cannot be read
// and EDbfError (a message for the user) when the conversion cannot be made: a code
// page of more than one byte a character (UTF-8) on either side, whose texts would
// not fit the fields they fill.
TCodePageConversion PreviewCodePageConversion(const std::string& basePath, TTableCodePage codePage);
// Rewrites the table at basePath with every such text in codePage (a character it
// lacks becomes "?") and marked so, through AlterTable (data and memo file switched
// in together, one change log line): header byte 29 names codePage, or is 0 for a
// code page without one (KOI8-R), which a ".cpg" then names; a .cpg there is
// rewritten to name codePage; both in the same switch as the texts. The result
// lists the characters that became "?", as the rewrite met them. Raises as
// AlterTable and as the preview.
TCodePageConversion ConvertTableCodePage(const std::string& basePath, TTableCodePage codePage);
