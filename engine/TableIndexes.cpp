// Finding the index files of a table by name in its folder.
#include "engine/TableIndexes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/TableFamily.h"
#include "engine/TableLayout.h"

namespace {

// The cast matters: tolower is undefined for negative char values, which bytes above 0x7F can
// give.
std::string LowerAscii(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

constexpr const char* IndexExtensions[] = {".ndx", ".mdx", ".cdx", ".ntx", ".idx"};

}  // namespace

std::vector<TTableIndex> ListTableIndexes(const std::string& basePath, const uint8_t* header) {
  const size_t slash = basePath.find_last_of('/');
  // "dir/data" searches "dir", "/data" keeps the root "/", and a bare name searches the current
  // folder.
  const std::string folder = slash == std::string::npos ? "." : basePath.substr(0, slash == 0 ? 1 : slash);
  const std::string prefix = slash == std::string::npos ? "" : basePath.substr(0, slash + 1);
  const std::string stem = LowerAscii(slash == std::string::npos ? basePath : basePath.substr(slash + 1));
  // Reads byte 28, so header must hold at least 29 bytes.
  const bool flagged = (header[ProductionIndexAt] & ProductionIndexFlag) != 0;
  // dBase writes its production index as .mdx, the FoxPro family as .cdx.
  const std::string production = IsFoxProFamily(TableFamilyOf(header[HeaderVersionAt])) ? ".cdx" : ".mdx";
  std::vector<TTableIndex> found;
  std::error_code error;
  // With the error code passed, a folder that cannot be opened or read on ends the loop instead of
  // throwing; matches already found are kept.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const std::string lower = LowerAscii(name);
    // The whole name must match: for stem "data", "DATA.CDX" is taken and "data1.cdx" is not.
    for (const char* extension : IndexExtensions)
      if (lower == stem + extension) found.push_back({prefix + name, flagged && extension == production});
  }
  // Directory iteration has no specified order, so sorting makes the result repeatable.
  std::sort(found.begin(), found.end(), [](const TTableIndex& a, const TTableIndex& b) { return a.Path < b.Path; });
  return found;
}
