// The table every crash sweep starts from, folder images to reset a run, and what a
// table holds as the user sees it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// The formats the sweeps run in: this program's text and binary formats, Visual
// FoxPro and FoxPro 2 (0xF5) with their .fpt memo files, dBase IV (0x8B) and dBase 7
// (0x8C) with a .dbt of the dBase IV layout.
enum class TCrashFormat : uint8_t { Text, Binary, VisualFoxPro, Dbase4, FoxPro2, Dbase7 };
inline constexpr TCrashFormat CrashFormats[] = {TCrashFormat::Text,   TCrashFormat::Binary,
                                                TCrashFormat::VisualFoxPro, TCrashFormat::Dbase4,
                                                TCrashFormat::FoxPro2, TCrashFormat::Dbase7};
inline bool IsBinary(TCrashFormat format) { return format == TCrashFormat::Binary; }
inline const char* MemoExtensionOf(TCrashFormat format) {
  return format == TCrashFormat::VisualFoxPro || format == TCrashFormat::FoxPro2 ? ".fpt" : ".dbt";
}
inline const char* FormatName(TCrashFormat format) {
  switch (format) {
    case TCrashFormat::Text: return "Text";
    case TCrashFormat::Binary: return "Binary";
    case TCrashFormat::VisualFoxPro: return "VisualFoxPro";
    case TCrashFormat::Dbase4: return "Dbase4";
    case TCrashFormat::FoxPro2: return "FoxPro2";
    case TCrashFormat::Dbase7: return "Dbase7";
  }
  return "";
}

// A few hundred records with memos of many lengths (some over several blocks, some
// none), records marked deleted, memo space wasted by rewrites, Cyrillic text, a
// change log, the language driver byte 0x65 and files of mode 0660.
// Fields: NAME C(16), QTY N(6), DAY D(8), OK L(1), NOTE M(10); in Visual FoxPro QTY
// is I, NOTE M(4), NAME may be null (every tenth record is) and the 263-byte area
// follows the descriptors; in dBase 7 QTY is I (ordered big-endian bytes) and the
// language driver's name and 48-byte descriptors follow the header.
void MakeCrashTable(const std::string& basePath, TCrashFormat format);
inline constexpr unsigned CrashTableRecords = 300;

// The files of a folder, bytes and permission bits, to put a run folder back into
// the starting state.
struct TFolderFile {
  std::string Bytes;
  mode_t Mode = 0;
};
using TFolderImage = std::map<std::string, TFolderFile>;
TFolderImage ReadFolder(const std::string& folder);
// Empties the folder and writes the image into it.
void WriteFolder(const std::string& folder, const TFolderImage& image);

// A table as the engine reads it: opened "r" and walked, every field of every record
// as text (memo fields by their text), the deletion marks, the header's language
// driver byte and the permission bits of its files, and with memoSize the size of
// its memo file.
struct TTableState {
  std::string Status;  // empty when the table opened; else what went wrong
  std::string Layout;  // fields, language driver byte, .cpg, file modes
  int64_t MemoBytes = -1;  // the memo file's size when asked for
  std::vector<std::string> Records;
  std::string Output;  // the bytes of the file an export writes, when it has one
  bool operator==(const TTableState&) const = default;
};
TTableState ReadTableState(const std::string& basePath, bool memoSize = false);
// A short account of how seen differs from the old and the new state.
std::string DescribeState(const TTableState& seen, const TTableState& old, const TTableState& now);
