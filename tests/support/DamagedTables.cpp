// Copies of the damaged test files and the bytes of a folder.
#include "tests/support/DamagedTables.h"

#include <filesystem>

std::string DamagedTablesDir() { return std::string(DBF_CORPUS_DIR) + "/damaged"; }

std::string CopyDamagedTable(const TTempDir& dir, const std::string& name) {
  for (const char* extension : {".dbf", ".dbt", ".cpg"}) {
    const std::string from = DamagedTablesDir() + "/" + name + extension;
    // A missing extension is skipped, and copy_file throws if the target exists, so each dir can
    // take only one such table.
    if (std::filesystem::exists(from)) std::filesystem::copy_file(from, dir.Path(std::string("t") + extension));
  }
  return dir.Path("t");
}

std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  std::map<std::string, std::string> files;
  // Not recursive. The map sorts the names, so two snapshots compare with == whatever order the
  // directory gives.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}
