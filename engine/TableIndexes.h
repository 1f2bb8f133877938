// The index files that belong to a table: the production index its header flags
// (byte 28: a .mdx of dBase IV and later, a .cdx of FoxPro) and the index files of
// the same name beside it (.ndx, .ntx, .idx, .cdx, .mdx). This program does not
// update them; it only lists them, and never opens or changes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Header byte 28: bit 0 says a production (structural) index belongs to the table.
inline constexpr size_t ProductionIndexAt = 28;
inline constexpr uint8_t ProductionIndexFlag = 0x01;

struct TTableIndex {
  std::string Path;         // as found in the table's folder (its own letter case)
  bool Production = false;  // the production index the header flags
};

// The index files of the table at base path (without ".dbf") whose 32-byte header is
// given, sorted by path: every file of its folder named like the data file (letter
// case aside) with an index extension. A production index the header flags but the
// folder does not hold is not listed. An unreadable folder lists none.
std::vector<TTableIndex> ListTableIndexes(const std::string& basePath, const uint8_t* header);
